#include <gtest/gtest.h>

#include <filesystem>

#include "support/testsupport.h"
#include "tagfixtures.h"
#include "tags/tapetag.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using tagfixtures::Bytes;
using tagfixtures::LittleEndian32;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Item(const std::string& name, const std::string& value, uint32_t flags = 0) {
    return LittleEndian32(static_cast<uint32_t>(value.size())) + LittleEndian32(flags) + name + '\0' + value;
}

std::string Block(uint32_t version, uint32_t size, uint32_t count, uint32_t flags) {
    return "APETAGEX" + LittleEndian32(version) + LittleEndian32(size) + LittleEndian32(count) +
           LittleEndian32(flags) + std::string(8, '\0');
}

// A version 2000 tag with header, or a version 1000 tag without.
std::string Tag(const std::string& items, uint32_t count, bool withHeader = true) {
    uint32_t size = static_cast<uint32_t>(items.size() + 32);
    if (!withHeader) return items + Block(1000, size, count, 0);
    return Block(2000, size, count, 0xA0000000) + items + Block(2000, size, count, 0x80000000);
}

TEST(APETag, ParsesAndRendersTheSameBytes) {
    const std::string cover = Bytes({0, 1, 2, 0xFF, 0xD8, 0, 0});
    const std::string tag =
        Tag(Item("Title", "Caf\xC3\xA9") + Item("ARTIST", "Artist") + Item("Cover Art (Front)", "c.jpg" + std::string(1, '\0') + cover, 2),
            3);
    TAPETag ape;
    ASSERT_TRUE(ape.Parse(tag));
    EXPECT_TRUE(ape.Exists());
    EXPECT_EQ(ape.Version(), 2000);
    ASSERT_EQ(ape.Fields.size(), 3u);
    EXPECT_EQ(ape.GetValue("title"), "Caf\xC3\xA9");
    EXPECT_EQ(ape.Fields[1].Name, "ARTIST"); // spelling kept
    EXPECT_TRUE(ape.Fields[2].IsBinary());
    EXPECT_EQ(ape.Fields[2].Value, "c.jpg" + std::string(1, '\0') + cover); // binary bytes untrimmed
    EXPECT_EQ(ape.Render(), tag);

    TAPETag empty;
    EXPECT_EQ(empty.Render(), Tag("", 0));
    EXPECT_EQ(empty.Render().size(), 64u);
}

TEST(APETag, ItemAccessByNameWithoutRegardToCase) {
    TAPETag ape;
    ASSERT_TRUE(ape.Parse(Tag(Item("TITLE", "old") + Item("Cuesheet", "FILE \"a.wav\" WAVE\r\n"), 2)));
    ape.SetValue("Title", "new");
    EXPECT_EQ(ape.Fields.size(), 2u);
    EXPECT_EQ(ape.Fields[0].Name, "TITLE");
    EXPECT_EQ(ape.GetValue("title"), "new");
    ape.SetValue("Album", "A");
    EXPECT_EQ(ape.Fields.back().Name, "Album");
    ape.SetItem("Cover Art (Front)", std::string("x\0y", 3), TAPETag::kItemBinary);
    ASSERT_NE(ape.FindItem("COVER ART (FRONT)"), nullptr);
    EXPECT_TRUE(ape.FindItem("cover art (front)")->IsBinary());
    EXPECT_TRUE(ape.RemoveItem("cuesheet"));
    EXPECT_FALSE(ape.RemoveItem("cuesheet"));
    EXPECT_EQ(ape.GetValue("Cuesheet"), "");

    TAPETag back;
    ASSERT_TRUE(back.Parse(ape.Render()));
    EXPECT_EQ(back.GetValue("TITLE"), "new");
    EXPECT_EQ(back.FindItem("Cover Art (Front)")->Value, std::string("x\0y", 3));
}

TEST(APETag, ValuesAreReadWholeAndTrimmed) {
    const std::string big(10000, 'v');
    struct Case {
        std::string items;
        uint32_t count;
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {Item("Lyrics", big) + Item("Next", "after"), 2, {{"Lyrics", big}, {"Next", "after"}}},
        {Item(" Title ", "  padded \r\n"), 1, {{"Title", "padded"}}},
        {Item("Old", "caf\xE9"), 1, {{"Old", "caf\xC3\xA9"}}}, // not UTF-8: taken as Windows-1252
        // hostile counts and sizes end with the data
        {Item("A", "1"), 0xFFFFFFFF, {{"A", "1"}}},
        {LittleEndian32(0xFFFFFFF0) + LittleEndian32(0) + "Huge" + '\0' + "short", 2, {{"Huge", "short"}}},
        {Item("NoZero", "x").substr(0, 12), 1, {{"NoZe", ""}}},
    };
    for (const Case& c : cases) {
        TAPETag ape;
        ASSERT_TRUE(ape.Parse(Tag(c.items, c.count, false)));
        ASSERT_EQ(ape.Fields.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(ape.Fields[i].Name, c.expected[i].first);
            EXPECT_EQ(ape.Fields[i].Value, c.expected[i].second);
        }
    }
    TAPETag bogus; // a footer claiming more than there is
    EXPECT_TRUE(bogus.Parse(Block(2000, 0xFFFFFFFF, 0xFFFFFFFF, 0)));
    EXPECT_TRUE(bogus.Fields.empty());
    EXPECT_FALSE(bogus.Parse("APETAGE"));
}

