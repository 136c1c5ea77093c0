#include "conversion/outputnaming.h"

#include "conversion/conversionstate.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace kelvora;
using testsupport::TempDir;

namespace {

Settings WithFolder(const std::filesystem::path& folder) {
    Settings s = DefaultSettings("/nonexistent/");
    s.efolder = folder.string(); // no trailing slash: one is added
    return s;
}

void Touch(const std::string& path) { testsupport::WriteFile(path, "x"); }

} // namespace

TEST(OutputNaming, RuleZeroKeepsTheNameAndNumbersCollisions) {
    TempDir dir;
    const std::string out = (dir / "out").string();
    Settings s = WithFolder(out);
    auto first = OutputPathFor("/in/a.flac", TargetMp3, s, 0);
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_EQ(first.path, out + "/a.mp3");
    EXPECT_EQ(s.efolder, out + "/");
    EXPECT_TRUE(std::filesystem::is_directory(out)); // created with every level

    Touch(first.path);
    EXPECT_EQ(OutputPathFor("/in/a.flac", TargetMp3, s, 0).path, out + "/a.mp3"); // overwrite on
    s.coverwrite = false;
    EXPECT_EQ(OutputPathFor("/in/a.flac", TargetMp3, s, 0).path, out + "/a_1.mp3");
    Touch(out + "/a_1.mp3");
    EXPECT_EQ(OutputPathFor("/in/a.flac", TargetMp3, s, 0).path, out + "/a_2.mp3");

    // A source converted into its own folder and format never overwrites itself.
    s.coverwrite = true;
    EXPECT_EQ(OutputPathFor(out + "/a.mp3", TargetMp3, s, 0).path, out + "/a_1.mp3");
    EXPECT_EQ(OutputPathFor(out + "/../out/a.mp3", TargetMp3, s, 0).path, out + "/a_1.mp3");
    // A CUE track titled like its own image becomes a numbered file beside it.
    Touch(out + "/Album.wav");
    EXPECT_EQ(OutputPathFor("Album", TargetWav, s, 0, out + "/Album.wav").path, out + "/Album_1.wav");
    // A bare name without extension gets one.
    EXPECT_EQ(OutputPathFor("Track2", TargetWav, s, 0).path, out + "/Track2.wav");
}

TEST(OutputNaming, RuleOneNumbersTracksAcrossTheBatch) {
    TempDir dir;
    Settings s = WithFolder(dir.path());
    s.namecom = 1;
    s.coverwrite = false;
    const std::string folder = dir.path().string() + "/";
    EXPECT_EQ(OutputPathFor("/x/song.flac", TargetFlac, s, 2).path, folder + "Track3.flac");
    Touch(folder + "Track3.flac");
    Touch(folder + "Track4.flac");
    EXPECT_EQ(OutputPathFor("/x/song.flac", TargetFlac, s, 2).path, folder + "Track5.flac");
}

// Rule 2 puts a CUE track's number in front of its sanitised title, so that
// the files of an album sort in its order; whole files keep their names.
TEST(OutputNaming, RuleTwoKeepsAlbumOrder) {
    TempDir dir;
    Settings s = WithFolder(dir.path());
    const std::string folder = dir.path().string() + "/";
    TAudioItem track;
    track.EntryKind = EntryCueTrack;
    track.FileName = "/x/image.flac";
    track.TrackNumber = 3;
    TAudioItem whole;
    whole.EntryKind = EntryWholeFile;
    whole.FileName = "/x/song.flac";
    EXPECT_EQ(EntryNameBase(track, "A/B: Title.", s), "A_B_ Title_");
    s.namecom = 2;
    EXPECT_EQ(EntryNameBase(track, "A/B: Title.", s), "03 - A_B_ Title_");
    EXPECT_EQ(OutputPathFor(EntryNameBase(track, "A/B: Title.", s), TargetFlac, s, 0, track.FileName).path,
              folder + "03 - A_B_ Title_.flac");
    track.TrackNumber = 0; // the hidden track before track 1
    EXPECT_EQ(EntryNameBase(track, "Hidden track", s), "00 - Hidden track");
    EXPECT_EQ(EntryNameBase(whole, "song.flac", s), "/x/song.flac");
    EXPECT_EQ(OutputPathFor(EntryNameBase(whole, "song.flac", s), TargetMp3, s, 5).path, folder + "song.mp3");
}

TEST(OutputNaming, ExtensionsFollowTheFormatChoices) {
    Settings s = DefaultSettings("/tmp/");
    const std::pair<int, const char*> plain[] = {{TargetWav, ".wav"}, {TargetMp3, ".mp3"}, {TargetWma, ".wma"},
                                                 {TargetOgg, ".ogg"}, {TargetApe, ".ape"}, {TargetFlac, ".flac"},
                                                 {TargetWavPack, ".wv"}, {TargetMpc, ".mpc"}, {TargetAac, ".aac"}};
    for (const auto& [target, ext] : plain) EXPECT_EQ(TargetExtension(s, target), ext);
    s.mpcformatcom = 2;
    s.aacformatcom = 3;
    EXPECT_EQ(TargetExtension(s, TargetMpc), ".mpp");
    EXPECT_EQ(TargetExtension(s, TargetAac), ".m4b");
    s.aacformatcom = -1; // no choice: no path at all
    EXPECT_EQ(TargetExtension(s, TargetAac), "");
    EXPECT_FALSE(OutputPathFor("/x/a.flac", TargetAac, s, 0).ok());
}

TEST(OutputNaming, UncreatableFolderAndSanitising) {
    TempDir dir;
    Touch((dir / "file").string());
    Settings s = WithFolder(dir / "file" / "sub");
    auto r = OutputPathFor("/x/a.flac", TargetWav, s, 0);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error, "Cannot create " + (dir / "file" / "sub").string() + "/");

    EXPECT_EQ(SanitizeFileName("A/B: Live?"), "A_B_ Live_");
    EXPECT_EQ(SanitizeFileName("01. Intro"), "01_ Intro");
    EXPECT_EQ(SanitizeFileName(std::string("a\0b'c\\d*e\"f<g>h|i", 17)), "a_b_c_d_e_f_g_h_i");
}
