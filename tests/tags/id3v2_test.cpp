#include <gtest/gtest.h>

#include <filesystem>

#include "support/testsupport.h"
#include "tagfixtures.h"
#include "tags/tid3v2.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using tagfixtures::BigEndian32;
using tagfixtures::Bytes;
using tagfixtures::SyncSafe32;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Frame(int version, const std::string& id, const std::string& data, int flags = 0) {
    if (version == 2) {
        uint32_t n = static_cast<uint32_t>(data.size());
        return id + Bytes({int(n >> 16) & 0xFF, int(n >> 8) & 0xFF, int(n) & 0xFF}) + data;
    }
    uint32_t n = static_cast<uint32_t>(data.size());
    return id + (version == 4 ? SyncSafe32(n) : BigEndian32(n)) + Bytes({flags >> 8, flags & 0xFF}) + data;
}

std::string Tag(int version, const std::string& frames, size_t padding = 0, int flags = 0) {
    return "ID3" + Bytes({version, 0, flags}) + SyncSafe32(static_cast<uint32_t>(frames.size() + padding)) + frames +
           std::string(padding, '\0');
}

std::string Latin(const std::string& text) { return std::string(1, '\0') + text; }
// encoding 1, little-endian BOM, ASCII text as UTF-16LE
std::string Wide(const std::string& ascii) {
    std::string out = Bytes({1, 0xFF, 0xFE});
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

TID3v2 Parsed(const std::string& tag) {
    TID3v2 id3;
    id3.Parse(tag, static_cast<int64_t>(tag.size()));
    return id3;
}

TEST(ID3v2, ParsesTheFieldsOfA23Tag) {
    const std::string tag = Tag(3, Frame(3, "TIT2", Latin("Title")) + Frame(3, "TPE1", Wide("Artist")) +
                                       Frame(3, "TALB", Latin("Caf\xE9")) + Frame(3, "TRCK", Latin("3/12")) +
                                       Frame(3, "TCON", Latin("(17)Rock")) +
                                       Frame(3, "COMM", Latin("engdesc") + std::string(1, '\0') + "Comment text") +
                                       Frame(3, "WXXX", Latin("") + std::string(1, '\0') + "http://example.org") +
                                       Frame(3, "TCOM", Latin("Composer")) + Frame(3, "TSIZ", Latin("1234")),
                                50);
    TID3v2 id3 = Parsed(tag);
    EXPECT_TRUE(id3.Exists());
    EXPECT_EQ(id3.VersionID(), 3);
    EXPECT_EQ(id3.Size(), static_cast<int32_t>(tag.size()));
    EXPECT_EQ(id3.Title(), "Title");
    EXPECT_EQ(id3.Artist(), "Artist");
    EXPECT_EQ(id3.Album(), "Caf\xC3\xA9");
    EXPECT_EQ(id3.Track(), 3);
    EXPECT_EQ(id3.TrackString(), "3/12");
    EXPECT_EQ(id3.Genre(), "Rock");
    EXPECT_EQ(id3.Comment(), "Comment text");
    EXPECT_EQ(id3.Link(), "http://example.org");
    EXPECT_EQ(id3.Composer(), "Composer");
    EXPECT_EQ(id3.SizeString(), "1234");
}

TEST(ID3v2, RendersTheFieldFramesByteForByte) {
    TID3v2 id3;
    id3.SetTitle("  Title\r\n");
    id3.SetArtist("\xE2\x98\x83");  // a snowman does not fit ISO-8859-1: UTF-16 with BOM
    id3.SetTrack(3);
    id3.SetComment("Hi");
    const std::string expected =
        Tag(3, Frame(3, "TIT2", Latin("Title")) + Frame(3, "TPE1", Bytes({1, 0xFF, 0xFE, 0x03, 0x26})) +
                   Frame(3, "TRCK", Latin("3")) + Frame(3, "COMM", Latin("eng") + std::string(1, '\0') + "Hi"));
    const std::string rendered = TID3v2::Render(3, id3.FieldFrames(3));
    EXPECT_EQ(rendered, expected);
    TID3v2 back = Parsed(rendered);
    EXPECT_EQ(back.Title(), "Title");
    EXPECT_EQ(back.Artist(), "\xE2\x98\x83");
    EXPECT_EQ(back.Track(), 3);
    EXPECT_EQ(back.Comment(), "Hi");
    // single-byte frames read as Windows-1252: what that would change goes to UTF-16
    for (const char* text : {"caf\xC3\xA9", "\xC2\x84", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5 note"}) {
        id3.SetAlbum(text);
        EXPECT_EQ(Parsed(TID3v2::Render(3, id3.FieldFrames(3))).Album(), text);
    }
    // a 2.4 tag carries the year in its recording time frame, sizes syncsafe
    id3.SetYear("2004");
    EXPECT_NE(TID3v2::Render(4, id3.FieldFrames(4)).find(Frame(4, "TDRC", Latin("2004"))), std::string::npos);
}

TEST(ID3v2, GenreAndTrackTexts) {
    const std::pair<std::string, std::string> genres[] = {
        {"(17)Rock", "Rock"}, {"(17)", ""}, {"Rock", "Rock"}, {"Rock (live)", ""}, {"((x)y)z", "z"}};
    for (const auto& [text, genre] : genres)
        EXPECT_EQ(Parsed(Tag(3, Frame(3, "TCON", Latin(text)))).Genre(), genre) << text;
    const std::pair<std::string, int> tracks[] = {{"3/12", 3}, {"07", 7}, {"A1", 0}, {"/5", 0}, {"99999999999", 0}};
    for (const auto& [text, track] : tracks)
        EXPECT_EQ(Parsed(Tag(3, Frame(3, "TRCK", Latin(text)))).Track(), track) << text;
}

TEST(ID3v2, VersionsEncodingsAndFallbacks) {
    const std::string title199(199, 't');
    struct Case {
        const char* what;
        std::string tag;
        std::string title, year;
    } cases[] = {
        {"2.2 ids", Tag(2, Frame(2, "TT2", Latin("Two")) + Frame(2, "TYE", Latin("1999"))), "Two", "1999"},
        // 200 bytes: syncsafe 00 00 01 48; read as a plain number it would be 328
        {"2.4 syncsafe frame size", Tag(4, Frame(4, "TIT2", Latin(title199)) + Frame(4, "TDRC", Latin("2004-05-01"))),
         title199, "2004"},
        {"UTF-8 frame (2.4)", Tag(4, Frame(4, "TIT2", Bytes({3}) + "utf8 \xE2\x98\x83") + Frame(4, "TIT1", Latin("Group"))),
         "utf8 \xE2\x98\x83", ""},
        {"empty UTF-8 frame, content group used",
         Tag(4, Frame(4, "TIT2", Bytes({3})) + Frame(4, "TIT1", Latin("Group"))), "Group", ""},
        {"big-endian UTF-16 without a mark (encoding 2)", Tag(4, Frame(4, "TIT2", Bytes({2, 0, 'x', 0x26, 0x03}))),
         "x\xE2\x98\x83", ""},
        {"unknown encoding ignored", Tag(3, Frame(3, "TIT2", Bytes({7, 'x'}))), "", ""},
        {"UTF-8 frame that is not UTF-8 reads as single-byte text", Tag(4, Frame(4, "TIT2", Bytes({3}) + "caf\xE9")),
         "caf\xC3\xA9", ""},
        {"byte-order marks inside UTF-8 text are not text", Tag(4, Frame(4, "TIT2", Bytes({3}) + "a\xEF\xBB\xBF" "b")),
         "ab", ""},
        {"UTF-16 with big-endian BOM", Tag(3, Frame(3, "TIT2", Bytes({1, 0xFE, 0xFF, 0, 'B', 0, 'E'}))), "BE", ""},
        {"frame read whole", Tag(3, Frame(3, "TIT2", Latin(std::string(1999, 'w'))) + Frame(3, "TYER", Latin("2001"))),
         std::string(1999, 'w'), "2001"},
        {"later frame wins", Tag(3, Frame(3, "TIT2", Latin("one")) + Frame(3, "TIT2", Latin("two"))), "two", ""},
        {"compressed frame skipped", Tag(3, Frame(3, "TIT2", Latin("zip"), 0x0080)), "", ""},
        {"extended header stops the walk",
         Tag(3, BigEndian32(6) + std::string(6, '\0') + Frame(3, "TIT2", Latin("x")), 0, 0x40), "", ""},
    };
    for (const Case& c : cases) {
        TID3v2 id3 = Parsed(c.tag);
        EXPECT_EQ(id3.Title(), c.title) << c.what;
        EXPECT_EQ(id3.Year(), c.year) << c.what;
    }
}

TEST(ID3v2, HostileSizesNeitherCrashNorOverread) {
    const std::string tit2 = Frame(3, "TIT2", Latin("ok"));
    const std::string cases[] = {
        Tag(3, "TIT2" + BigEndian32(0x7FFFFFFF) + Bytes({0, 0}) + Latin("2 GB claimed")),
        Tag(3, "TALB" + BigEndian32(0) + Bytes({0, 0}) + tit2), // zero-length frame, then a real one
        Tag(4, "TIT2" + SyncSafe32(0x0FFFFFFF) + Bytes({0, 0, 0})),
        "ID3" + Bytes({3, 0, 0}) + SyncSafe32(0x0FFFFFFF) + tit2, // tag claims more than the file
        Tag(3, "TIT2" + BigEndian32(5)),                          // cut inside the frame header
        Tag(2, "TT2" + Bytes({0xFF, 0xFF, 0xFF}) + "x"),
        "ID3" + Bytes({3, 0}),
    };
    for (const std::string& tag : cases) {
        TID3v2 id3 = Parsed(tag);
        EXPECT_EQ(id3.Exists(), tag.size() >= 10);
        EXPECT_LE(id3.Title().size(), tag.size());
        std::vector<TID3v2::Frame> kept = id3.MergeFrames(tag, static_cast<int64_t>(tag.size()));
        for (const auto& frame : kept) EXPECT_LE(frame.Data.size(), tag.size());
    }
    EXPECT_EQ(Parsed(cases[0]).Title(), "2 GB claimed"); // what the tag holds of it
    EXPECT_EQ(Parsed(cases[1]).Title(), "ok");
    EXPECT_EQ(Parsed(cases[3]).Size(), 0);
}

// Decoded audio and the bytes after the tag must survive every save.
void ExpectAudioKept(const fs::path& file, const std::string& audio, const std::vector<int16_t>& pcm) {
    TID3v2 id3;
    ASSERT_TRUE(id3.ReadFromFile(file));
    std::string bytes = ReadFile(file);
    ASSERT_GE(bytes.size(), static_cast<size_t>(id3.Size()));
    EXPECT_EQ(bytes.substr(static_cast<size_t>(id3.Size())), audio);
    EXPECT_EQ(testsupport::DecodeS16(file), pcm);
    EXPECT_FALSE(fs::exists(file.string() + "~"));
}

TEST(ID3v2, SaveIntoAnUntaggedFileRebuildsIt) {
    TempDir dir;
    auto mp3 = tagfixtures::MakeMp3(dir, "a.mp3");
    const std::string audio = ReadFile(mp3);
    const auto pcm = testsupport::DecodeS16(mp3);
    TID3v2 id3;
    id3.SetTitle("Tit\xC3\xA9\xE2\x98\x83"); // "Tité☃"
    id3.SetArtist("Artist");
    id3.SetAlbum("Album");
    id3.SetYear("2004");
    id3.SetGenre("Rock");
    id3.SetComment("Comment");
    id3.SetTrack(4);
    ASSERT_TRUE(id3.SaveToFile(mp3));
    EXPECT_EQ(fs::file_size(mp3), audio.size() + 4096);
    ExpectAudioKept(mp3, audio, pcm);
    EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                                   "print(t.version, int(t['TIT2'].encoding), t['TIT2'], t['TPE1'], t['TALB'], t['TDRC'],"
                                   " t['TCON'], t['TRCK'], t['COMM::eng'])",
                                   mp3),
              "(2, 3, 0) 1 Tit\xC3\xA9\xE2\x98\x83 Artist Album 2004 Rock 4 Comment\n");
}

