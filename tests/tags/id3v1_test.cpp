#include <gtest/gtest.h>

#include <filesystem>

#include "support/testsupport.h"
#include "tagfixtures.h"
#include "tags/tid3v1.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Field(std::string text, size_t size) {
    text.resize(size, '\0');
    return text;
}

// TAG, title, artist, album, year, 28-byte comment, 0, track, genre
std::string V11Block(const std::string& title, uint8_t track, uint8_t genre) {
    return "TAG" + Field(title, 30) + Field("Artist", 30) + Field("Album", 30) + "2004" + Field("Comment", 28) +
           tagfixtures::Bytes({0, track, genre});
}

std::string LyricsBlock(const std::string& fields) {
    std::string block = "LYRICSBEGIN" + fields;
    char size[8];
    std::snprintf(size, sizeof size, "%06zu", block.size());
    return block + size + "LYRICS200";
}

TEST(ID3v1, ParsesAndRendersTheSameBytes) {
    const std::string block = V11Block("Title", 7, 17);
    TID3v1 tag;
    tag.Parse(block);
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(tag.VersionID(), 2);
    EXPECT_EQ(tag.Title(), "Title");
    EXPECT_EQ(tag.Artist(), "Artist");
    EXPECT_EQ(tag.Album(), "Album");
    EXPECT_EQ(tag.Year(), "2004");
    EXPECT_EQ(tag.Comment(), "Comment");
    EXPECT_EQ(tag.Track(), 7);
    EXPECT_EQ(tag.Genre(), "Rock");
    EXPECT_FALSE(tag.Lyrics3Exists());
    EXPECT_EQ(tag.TotalSize(), 128);
    EXPECT_EQ(tag.Render(), block);
}

TEST(ID3v1, VersionAndTrackFromTheCommentBytes) {
    struct Case {
        std::string comment30;
        int version;
        int track;
        std::string comment;
    } cases[] = {
        {Field("Hello", 30), 1, 0, "Hello"},                                  // 125 and 126 zero
        {Field("Twenty-eight characters long", 28) + tagfixtures::Bytes({0, 5}), 2, 5, "Twenty-eight characters long"},
        {std::string(28, 'c') + " X", 2, 'X', std::string(28, 'c')},         // space before a non-space
        {std::string(30, 'c'), 1, 0, std::string(30, 'c')},
        {"short" + std::string(25, ' '), 1, 0, "short"},                      // two spaces: 1.0
    };
    for (const Case& c : cases) {
        std::string block = "TAG" + std::string(90, '\0') + "1999" + c.comment30 + tagfixtures::Bytes({255});
        TID3v1 tag;
        tag.Parse(block);
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(tag.VersionID(), c.version);
        EXPECT_EQ(tag.Track(), c.track);
        EXPECT_EQ(tag.Comment(), c.comment);
        EXPECT_EQ(tag.Genre(), "");
    }
}

TEST(ID3v1, SettersKeepLongValuesAndLookUpGenres) {
    TID3v1 tag;
    tag.SetTitle(std::string(30, 't') + " \r\n");
    EXPECT_EQ(tag.ExtTitle(), "");
    tag.SetArtist(std::string(31, 'a'));
    EXPECT_EQ(tag.ExtArtist(), std::string(31, 'a'));
    // characters, not bytes: 31 accented letters are long, 20 are not
    std::string accented;
    for (int i = 0; i < 20; ++i) accented += "\xC3\xA9";
    tag.SetAlbum(accented);
    EXPECT_EQ(tag.ExtAlbum(), "");
    tag.SetYear("2004-05-01");
    EXPECT_EQ(tag.Year(), "2004");

    const std::pair<const char*, int> genres[] = {
        {"Rock", 17}, {"rOCK", 17}, {"Psychadelic", 67}, {"Bebob", 85}, {"Avantgarde", 90},
        {"Humour", 100}, {"A capella", 123}, {"Synthpop", 147}, {"Nu Jazz", 255}, {"", 255}};
    for (auto [name, index] : genres) {
        tag.SetGenre(name);
        EXPECT_EQ(tag.GenreID(), index) << name;
    }
    EXPECT_EQ(TID3v1::GenreName(0), "Blues");
    EXPECT_EQ(TID3v1::GenreName(148), "");

    std::string rendered = tag.RenderTag();
    EXPECT_EQ(rendered.substr(33, 30), std::string(30, 'a'));
    EXPECT_EQ(static_cast<uint8_t>(rendered[127]), 255);
}

TEST(ID3v1, Lyrics3FieldsParseAndRenderBothWays) {
    const std::string longTitle = "A title of thirty-five characters..";
    ASSERT_EQ(longTitle.size(), 35u);
    const std::string fields = "IND0000210ETT00035" + longTitle + "AUT00003BobLYR00012line1\r\nline2";
    const std::string tail = LyricsBlock(fields) + V11Block(longTitle.substr(0, 30), 0, 255);
    TID3v1 tag;
    tag.Parse(std::string(100, 'x') + tail);
    EXPECT_TRUE(tag.Lyrics3Exists());
    EXPECT_EQ(tag.Lyrics3Size(), static_cast<int>(11 + fields.size()));
    EXPECT_EQ(tag.TotalSize(), static_cast<int>(tail.size()));
    EXPECT_EQ(tag.Title(), longTitle);
    EXPECT_EQ(tag.Author(), "Bob");
    EXPECT_EQ(tag.Lyrics(), "line1\r\nline2");
    EXPECT_EQ(tag.Render(), tail);
}

