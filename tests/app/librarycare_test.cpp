// What a run does around its outputs, end to end through kelvora-cli: the
// cover pictures and sheets copied beside them, the sources moved to the
// desktop's trash once their outputs passed, and the run's log.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, '\t');) out.push_back(field);
    if (!line.empty() && line.back() == '\t') out.emplace_back();
    return out;
}

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// flac, except that an output whose name holds "bad" crashes the encoder.
const char kFlacFailingOnBad[] = R"(#!/bin/sh
out=""; prev=""
for a in "$@"; do [ "$prev" = "-o" ] && out="$a"; prev="$a"; done
case "$out" in *bad*) head -c 20000 > /dev/null; kill -SEGV $$ ;; esac
exec /usr/bin/flac "$@"
)";

// A user of their own: home, settings, trash and working folder in the temp folder.
class LibraryCare : public testing::Test {
protected:
    LibraryCare() {
        fs::create_directories(home() / ".config");
        fs::create_directories(dir / "fake");
        testsupport::WriteFile(dir / "fake/flac", kFlacFailingOnBad);
        fs::permissions(dir / "fake/flac", fs::perms::owner_all);
        testsupport::WriteFile(dir / "kelv.ini", ""); // a new user's settings
    }
    fs::path home() const { return dir / "home"; }
    fs::path trash() const { return dir / "data/Trash"; }
    fs::path logs() const { return home() / "kvd/logs"; }

    testsupport::RunResult Convert(const std::vector<std::string>& extra, const std::string& target = "flac") {
        const char* path = std::getenv("PATH");
        std::vector<std::string> args{"env",
                                      "-u",
                                      "XDG_DOCUMENTS_DIR",
                                      "HOME=" + home().string(),
                                      "XDG_CONFIG_HOME=" + (home() / ".config").string(),
                                      "XDG_DATA_HOME=" + (dir / "data").string(),
                                      "PATH=" + (dir / "fake").string() + ":" + (path ? path : "/usr/bin:/bin"),
                                      Cli(),
                                      "convert",
                                      "--to",
                                      target,
                                      "--out",
                                      (dir / "out").string(),
                                      "--settings",
                                      (dir / "kelv.ini").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::Run(args);
    }
    // The lines of the newest log.
    std::vector<std::string> LastLog() const {
        const std::vector<std::string> names = NamesIn(logs());
        if (names.empty()) return {};
        return testsupport::OutputLines(ReadText(logs() / names.back()));
    }

    TempDir dir;
};

} // namespace

// The pictures go with the first output into each folder; the sheets and
// logs only while the outputs keep their sources' names; nothing already in
// the output folder is replaced, and without the option nothing goes at all.
TEST_F(LibraryCare, CompanionsGoBesideTheFirstOutputOfEachFolder) {
    const fs::path album = dir / "album", other = dir / "other";
    fs::create_directories(album);
    fs::create_directories(other);
    testsupport::MakeSignal(album / "01 first.wav", 1.0, 44100, 2);
    testsupport::MakeSignal(album / "02 second.wav", 1.0, 44100, 2);
    testsupport::MakeSignal(other / "elsewhere.wav", 1.0, 44100, 2);
    for (const char* name : {"Folder.JPG", "cover.png", "FRONT.jpeg", "album.cue", "rip.LOG", "notes.txt",
                             "back.jpg", "cover.mp3"})
        testsupport::WriteFile(album / name, std::string("album's ") + name);
    testsupport::WriteFile(other / "folder.png", "other's picture");
    const std::vector<std::string> files{(album / "01 first.wav").string(), (album / "02 second.wav").string(),
                                         (other / "elsewhere.wav").string()};

    auto r = Convert(files);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(NamesIn(dir / "out"), (std::vector<std::string>{"01 first.flac", "02 second.flac", "elsewhere.flac"}));

    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    testsupport::WriteFile(dir / "out/cover.png", "the user's own");
    std::vector<std::string> args{"--copy-companions"};
    args.insert(args.end(), files.begin(), files.end());
    r = Convert(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(NamesIn(dir / "out"),
              (std::vector<std::string>{"01 first.flac", "02 second.flac", "FRONT.jpeg", "Folder.JPG", "album.cue",
                                        "cover.png", "elsewhere.flac", "rip.LOG"}));
    EXPECT_EQ(ReadText(dir / "out/Folder.JPG"), "album's Folder.JPG");
    EXPECT_EQ(ReadText(dir / "out/album.cue"), "album's album.cue");
    EXPECT_EQ(ReadText(dir / "out/cover.png"), "the user's own");

    // Named "Track N", the outputs would make the sheet and the log lie.
    fs::remove_all(dir / "out");
    testsupport::WriteFile(dir / "kelv.ini", "[output]\nnamerule=1\n");
    r = Convert({"--copy-companions", files[0], files[1]});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(NamesIn(dir / "out"),
              (std::vector<std::string>{"FRONT.jpeg", "Folder.JPG", "Track1.flac", "Track2.flac", "cover.png"}));

    // Outputs beside their sources: the companions are there already.
    r = Convert({"--copy-companions", "--out", album.string(), files[0]});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("Cannot copy"), std::string::npos) << r.err;
}