TEST(ID3v2, SaveKeepsOtherFramesAndTheTagVersion) {
    const char* make =
        "from mutagen.id3 import ID3, TIT2, APIC, USLT, TXXX, COMM\n"
        "v = int(sys.argv[2])\n"
        "t = ID3()\n"
        "t.add(TIT2(encoding=3 if v == 4 else 1, text='Old \\u2603'))\n"
        "t.add(APIC(encoding=0, mime='image/png', type=3, desc='', data=bytes(range(256)) * 12))\n"
        "t.add(USLT(encoding=1, lang='eng', desc='', text='la la'))\n"
        "t.add(TXXX(encoding=1, desc='MOOD', text='calm'))\n"
        "t.add(COMM(encoding=0, lang='eng', desc='iTunNORM', text='0000'))\n"
        "t.save(sys.argv[1], v2_version=v)\n";
    const char* show =
        "import hashlib\nfrom mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
        "print(t.version, t['TIT2'], t['TPE1'], int(t['TPE1'].encoding), hashlib.md5(t['APIC:'].data).hexdigest()[:8],"
        " t['USLT::eng'], t['TXXX:MOOD'], t['COMM:iTunNORM:eng'], t.getall('COMM::eng'))";
    const std::string apicMd5 = "a52dff83";
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        TempDir dir;
        auto mp3 = tagfixtures::MakeMp3(dir, "a.mp3");
        const std::string audio = ReadFile(mp3);
        const auto pcm = testsupport::DecodeS16(mp3);
        auto made = testsupport::Run({"/usr/bin/python3", "-c", std::string("import sys\n") + make, mp3.string(),
                                      std::to_string(version)});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        const auto before = fs::file_size(mp3);

        TID3v2 id3;
        ASSERT_TRUE(id3.ReadFromFile(mp3));
        // the title is read in either version (2.4 stores it as UTF-8), and an
        // untouched field leaves its frame alone
        EXPECT_EQ(id3.Title(), "Old \xE2\x98\x83");
        if (version == 3) id3.SetTitle("New");
        id3.SetArtist("N\xC3\xA9w \xE2\x98\x83");
        ASSERT_TRUE(id3.SaveToFile(mp3));
        EXPECT_EQ(fs::file_size(mp3), before); // fits the padding: written in place
        ExpectAudioKept(mp3, audio, pcm);
        const std::string kept = " N\xC3\xA9w \xE2\x98\x83 1 " + apicMd5 + " la la calm 0000 []\n";
        EXPECT_EQ(tagfixtures::Mutagen(show, mp3),
                  (version == 3 ? "(2, 3, 0) New" : "(2, 4, 0) Old \xE2\x98\x83") + kept);

        // a comment larger than the room left rebuilds the file
        id3.SetComment(std::string(6000, 'c'));
        ASSERT_TRUE(id3.SaveToFile(mp3));
        EXPECT_GT(fs::file_size(mp3), before);
        ExpectAudioKept(mp3, audio, pcm);
        EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                                       "print(t.version[1], len(t['COMM::eng'].text[0]), len(t['APIC:'].data))",
                                       mp3),
                  std::to_string(version) + " 6000 3072\n");
    }
}

