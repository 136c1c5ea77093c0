// A folder's files come in name order as a file manager shows them (case
// aside, numbers as numbers), whatever order the file system lists them
// in: probe, convert and join through kelvora-cli all follow it.
#include "catalogue/addorder.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Cli() { return testsupport::CliProgram(); }

std::vector<std::string> Lines(const std::string& text) { return testsupport::OutputLines(text); }

} // namespace

TEST(NameOrder, AsAFileManagerSortsNames) {
    // Each name sorts before the next one.
    const std::vector<std::string> ordered = {
        "01 Intro.wav", "1 intro.wav", "2 Song.wav", "02b.wav",  "10 Song.wav", "100.wav",
        "a.wav",        "B.wav",       "b2.wav",     "b10.wav",  "Track 9.flac", "track 10.FLAC",
        "track 10.wav", "\xC3\x89t\xC3\xA9.wav" /* Été */,       "\xD0\xB1.wav" /* б */, "\xD0\x92.wav" /* В */,
    };
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(NameOrderLess(ordered[i], ordered[i + 1])) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_FALSE(NameOrderLess(ordered[i + 1], ordered[i])) << ordered[i + 1] << " < " << ordered[i];
    }
    EXPECT_FALSE(NameOrderLess("x.wav", "x.wav"));
    // Names equal but for case still have one order, whichever way round.
    EXPECT_NE(NameOrderLess("abc.wav", "ABC.wav"), NameOrderLess("ABC.wav", "abc.wav"));
    // Digit runs longer than any integer type.
    EXPECT_TRUE(NameOrderLess("99999999999999999999999.wav", "100000000000000000000000.wav"));
}

// The album's files are made in scrambled order, with a subfolder among
// them: the folder's own files come first, then each subfolder's, each in
// name order. Two files of one stem show the _N numbering following it.
TEST(NameOrder, AFolderAddsConvertsAndJoinsInNameOrder) {
    TempDir dir;
    const fs::path album = dir / "album";
    fs::create_directories(album / "Bonus");
    const std::vector<std::string> wanted = {"1 Alpha.wav", "2 beta.flac", "3 Gamma.wav", "10 Delta.wav",
                                             "11 epsilon.wav", "Zeta.flac", "Zeta.wav", "Bonus/1 b.wav",
                                             "Bonus/2 a.wav"};
    for (const char* name : {"10 Delta.wav", "Bonus/2 a.wav", "Zeta.wav", "3 Gamma.wav", "1 Alpha.wav", "Bonus/1 b.wav",
                             "11 epsilon.wav", "Zeta.flac", "2 beta.flac"})
        testsupport::MakeSignal(album / name, 0.3, 44100, 2);

    const auto probed = testsupport::Run({Cli(), "probe", album.string()});
    ASSERT_EQ(probed.exitCode, 0) << probed.err;
    std::vector<std::string> added;
    for (const std::string& line : Lines(probed.out)) {
        std::stringstream fields(line);
        std::string file;
        for (int i = 0; i < 9; ++i) std::getline(fields, file, '\t'); // the row's file name
        added.push_back(fs::path(file).lexically_relative(album).string());
    }
    EXPECT_EQ(added, wanted);

    const fs::path out = dir / "out";
    const auto converted = testsupport::Run({Cli(), "convert", "--to", "flac", "--out", out.string(), album.string()});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    std::vector<std::string> outputs;
    for (const std::string& line : Lines(converted.out)) outputs.push_back(fs::path(line).filename().string());
    EXPECT_EQ(outputs, (std::vector<std::string>{"1 Alpha.flac", "2 beta.flac", "3 Gamma.flac", "10 Delta.flac",
                                                 "11 epsilon.flac", "Zeta.flac", "Zeta_1.flac", "1 b.flac",
                                                 "2 a.flac"}));

    const fs::path image = dir / "joined" / "image.wav";
    const auto joined = testsupport::Run({Cli(), "convert", "--join", image.string(), "--to", "wav", album.string()});
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    std::vector<std::string> titles;
    for (const std::string& line : Lines(testsupport::ReadFile(image.parent_path() / "image.cue")))
        if (line.find("    TITLE \"") == 0) titles.push_back(line.substr(11, line.size() - 12));
    std::vector<std::string> captions;
    for (const std::string& name : wanted) captions.push_back(fs::path(name).stem().string());
    ASSERT_EQ(titles.size(), captions.size()) << testsupport::ReadFile(image.parent_path() / "image.cue");
    for (size_t i = 0; i < titles.size(); ++i) EXPECT_NE(titles[i].find(captions[i]), std::string::npos) << titles[i];
}