// Only a source whose output passed goes to the trash, with its .trashinfo;
// a failing entry's source stays, and so does a CUE image one of whose
// tracks failed, while an image whose tracks all passed goes.
TEST_F(LibraryCare, SourcesGoToTheTrashOnlyAfterTheirOutputsPassed) {
    const fs::path in = dir / "in";
    fs::create_directories(in);
    testsupport::MakeSignal(in / "good.wav", 1.5, 44100, 2);
    testsupport::MakeSignal(in / "bad.wav", 1.5, 44100, 2);
    testsupport::MakeSignal(in / "image one.wav", 4.0, 44100, 2);
    testsupport::MakeSignal(in / "image two.wav", 4.0, 44100, 2);
    const std::string tracks = "  TRACK 01 AUDIO\n    TITLE \"fine\"\n    INDEX 01 00:00:00\n"
                               "  TRACK 02 AUDIO\n    TITLE \"%s\"\n    INDEX 01 00:02:00\n";
    auto sheet = [&](const char* image, const char* second) {
        std::string text = "FILE \"" + std::string(image) + "\" WAVE\n" + tracks;
        text.replace(text.find("%s"), 2, second);
        return text;
    };
    testsupport::WriteFile(in / "one.cue", sheet("image one.wav", "also fine"));
    testsupport::WriteFile(in / "two.cue", sheet("image two.wav", "bad track"));
    // Trash of the same name already holds a file: the new one takes another.
    fs::create_directories(trash() / "files");
    fs::create_directories(trash() / "info");
    testsupport::WriteFile(trash() / "files/good.wav", "trashed before");

    auto r = Convert({"--trash-sources", (in / "good.wav").string(), (in / "bad.wav").string(),
                      (in / "one.cue").string(), (in / "two.cue").string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Segmentation fault"), std::string::npos) << r.err;

    EXPECT_EQ(NamesIn(in), (std::vector<std::string>{"bad.wav", "image two.wav", "one.cue", "two.cue"}));
    EXPECT_EQ(NamesIn(trash() / "files"), (std::vector<std::string>{"good.2.wav", "good.wav", "image one.wav"}));
    EXPECT_EQ(NamesIn(trash() / "info"),
              (std::vector<std::string>{"good.2.wav.trashinfo", "image one.wav.trashinfo"}));
    EXPECT_EQ(testsupport::DecodeS16(trash() / "files/good.2.wav").size(), 1.5 * 44100 * 2);
    const std::vector<std::string> info = testsupport::OutputLines(ReadText(trash() / "info/image one.wav.trashinfo"));
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0], "[Trash Info]");
    EXPECT_EQ(info[1], "Path=" + (in / "image%20one.wav").string());
    EXPECT_EQ(info[2].rfind("DeletionDate=", 0), 0u) << info[2];
    EXPECT_EQ(info[2].size(), std::string("DeletionDate=2027-01-02T16:03:23").size()) << info[2];
    EXPECT_EQ(NamesIn(dir / "out"),
              (std::vector<std::string>{"also fine.flac", "fine.flac", "fine_1.flac", "good.flac"}));

    // Off by default: a run without the option trashes nothing.
    testsupport::MakeSignal(in / "kept.wav", 1.0, 44100, 2);
    r = Convert({(in / "kept.wav").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(in / "kept.wav"));
}

// One line per entry with its result, source, output, reason and seconds,
// the counts at the end; twenty logs are kept.
TEST_F(LibraryCare, TheLogHasALinePerEntryAndTheLastTwentyAreKept) {
    const fs::path in = dir / "in";
    fs::create_directories(in);
    testsupport::MakeSignal(in / "good.wav", 1.0, 44100, 2);
    testsupport::MakeSignal(in / "bad.wav", 1.0, 44100, 2);
    testsupport::MakeSignal(in / "image.wav", 3.0, 44100, 2);
    // Track 2 starts where track 3 does: it has no length and is skipped.
    testsupport::WriteFile(in / "album.cue", "FILE \"image.wav\" WAVE\n"
                                             "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                             "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"
                                             "  TRACK 03 AUDIO\n    INDEX 01 00:01:00\n");
    // Logs of earlier runs (one of them another program's file, left alone).
    fs::create_directories(logs());
    for (int i = 0; i < 25; ++i) testsupport::WriteFile(logs() / ("run-20000101-0000" + std::to_string(10 + i) + "-001.log"), "old");
    testsupport::WriteFile(logs() / "notes.txt", "mine");

    auto r = Convert({(in / "good.wav").string(), (in / "bad.wav").string(), (in / "album.cue").string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::vector<std::string> names = NamesIn(logs());
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(names.front(), "notes.txt");
    EXPECT_EQ(names[1], "run-20000101-000016-001.log"); // the six oldest went

    const std::vector<std::string> lines = LastLog();
    ASSERT_EQ(lines.size(), 8u) << r.err;
    EXPECT_EQ(lines[0].rfind("Kelvora ", 0), 0u);
    EXPECT_NE(lines[0].find("Convert Audio Files to FLAC Files, started "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "result\tsource\toutput\treason\tseconds");
    struct Expected {
        const char* result;
        fs::path source, output;
        const char* reason; // a part of it; empty: none
    };
    const Expected entries[] = {
        {"converted", in / "good.wav", dir / "out/good.flac", ""},
        {"failed", in / "bad.wav", "", "Segmentation fault"},
        {"converted", in / "image.wav", dir / "out/Track 01.flac", ""},
        {"skipped", in / "image.wav", "", "has no length: it was skipped"},
        {"converted", in / "image.wav", dir / "out/Track 03.flac", ""},
    };
    for (size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(lines[i + 2]);
        const std::vector<std::string> f = Fields(lines[i + 2]);
        ASSERT_EQ(f.size(), 5u);
        EXPECT_EQ(f[0], entries[i].result);
        EXPECT_EQ(f[1], entries[i].source.string());
        EXPECT_EQ(f[2], entries[i].output.string());
        if (*entries[i].reason) {
            EXPECT_NE(f[3].find(entries[i].reason), std::string::npos);
        } else {
            EXPECT_EQ(f[3], "");
        }
        char* end = nullptr;
        EXPECT_GE(std::strtod(f[4].c_str(), &end), 0.0);
        EXPECT_EQ(*end, 0);
    }
    EXPECT_EQ(lines[7], "Ended: 3 converted, 1 skipped, 1 failed");
    EXPECT_NE(r.err.find("The run's log: " + (logs() / NamesIn(logs()).back()).string() + "\n"), std::string::npos)
        << r.err;

}

// On a terminal the run shows one line, rewritten in place, with the time
// left once 5 % of the audio is done; into a pipe it writes no such line.
TEST_F(LibraryCare, TheConsoleShowsTheTimeLeftOnATerminal) {
    if (!fs::exists("/usr/bin/script")) GTEST_SKIP() << "needs script(1) for a terminal";
    const fs::path song = dir / "song.flac";
    testsupport::MakeSignal(song, 240.0, 44100, 2);
    std::string command = "'" + Cli() + "' convert --to wav --out '" + (dir / "out").string() + "' --settings '" +
                          (dir / "kelv.ini").string() + "' '" + song.string() + "'";
    const auto r = testsupport::Run({"env", "HOME=" + home().string(), "/usr/bin/script", "-q", "-e", "-c", command,
                                     "/dev/null"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\rsong.flac   0%  total   0%"), std::string::npos) << r.out;
    const size_t left = r.out.find("  time left ");
    ASSERT_NE(left, std::string::npos) << r.out;
    const std::string clock = r.out.substr(left + 12, 5);
    EXPECT_TRUE(clock.size() == 5 && std::isdigit(static_cast<unsigned char>(clock[0])) && clock[2] == ':') << clock;
    // The percent before the first time left is at least 5.
    const size_t line = r.out.rfind('\r', left);
    ASSERT_NE(line, std::string::npos);
    EXPECT_GE(std::stoi(r.out.substr(line + r.out.substr(line).find("total") + 5)), 5) << r.out.substr(line, 60);

    const auto piped = Convert({song.string()}, "wav");
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.err.find("time left"), std::string::npos) << piped.err;
}