TEST(ID3v2, InPlaceOrRebuiltByTheRoomOfTheOldTag) {
    TempDir dir;
    const std::string audio = std::string(2000, '\x55');
    struct Case {
        size_t padding;
        uintmax_t size;
    } cases[] = {{2048, 2048 + 10 + 11 + 1 + audio.size()}, {5000, 4096 + audio.size()}};
    for (const Case& c : cases) {
        auto file = dir / "f.mp3";
        WriteFile(file, Tag(3, Frame(3, "TIT2", Latin("x")), c.padding) + audio);
        TID3v2 id3;
        ASSERT_TRUE(id3.ReadFromFile(file));
        id3.SetTitle("y");
        ASSERT_TRUE(id3.SaveToFile(file));
        EXPECT_EQ(fs::file_size(file), c.size);
        EXPECT_EQ(ReadFile(file).substr(fs::file_size(file) - audio.size()), audio);
        ASSERT_TRUE(id3.ReadFromFile(file));
        EXPECT_EQ(id3.Title(), "y");
    }
}

TEST(ID3v2, A22TagIsSavedAs23WithItsFields) {
    TempDir dir;
    auto file = dir / "f.mp3";
    const std::string audio(3000, '\x55');
    WriteFile(file, Tag(2, Frame(2, "TT2", Latin("Two")) + Frame(2, "TP1", Latin("Artist")) +
                               Frame(2, "PIC", "JPG" + std::string(20, 'p')), 100) + audio);
    TID3v2 id3;
    ASSERT_TRUE(id3.ReadFromFile(file));
    ASSERT_TRUE(id3.SaveToFile(file)); // nothing changed, yet the frames must be written
    ASSERT_TRUE(id3.ReadFromFile(file));
    EXPECT_EQ(id3.VersionID(), 3);
    EXPECT_EQ(id3.Title(), "Two");
    EXPECT_EQ(id3.Artist(), "Artist");
    EXPECT_EQ(ReadFile(file).substr(static_cast<size_t>(id3.Size())), audio);
}

