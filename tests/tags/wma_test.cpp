#include <gtest/gtest.h>

#include <filesystem>

#include "streamfixtures.h"
#include "encoding/bytefields.h"
#include "tags/twmafile.h"
#include "tags/wmatags.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using streamfixtures::Encode;
using streamfixtures::Pcm;
using tagfixtures::Bytes;
using tagfixtures::Mutagen;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Guid(const char* hex) { // on-disk byte order, as hex text
    std::string out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
    return out;
}
const std::string kHeader = Guid("3026b2758e66cf11a6d900aa0062ce6c");
const std::string kFileProperties = Guid("a1dcab8c47a9cf118ee400c00c205365");
const std::string kStreamProperties = Guid("9107dcb7b7a9cf118ee600c00c205365");

std::string Le(uint64_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string Object(const std::string& id, const std::string& body, uint64_t size = 0) {
    return id + Le(size ? size : 24 + body.size(), 8) + body;
}

std::string AsfHeader(uint32_t maxBitRate, int channels, uint32_t rate, uint32_t bytesPerSecond,
                      const std::string& extra = "", uint32_t count = 2) {
    std::string fileProps = Object(kFileProperties, std::string(76, '\0') + Le(maxBitRate, 4));
    std::string streamProps = Object(kStreamProperties, std::string(54, '\0') + Bytes({0x61, 0x01}) + Le(channels, 2) +
                                                            Le(rate, 4) + Le(bytesPerSecond, 4) + std::string(8, '\0'));
    std::string objects = fileProps + streamProps + extra;
    return kHeader + Le(30 + objects.size(), 8) + Le(count, 4) + Bytes({1, 2}) + objects;
}

TEST(WMAfile, HeaderObjectsAndPlausibility) {
    struct Case {
        const char* name;
        std::string bytes;
        bool exists;
    } cases[] = {
        {"plain", AsfHeader(128000, 2, 44100, 16000), true},
        {"bit rate at the limit", AsfHeader(320000, 2, 44100, 16000), false},
        {"three channels", AsfHeader(128000, 3, 44100, 16000), false},
        {"rate too low", AsfHeader(128000, 1, 7999, 16000), false},
        // hostile counts and sizes end the walk without harm
        {"huge count", AsfHeader(128000, 2, 44100, 16000, "", 0xFFFFFFFFu), true},
        {"zero-size object", AsfHeader(128000, 2, 44100, 16000, Object(Guid("00112233445566778899aabbccddeeff"), "", 0) + std::string(8, '\0'), 5), true},
        {"huge object size", AsfHeader(128000, 2, 44100, 16000, Object(Guid("00112233445566778899aabbccddeeff"), "", ~0ull), 5), true},
        {"not asf", std::string(64, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWMAfile wma;
        wma.Parse(c.bytes, 64000);
        EXPECT_EQ(wma.Exists, c.exists);
        if (!c.exists) continue;
        EXPECT_EQ(wma.BitRate, 128);
        EXPECT_DOUBLE_EQ(wma.Duration, 4.0);
        EXPECT_EQ(wma.ChannelMode(), "Stereo");
    }
}

class WMATags : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = Encode(dir_, "a.wma", {"ffmpeg", "-v", "error", "-i", "{in}", "-c:a", "wmav2", "-b:a", "128k", "-metadata",
                                       "title=Title", "-metadata", "artist=Artist", "-metadata", "genre=Rock", "{out}"});
        pcm_ = Pcm(file_);
    }
    void Mutate(const std::string& script) {
        Mutagen("from mutagen.asf import ASF\nf = ASF(sys.argv[1])\n" + script + "\nf.save()", file_);
    }
    TempDir dir_;
    fs::path file_;
    std::vector<int16_t> pcm_;
};

TEST_F(WMATags, ReadsStreamFactsAndAttributes) {
    TWMAfile wma;
    ASSERT_TRUE(wma.ReadFromFile(file_));
    EXPECT_TRUE(wma.Exists);
    EXPECT_EQ(wma.Channels, 2);
    EXPECT_EQ(wma.SampleRate, 44100);
    EXPECT_EQ(wma.BitRate, 128);

    Mutate("f['WM/AlbumTitle'] = ['" + std::string(300, 'a') + "']\nf['WM/GenreID'] = ['Pop']\nf['IsVBR'] = [True]");
    TTagsData record;
    ASSERT_TRUE(ReadWMATags(file_, record));
    EXPECT_EQ(record.Title, "Title");
    EXPECT_EQ(record.Author, "Artist");
    EXPECT_EQ(record.Album, std::string(255, 'a'));
    EXPECT_EQ(record.Genre, "Pop"); // WM/GenreID comes later
    EXPECT_TRUE(record.IsVBR);
    Mutate("del f['WM/Genre']\nf['WM/Genre'] = ['Jazz']");
    ASSERT_TRUE(ReadWMATags(file_, record));
    EXPECT_EQ(record.Genre, "Jazz");
}

TEST_F(WMATags, SaveWritesModifiesAndDeletes) {
    Mutate("f['WM/URL'] = ['http://x']\nf['WM/Composer'] = ['C']\nf['WM/Lyrics'] = ['la la']\nf['Copyright'] = ['(c)']\n"
           "f['WM/TrackNumber'] = ['4']\nf['WM/MinePrivate'] = ['kept']");
    TTagsData record;
    record.Title = "New title \xE2\x82\xAC";
    record.Author = "New artist";
    record.Album = "Album";
    record.Year = "1999";
    record.Genre = "Custom genre";
    record.Description = "A comment";
    record.EncodedBy = "Made by Kelvora";
    ASSERT_TRUE(SaveWMATags(file_, record));
    EXPECT_FALSE(fs::exists(file_.string() + "~"));
    EXPECT_EQ(Pcm(file_), pcm_);
    const std::string tags = Mutagen(
        "f = mutagen.File(sys.argv[1])\nprint(sorted((k, str(v[0])) for k, v in f.tags.as_dict().items() "
        "if k != 'WM/EncodingSettings' and str(v[0])))",
        file_);
    EXPECT_EQ(tags, "[('Author', 'New artist'), ('Description', 'A comment'), ('Title', 'New title \xE2\x82\xAC'), "
                    "('WM/AlbumTitle', 'Album'), ('WM/EncodedBy', 'Made by Kelvora'), ('WM/Genre', 'Custom genre'), "
                    "('WM/MinePrivate', 'kept'), ('WM/Year', '1999')]\n");
    TTagsData back;
    ASSERT_TRUE(ReadWMATags(file_, back));
    EXPECT_EQ(back.Title, record.Title);
    EXPECT_TRUE(back.URL.empty());
    EXPECT_TRUE(back.Lyrics.empty());
}

// The reader and the writer agree on one size: a cover past the old 4 MiB
// header limit is written and read back whole, with the stream facts; one
// beyond what a save takes is refused before the file is touched.
TEST_F(WMATags, LargeCoverUpToTheLimitAndNoFurther) {
    TTagsData record;
    ASSERT_TRUE(ReadWMATags(file_, record));
    record.Cover.Mime = "image/jpeg";
    record.Cover.Data = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(5 << 20, '\x11');
    ASSERT_TRUE(SaveWMATags(file_, record));
    TTagsData back;
    ASSERT_TRUE(ReadWMATags(file_, back));
    EXPECT_EQ(back.Cover.Data, record.Cover.Data);
    EXPECT_EQ(back.Title, "Title");
    TWMAfile wma;
    ASSERT_TRUE(wma.ReadFromFile(file_));
    EXPECT_TRUE(wma.Exists);
    EXPECT_EQ(wma.BitRate, 128);
    EXPECT_EQ(Mutagen("from mutagen.asf import ASF\nprint(len(ASF(sys.argv[1])['WM/Picture'][0].value))", file_),
              std::to_string(record.Cover.Data.size() + 1 + 4 + 2 * 11 + 2) + "\n"); // type, size, MIME, description

    const std::string before = ReadFile(file_);
    back.Cover.Data.resize(kMaxWmaCoverBytes + 1, '\x22');
    back.Title = "Not written";
    std::string error;
    EXPECT_FALSE(SaveWMATags(file_, back, &error));
    EXPECT_NE(error.find("16 MiB"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(file_), before);
    EXPECT_FALSE(fs::exists(file_.string() + "~"));
}

TEST(WMATagsFailure, ForeignFileStaysUntouched) {
    TempDir dir;
    auto file = dir / "x.wma";
    WriteFile(file, std::string(100, 'x'));
    TTagsData record;
    record.Title = "x";
    std::string error;
    EXPECT_FALSE(ReadWMATags(file, record, &error));
    EXPECT_FALSE(SaveWMATags(file, record, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(file), std::string(100, 'x'));
    EXPECT_FALSE(fs::exists(dir / "x.wma~"));
    EXPECT_FALSE(SaveWMATags(dir / "missing.wma", record));
}

} // namespace
} // namespace kelvora
