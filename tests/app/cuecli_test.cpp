// CUE sheets through kelvora-cli: probe lists a sheet's tracks as the list
// shows them, an image given with its sheet converts as its tracks only,
// and a run takes any number of albums.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, '\t');) out.push_back(field);
    return out;
}

std::string Sheet(const std::string& image, const std::string& album) {
    return "PERFORMER \"Band\"\nTITLE \"" + album + "\"\nFILE \"" + image + "\" WAVE\n"
           "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
           "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 00 00:58:00\n    INDEX 01 01:00:00\n"
           "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 02:10:37\n";
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

// A 200 s album image with its sheet, made once for the tests here.
class CueCli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        fs::create_directories(Album());
        testsupport::MakeSignal(Album() / "img.flac", 200.0, 44100, 2);
        testsupport::WriteFile(Album() / "img.cue", Sheet("img.wav", "Album"));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static fs::path Album() { return dir_->path() / "album"; }
    static TempDir* dir_;
};
TempDir* CueCli::dir_ = nullptr;

} // namespace

// A sheet (or the folder that holds it) probes as its tracks, each with its
// own length: 60 s, 70.49 s and the rest of the 200 s image.
TEST_F(CueCli, ProbeListsTheTracksWithTheirOwnLengths) {
    const std::string tracks[][3] = {{"One", "60.000", "00:01:00"},
                                     {"Two", "70.493", "00:01:10"},
                                     {"Three", "69.507", "00:01:10"}};
    for (const fs::path& given : {Album() / "img.cue", Album()}) {
        SCOPED_TRACE(given.string());
        const auto r = testsupport::Run({testsupport::CliProgram(), "probe", given.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto lines = testsupport::OutputLines(r.out);
        ASSERT_EQ(lines.size(), 3u) << r.out;
        for (size_t i = 0; i < 3; ++i) {
            const auto f = Fields(lines[i]);
            ASSERT_EQ(f.size(), 10u) << lines[i];
            EXPECT_EQ(f[1], tracks[i][1]);
            EXPECT_EQ(f[5], tracks[i][2]);
            EXPECT_EQ(f[8], (Album() / "img.flac").string());
            EXPECT_EQ(f[9], tracks[i][0]);
        }
    }
    // A sheet that cannot be read says so and fails.
    TempDir dir;
    testsupport::WriteFile(dir / "bad.cue", "REM only a remark\n");
    const auto bad = testsupport::Run({testsupport::CliProgram(), "probe", (dir / "bad.cue").string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("bad.cue\": none of its 1 lines is a TRACK with an INDEX 01"), std::string::npos) << bad.err;
}

// The image and its sheet given together, in either order or as their
// folder: three tracks come out, never the whole image besides.
TEST_F(CueCli, AnImageWithItsSheetConvertsAsItsTracksOnly) {
    const std::string image = (Album() / "img.flac").string(), sheet = (Album() / "img.cue").string();
    const std::vector<std::vector<std::string>> given = {{image, sheet}, {sheet, image}, {Album().string()}};
    for (const auto& files : given) {
        SCOPED_TRACE(files.front());
        TempDir out;
        std::vector<std::string> args = {testsupport::CliProgram(), "convert", "--to", "flac", "--out", out.path().string()};
        args.insert(args.end(), files.begin(), files.end());
        const auto r = testsupport::Run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(FilesIn(out.path()), (std::set<std::string>{"One.flac", "Two.flac", "Three.flac"})) << r.out;
    }
}

// Twelve albums in one run, each given by its sheet: every track of each.
TEST(CueCliRun, TwelveAlbumsInOneRun) {
    TempDir dir;
    const fs::path image = dir / "image.flac";
    testsupport::MakeSignal(image, 150.0, 44100, 2);
    std::vector<std::string> args = {testsupport::CliProgram(), "convert", "--to", "flac", "--out", (dir / "out").string()};
    for (int i = 1; i <= 12; ++i) {
        const fs::path album = dir / ("a" + std::to_string(i));
        fs::create_directories(album);
        fs::create_symlink(image, album / "img.flac");
        testsupport::WriteFile(album / "img.cue", Sheet("img.flac", "Album " + std::to_string(i)));
        args.push_back((album / "img.cue").string());
    }
    const auto r = testsupport::Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testsupport::OutputLines(r.out).size(), 36u) << r.out;
    EXPECT_EQ(FilesIn(dir / "out").size(), 36u);
}