TEST(ID3v2, FailedSavesLeaveNothingBehind) {
    TempDir dir;
    TID3v2 id3;
    id3.SetTitle("x");
    EXPECT_FALSE(id3.SaveToFile(dir / "missing.mp3"));
    EXPECT_FALSE(id3.SaveToFile(dir.path()));
    EXPECT_FALSE(id3.ReadFromFile(dir / "missing.mp3"));
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // a rebuild works beside a user's own "NAME~", which it leaves alone
    auto file = dir / "f.mp3";
    const std::string original = Tag(3, Frame(3, "TIT2", Latin("old"))) + std::string(1000, '\x55');
    WriteFile(file, original);
    fs::create_directory(dir / "f.mp3~");
    WriteFile(dir / "f.mp3~" / "blocker", "x");
    id3.SetComment(std::string(5000, 'c'));
    EXPECT_TRUE(id3.SaveToFile(file));
    EXPECT_EQ(ReadFile(file).substr(ReadFile(file).size() - 1000), std::string(1000, '\x55'));
    EXPECT_EQ(ReadFile(dir / "f.mp3~" / "blocker"), "x");
    fs::remove_all(dir / "f.mp3~");
    fs::remove(file);
    EXPECT_TRUE(fs::is_empty(dir.path()));

    auto tiny = dir / "tiny.mp3";
    WriteFile(tiny, "ID3");
    EXPECT_FALSE(id3.ReadFromFile(tiny)); // fewer than 10 bytes
}

} // namespace
} // namespace kelvora