TEST(APETag, FileSavesKeepAudioAndTheID3v1Tag) {
    TempDir dir;
    auto mp3 = tagfixtures::MakeMp3(dir, "a.mp3");
    const std::string audio = ReadFile(mp3);
    const auto pcm = testsupport::DecodeS16(mp3);
    const std::string id3v1 = "TAG" + std::string(124, 'x') + Bytes({255});

    struct Case {
        const char* what;
        std::string oldTail; // what follows the audio before the save
    } cases[] = {
        {"no tag", ""},
        {"ID3v1 only", id3v1},
        {"version 1000 tag and ID3v1", Tag(Item("Title", "old") + Item("Extra", "e"), 2, false) + id3v1},
        {"version 2000 tag", Tag(Item("Title", "old"), 1)},
    };
    const std::string cover(3000, '\xAB');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(mp3, audio + c.oldTail);
        TAPETag ape;
        ASSERT_TRUE(ape.ReadFromFile(mp3));
        ape.SetValue("Title", "T\xC3\xADtulo \xE2\x98\x83");
        ape.SetValue("Artist", "Artist");
        ape.SetItem("Cover Art (Front)", "front.jpg" + std::string(1, '\0') + cover, TAPETag::kItemBinary);
        ASSERT_TRUE(ape.SaveToFile(mp3));
        const std::string once = ReadFile(mp3);
        ASSERT_TRUE(ape.SaveToFile(mp3));
        EXPECT_EQ(ReadFile(mp3), once); // one tag, not two
        const bool hadID3v1 = c.oldTail.size() >= 128 && c.oldTail.substr(c.oldTail.size() - 128, 3) == "TAG";
        EXPECT_EQ(once.substr(0, audio.size()), audio);
        EXPECT_EQ(once.size(), audio.size() + ape.Render().size() + (hadID3v1 ? 128 : 0));
        if (hadID3v1) {
            EXPECT_EQ(once.substr(once.size() - 128), id3v1); // still the last thing in the file
        }
        // FFmpeg's MP3 reader takes a large binary item at the end for more
        // frames (it does so with mutagen's tags as well): compare what the
        // audio bytes decode to.
        auto decoded = testsupport::DecodeS16(mp3);
        ASSERT_GE(decoded.size(), pcm.size());
        decoded.resize(pcm.size());
        EXPECT_EQ(decoded, pcm);

        TAPETag back;
        ASSERT_TRUE(back.ReadFromFile(mp3));
        EXPECT_EQ(back.GetValue("TITLE"), "T\xC3\xADtulo \xE2\x98\x83");
        EXPECT_EQ(back.GetValue("extra"), std::string(c.oldTail.find("Extra") != std::string::npos ? "e" : ""));
        EXPECT_EQ(tagfixtures::Mutagen("from mutagen.apev2 import APEv2\nt = APEv2(sys.argv[1])\n"
                                       "c = t['Cover Art (Front)']\n"
                                       "print(t['Title'], t['Artist'], c.kind, len(c.value), c.value[:9])",
                                       mp3),
                  "T\xC3\xADtulo \xE2\x98\x83 Artist 1 3010 b'front.jpg'\n");
    }
}

TEST(APETag, TinyFilesAndDamagedFooters) {
    TempDir dir;
    auto tiny = dir / "tiny";
    WriteFile(tiny, std::string(20, 'a'));
    TAPETag ape;
    EXPECT_FALSE(ape.ReadFromFile(tiny));
    ape.SetValue("Title", "t");
    EXPECT_FALSE(ape.SaveToFile(tiny)); // no footer position: written anyway, reported false
    EXPECT_EQ(ReadFile(tiny), std::string(20, 'a') + ape.Render());

    // a footer whose size points before the start of the file, or at no header
    const std::string audio(500, 'a');
    for (const std::string& tail : {Block(2000, 100000, 1, 0x80000000), Block(2000, 200, 1, 0x80000000)}) {
        auto file = dir / "damaged";
        WriteFile(file, audio + tail);
        EXPECT_FALSE(ape.SaveToFile(file));
        EXPECT_EQ(ReadFile(file), audio + tail);
    }
    EXPECT_FALSE(ape.ReadFromFile(dir / "missing"));
    EXPECT_FALSE(ape.SaveToFile(dir / "missing"));

    // a value beyond the read limit is not written back cut short
    auto huge = dir / "huge";
    const std::string tagged = audio + Tag(Item("Big", std::string(TAPETag::kMaxValueSize + 1, 'b')), 1);
    WriteFile(huge, tagged);
    ASSERT_TRUE(ape.ReadFromFile(huge));
    EXPECT_TRUE(ape.Incomplete());
    EXPECT_FALSE(ape.SaveToFile(huge));
    EXPECT_EQ(fs::file_size(huge), tagged.size());
}

} // namespace
} // namespace kelvora