TEST(ID3v1, Lyrics3TextRules) {
    struct Case {
        std::string lyr;
        std::string expected;
    } cases[] = {{"a\rb\rc", "a\r\nb\r\nc"}, {"a\r\nb", "a\r\nb"}, {"  \r\nx\n ", "x"}};
    for (const Case& c : cases) {
        char len[8];
        std::snprintf(len, sizeof len, "%05zu", c.lyr.size());
        TID3v1 tag;
        tag.Parse(LyricsBlock(std::string("LYR") + len + c.lyr));
        EXPECT_EQ(tag.Lyrics(), c.expected);
        EXPECT_FALSE(tag.Exists());
    }
}

TEST(ID3v1, BrokenLyrics3FootersGiveNoBlock) {
    const std::string good = LyricsBlock("AUT00003Bob");
    std::string notNumber = good;
    notNumber.replace(notNumber.size() - 15, 6, "00a012");
    std::string wrongSize = good;
    wrongSize.replace(wrongSize.size() - 15, 6, "000012");
    std::string tooLarge = good;
    tooLarge.replace(tooLarge.size() - 15, 6, "999999");
    for (const std::string& tail : {notNumber, wrongSize, tooLarge, std::string("LYRICS200"), std::string()}) {
        TID3v1 tag;
        tag.Parse(tail);
        EXPECT_FALSE(tag.Lyrics3Exists());
        EXPECT_EQ(tag.Lyrics3Size(), 0);
        EXPECT_EQ(tag.TotalSize(), 0);
        EXPECT_EQ(tag.Author(), "");
    }
}

TEST(ID3v1, Lyrics3BlockOnlyWhenDue) {
    TID3v1 tag;
    tag.SetImage("cover.jpg");
    EXPECT_EQ(tag.RenderLyrics3(), ""); // an image link alone is not enough
    tag.SetTitle(std::string(40, 'T'));
    EXPECT_NE(tag.RenderLyrics3().find("ETT00040" + std::string(40, 'T')), std::string::npos);
    EXPECT_NE(tag.RenderLyrics3().find("IND0000200"), std::string::npos);
    tag.SetLyrics("la la");
    EXPECT_NE(tag.RenderLyrics3().find("IND0000210"), std::string::npos);
    // a value the 5-digit length cannot name is cut, not written with six digits
    tag.SetLyrics(std::string(120000, 'l'));
    TID3v1 back;
    back.Parse(tag.Render());
    EXPECT_EQ(back.Lyrics().size(), 99999u);
    EXPECT_EQ(back.Title(), std::string(40, 'T'));
}

TEST(ID3v1, FileSaveRemoveAndIndependentReader) {
    TempDir dir;
    auto mp3 = tagfixtures::MakeMp3(dir, "a.mp3");
    const std::string audio = ReadFile(mp3);
    const auto pcm = testsupport::DecodeS16(mp3);

    TID3v1 tag;
    EXPECT_TRUE(tag.RemoveFromFile(mp3)); // nothing to remove: untouched
    EXPECT_EQ(ReadFile(mp3), audio);

    tag.SetTitle("Caf\xC3\xA9 \xE2\x82\xAC");  // "Café €" (€ is 0x80 in Windows-1252)
    tag.SetArtist(std::string(35, 'A'));
    tag.SetAlbum("Album");
    tag.SetYear("2004");
    tag.SetComment("Comment");
    tag.SetGenre("rock");
    tag.SetTrack(5);
    tag.SetAuthor("Bob");
    fs::permissions(mp3, fs::perms::owner_read | fs::perms::group_read);
    ASSERT_TRUE(tag.SaveToFile(mp3));
    EXPECT_NE(fs::status(mp3).permissions() & fs::perms::owner_write, fs::perms::none);
    const std::string once = ReadFile(mp3);
    ASSERT_TRUE(tag.SaveToFile(mp3));
    EXPECT_EQ(ReadFile(mp3), once); // one block of each, not two
    EXPECT_EQ(once.substr(0, audio.size()), audio);
    EXPECT_EQ(once.substr(once.size() - 128, 9), "TAGCaf\xE9 \x80");
    EXPECT_EQ(testsupport::DecodeS16(mp3), pcm);

    EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                                   "print(t.version, t['TPE1'], t['TALB'], t['TRCK'], t['TCON'], t['TDRC'])",
                                   mp3),
              "(1, 1) " + std::string(30, 'A') + " Album 5 Rock 2004\n");

    TID3v1 back;
    ASSERT_TRUE(back.ReadFromFile(mp3));
    EXPECT_EQ(back.Title(), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(back.Artist(), std::string(35, 'A')); // whole, through the Lyrics3 block
    EXPECT_EQ(back.Author(), "Bob");
    EXPECT_EQ(back.TotalSize(), static_cast<int>(once.size() - audio.size()));

    ASSERT_TRUE(back.RemoveFromFile(mp3));
    EXPECT_EQ(ReadFile(mp3), audio);
    EXPECT_FALSE(back.Exists());

    TID3v1 missing;
    EXPECT_FALSE(missing.ReadFromFile(dir / "none.mp3"));
    EXPECT_FALSE(missing.SaveToFile(dir / "none.mp3"));
    EXPECT_FALSE(fs::exists(dir / "none.mp3"));
}

} // namespace
} // namespace kelvora
