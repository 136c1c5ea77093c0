// kelvora-cli end to end on what a run must never lose: outputs that share a
// name, outputs named like a source, outputs of failing encoders.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

} // namespace

// Every output gets a name of its own, none lands on a source of the run,
// with and without overwriting; overwriting replaces only older files.
TEST(OutputSafety, NameClashesAreNumberedAroundSourcesAndEachOther) {
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite on" : "overwrite off");
        TempDir dir;
        const fs::path out = dir / "out";
        fs::create_directories(dir / "cd1");
        fs::create_directories(dir / "cd2");
        fs::create_directories(out);
        testsupport::MakeSignal(dir / "cd1/01.wav", 0.2, 44100, 1);
        testsupport::MakeSignal(dir / "cd2/01.flac", 0.3, 44100, 1);
        testsupport::MakeSignal(dir / "x.ogg", 0.2, 44100, 2);
        testsupport::RunOk({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2",
                            "-ac", "2", "-c:a", "wmav2", (dir / "x.wma").string()});
        // A source in the output folder named like another source's output.
        testsupport::MakeSignal(out / "song.flac", 0.4, 44100, 2);
        testsupport::MakeSignal(out / "song.wav", 0.5, 44100, 2);
        const std::string songWav = testsupport::ReadFile(out / "song.wav");
        testsupport::MakeSignal(dir / "image.wav", 4.0, 44100, 2);
        testsupport::WriteFile(dir / "album.cue", "FILE \"image.wav\" WAVE\n"
                                                  "  TRACK 01 AUDIO\n    TITLE \"Intro\"\n    INDEX 01 00:00:00\n"
                                                  "  TRACK 02 AUDIO\n    TITLE \"Intro\"\n    INDEX 01 00:01:00\n"
                                                  "  TRACK 03 AUDIO\n    TITLE \"\"\n    INDEX 01 00:02:00\n"
                                                  "  TRACK 04 AUDIO\n    INDEX 01 00:03:00\n");
        // An older file that is neither a source nor an output of the run.
        testsupport::WriteFile(out / "x.wav", "old");
        const fs::path settings = dir / "kelv.ini";
        testsupport::WriteFile(settings, std::string("[output]\noverwrite=") + (overwrite ? "1" : "0") + "\n");
        auto r = testsupport::Run({Cli(), "convert", "--to", "wav", "--out", out.string(), "--settings",
                                   settings.string(), (dir / "cd1/01.wav").string(), (dir / "cd2/01.flac").string(),
                                   (dir / "x.ogg").string(), (dir / "x.wma").string(), (out / "song.flac").string(),
                                   (out / "song.wav").string(), (dir / "album.cue").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string x = overwrite ? "x" : "x_1";
        const std::string x1 = overwrite ? "x_1" : "x_2";
        const std::vector<std::string> expected = {
            "01.wav", "01_1.wav", x + ".wav", x1 + ".wav", "song_1.wav", "song_2.wav",
            "Intro.wav", "Intro_1.wav", "Track 03.wav", "Track 04.wav"};
        std::vector<std::string> printed;
        for (const std::string& line : Lines(r.out)) printed.push_back(fs::path(line).filename().string());
        EXPECT_EQ(printed, expected) << r.out;
        std::set<std::string> want(expected.begin(), expected.end());
        want.insert({"song.flac", "song.wav"});
        if (!overwrite) want.insert("x.wav");
        EXPECT_EQ(FilesIn(out), want);
        EXPECT_EQ(testsupport::ReadFile(out / "song.wav"), songWav); // the source is untouched
        // Each output is its own source's audio, not another entry's.
        EXPECT_EQ(testsupport::FfProbe(out / "01_1.wav").durationTs, 13230);
        EXPECT_EQ(testsupport::FfProbe(out / "song_2.wav").durationTs, 22050);
        EXPECT_EQ(testsupport::FfProbe(out / "Track 04.wav").durationTs, 44100);
    }
}

// A title longer than a file name may be keeps its extension and numbering.
TEST(OutputSafety, OverlongNamesAreShortened) {
    TempDir dir;
    std::string longName;
    longName += "x"; // the cut falls inside an é at first: it goes whole
    for (int i = 0; i < 130; ++i) longName += "\xC3\xA9";
    testsupport::MakeSignal(dir / "image.wav", 2.0, 44100, 1);
    testsupport::WriteFile(dir / "album.cue", "FILE \"image.wav\" WAVE\n"
                                              "  TRACK 01 AUDIO\n    TITLE \"" + longName + "\"\n    INDEX 01 00:00:00\n"
                                              "  TRACK 02 AUDIO\n    TITLE \"" + longName + "\"\n    INDEX 01 00:01:00\n");
    auto r = testsupport::Run({Cli(), "convert", "--to", "flac", "--out", (dir / "out").string(),
                               (dir / "album.cue").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto printed = Lines(r.out);
    ASSERT_EQ(printed.size(), 2u) << r.out;
    const std::string first = fs::path(printed[0]).filename().string();
    const std::string second = fs::path(printed[1]).filename().string();
    EXPECT_EQ(first, longName.substr(0, 249) + ".flac");
    EXPECT_EQ(second, longName.substr(0, 247) + "_1.flac");
    EXPECT_TRUE(fs::exists(printed[0]) && fs::exists(printed[1]));
}
