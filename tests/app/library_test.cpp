// kelvora-cli on a library: converting a folder tree again, where only what
// changed since is converted.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Cli() { return testsupport::CliProgram(); }

// Every file under the folder by its relative path, with its change time.
std::map<std::string, fs::file_time_type> Tree(const fs::path& folder) {
    std::map<std::string, fs::file_time_type> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = e.last_write_time();
    return files;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

} // namespace

// A second run with --skip-existing changes no file and reports every entry
// skipped; a source changed since, and an output cut short, are converted
// again; the others stay as they were.
TEST(Library, SkipExistingConvertsOnlyWhatChanged) {
    TempDir dir;
    const fs::path in = dir / "in", out = dir / "out";
    fs::create_directories(in);
    testsupport::MakeSignal(in / "long.flac", 200.0, 44100, 2);
    testsupport::MakeSignal(in / "b.wav", 3.0, 48000, 1);
    testsupport::MakeSignal(in / "image.wav", 6.0, 44100, 2);
    testsupport::WriteFile(in / "album.cue", "FILE \"image.wav\" WAVE\n"
                                             "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                             "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:02:00\n");
    const std::vector<std::string> sources = {(in / "long.flac").string(), (in / "b.wav").string(),
                                              (in / "album.cue").string()};
    auto convert = [&](bool skip) {
        std::vector<std::string> args = {Cli(), "convert", "--to", "mp3", "--out", out.string()};
        if (skip) args.push_back("--skip-existing");
        args.insert(args.end(), sources.begin(), sources.end());
        return testsupport::Run(args);
    };
    auto first = convert(false);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("4 converted, 0 skipped, 0 failed"), std::string::npos) << first.err;
    const auto made = Tree(out);
    ASSERT_EQ(made.size(), 4u);

    auto again = convert(true);
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "") << "nothing converted";
    EXPECT_EQ(Count(again.err, "kelvora-cli: skipped "), 4u) << again.err;
    EXPECT_NE(again.err.find("skipped " + (in / "b.wav").string() + ": the output is up to date, " +
                             (out / "b.mp3").string()),
              std::string::npos)
        << again.err;
    EXPECT_NE(again.err.find("0 converted, 4 skipped, 0 failed"), std::string::npos) << again.err;
    EXPECT_EQ(Tree(out), made) << "no file changed, none was added";

    // b.wav changes after its output was made; Two.mp3 loses its end.
    testsupport::MakeSignal(in / "b.wav", 2.0, 48000, 1);
    fs::last_write_time(in / "b.wav", made.at("b.mp3") + std::chrono::seconds(5));
    testsupport::RunOk({"ffmpeg", "-v", "error", "-y", "-i", (out / "Two.mp3").string(), "-t", "1", "-c", "copy",
                        (dir / "cut.mp3").string()});
    fs::rename(dir / "cut.mp3", out / "Two.mp3");
    const auto changed = Tree(out);

    auto third = convert(true);
    EXPECT_EQ(third.exitCode, 0) << third.err;
    EXPECT_EQ(third.out, (out / "b.mp3").string() + "\n" + (out / "Two.mp3").string() + "\n") << third.err;
    EXPECT_NE(third.err.find("2 converted, 2 skipped, 0 failed"), std::string::npos) << third.err;
    const auto now = Tree(out);
    ASSERT_EQ(now.size(), 4u) << "replaced, not numbered";
    EXPECT_EQ(now.at("long.mp3"), made.at("long.mp3"));
    EXPECT_EQ(now.at("One.mp3"), made.at("One.mp3"));
    EXPECT_NE(now.at("Two.mp3"), changed.at("Two.mp3"));
    EXPECT_NEAR(testsupport::FfProbe(out / "b.mp3").duration, 2.0, 0.1);
    EXPECT_NEAR(testsupport::FfProbe(out / "Two.mp3").duration, 4.0, 0.1);
}

namespace {

// Tags written by mutagen (another program's writer): key=value pairs.
void Tag(const fs::path& file, const std::vector<std::string>& pairs) {
    std::vector<std::string> args = {"/usr/bin/python3", "-c",
                                     "import sys, mutagen\n"
                                     "f = mutagen.File(sys.argv[1])\n"
                                     "for pair in sys.argv[2:]:\n"
                                     "    k, v = pair.split('=', 1)\n"
                                     "    f[k] = v\n"
                                     "f.save()\n",
                                     file.string()};
    args.insert(args.end(), pairs.begin(), pairs.end());
    testsupport::RunOk(args);
}

} // namespace

// A FOLDER argument with --keep-folders: its files land in the same
// subfolders of the output folder, named inside them by the pattern from
// hostile tags; a loose file goes to the output folder itself; two entries
// with the same pattern name are numbered.
TEST(Library, MirroredFoldersWithAPattern) {
    TempDir dir;
    const fs::path lib = dir / "lib", out = dir / "out";
    fs::create_directories(lib / "Rock/Band A");
    fs::create_directories(lib / "Jazz");
    testsupport::MakeSignal(lib / "Rock/Band A/1.flac", 1.0, 44100, 2);
    testsupport::MakeSignal(lib / "Rock/Band A/2.flac", 1.0, 44100, 2);
    testsupport::MakeSignal(lib / "Jazz/3.ogg", 1.0, 44100, 2);
    testsupport::MakeSignal(dir / "loose.wav", 1.0, 44100, 2);
    for (const char* name : {"Rock/Band A/1.flac", "Rock/Band A/2.flac"})
        Tag(lib / name, {"artist=AC/DC", "album=../../x", "title=Song", "tracknumber=1"});
    const std::string cjk = "\xE5\xA4\x9C\xE3\x81\xAE\xE6\xAD\x8C";
    Tag(lib / "Jazz/3.ogg", {"artist=" + cjk, "title=a:b", "discnumber=2", "tracknumber=3/9"});
    auto r = testsupport::Run({Cli(), "convert", "--to", "flac", "--out", out.string(), "--keep-folders",
                               "--name-pattern", "%artist%/%album%/[%disc%-]%track% %title%", lib.string(),
                               (dir / "loose.wav").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> expected = {
        (out / "Jazz" / cjk / "02-03 a_b.flac").string(),
        (out / "Rock/Band A/AC_DC/___.._x/01 Song.flac").string(),
        (out / "Rock/Band A/AC_DC/___.._x/01 Song_1.flac").string(),
        (out / "loose.flac").string(),
    };
    EXPECT_EQ(testsupport::OutputLines(r.out), expected) << r.err;
    std::set<std::string> made;
    for (const auto& [name, time] : Tree(out)) made.insert((out / name).string());
    EXPECT_EQ(made, std::set<std::string>(expected.begin(), expected.end()));
    EXPECT_NEAR(testsupport::FfProbe(expected[1]).duration, 1.0, 0.01);

    // An unknown field is refused before anything runs.
    auto bad = testsupport::Run({Cli(), "convert", "--to", "flac", "--out", out.string(), "--name-pattern",
                                 "%artst%", lib.string()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("The pattern has no field %artst%."), std::string::npos) << bad.err;
}
