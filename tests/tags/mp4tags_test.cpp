#include <gtest/gtest.h>

#include <filesystem>

#include "streamfixtures.h"
#include "tags/mp4tags.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using streamfixtures::Encode;
using streamfixtures::Pcm;
using tagfixtures::Mutagen;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(Mp4Tags, ReadsAndWritesTheRecord) {
    TempDir dir;
    auto file = Encode(dir, "a.m4a", {"ffmpeg", "-v", "error", "-i", "{in}", "-c:a", "aac", "-b:a", "96k", "-metadata",
                                      "title=Title", "-metadata", "artist=Artist", "-metadata", "date=2001", "-metadata",
                                      "genre=Oddity", "{out}"},
                       2.0);
    const auto pcm = Pcm(file);
    Mp4Tags mp4;
    ASSERT_NE(mp4.OpenMp4(file), 0);
    Mp4TagRecord record;
    mp4.GetFileTags(record);
    EXPECT_EQ(record.Title, "Title");
    EXPECT_EQ(record.Artist, "Artist");
    EXPECT_EQ(record.Year, "2001");
    EXPECT_EQ(record.GenreText, "Oddity");
    EXPECT_EQ(record.Channels, 2);
    EXPECT_EQ(record.SampleRate, 44100);
    EXPECT_EQ(record.PlayingTime, 2);
    EXPECT_EQ(record.ByteCount, static_cast<int32_t>(fs::file_size(file)));

    struct Case {
        int32_t number;
        std::string genreText;
        std::string expected; // what mutagen then reads as ©gen
    } cases[] = {{18, "", "Rock"}, {200, "Dialog added", "Dialog added"}, {0, "", "none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_NE(mp4.OpenMp4(file), 0);
        Mp4TagRecord out;
        out.Title = std::string(300, 't');
        out.Artist = "Artist \xC3\xB8";
        out.Album = "Album";
        out.Year = "2024-05-01";
        out.Comment = "Comment";
        out.Encoder = "Made by Kelvora";
        out.GenreNumber = c.number;
        out.GenreText = c.genreText;
        mp4.SetFileTags(out);
        ASSERT_TRUE(mp4.ChangeTags()) << mp4.Error();
        mp4.CloseMp4();
        mp4.CloseMp4();
        EXPECT_FALSE(fs::exists(file.string() + "~"));
        EXPECT_EQ(Pcm(file), pcm);
        EXPECT_EQ(Mutagen("f = mutagen.File(sys.argv[1])\n"
                          "print(len(f['\\xa9nam'][0]), f['\\xa9ART'][0], f['\\xa9alb'][0], f['\\xa9day'][0], "
                          "f['\\xa9cmt'][0], f['\\xa9too'][0], f.get('\\xa9gen', ['none'])[0], 'gnre' in f)",
                          file),
                  // values are written whole: no cut to 255 characters or a 7-character year
                  "300 Artist \xC3\xB8 Album 2024-05-01 Comment Made by Kelvora " + c.expected + " False\n");
    }
}

TEST(Mp4Tags, ForeignFileGivesNoOpenFile) {
    TempDir dir;
    auto file = dir / "x.m4a";
    WriteFile(file, std::string(500, 'x'));
    Mp4Tags mp4;
    EXPECT_EQ(mp4.OpenMp4(file), 0);
    Mp4TagRecord record;
    record.Title = "x";
    mp4.GetFileTags(record);
    EXPECT_TRUE(record.Title.empty());
    mp4.SetFileTags(record);
    EXPECT_FALSE(mp4.ChangeTags());
    mp4.CloseMp4();
    EXPECT_EQ(ReadFile(file), std::string(500, 'x'));
    EXPECT_FALSE(fs::exists(dir / "x.m4a~"));
}

} // namespace
} // namespace kelvora
