#include <gtest/gtest.h>

#include <filesystem>

#include "streamfixtures.h"
#include "tags/tflacfile.h"
#include "tags/tid3v2.h"
#include "tags/tvorbiscomment.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using streamfixtures::Encode;
using streamfixtures::Pcm;
using tagfixtures::Bytes;
using tagfixtures::Mutagen;
using testsupport::ReadFile;
using testsupport::RunOk;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string BlockHeader(int type, bool last, uint32_t length) {
    return Bytes({(last ? 0x80 : 0) | type, int(length >> 16) & 0xFF, int(length >> 8) & 0xFF, int(length) & 0xFF});
}

// STREAMINFO data: 20-bit rate, 3-bit channels - 1, 5-bit bits - 1, 36-bit samples.
std::string StreamInfo(uint32_t rate, int channels, int bits, uint64_t samples) {
    std::string d = Bytes({0x10, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0});
    d += static_cast<char>(rate >> 12);
    d += static_cast<char>(rate >> 4);
    d += static_cast<char>(((rate & 0xF) << 4) | ((channels - 1) << 1) | ((bits - 1) >> 4));
    d += static_cast<char>((((bits - 1) & 0xF) << 4) | (int(samples >> 32) & 0xF));
    d += tagfixtures::BigEndian32(static_cast<uint32_t>(samples));
    d += std::string(16, '\0');
    return d;
}

std::string CommentData(const std::string& vendor, const std::vector<std::string>& comments) {
    return TVorbisComment::Render(vendor, comments);
}

TFLACfile ParseBytes(const std::string& file) {
    TFLACfile flac;
    flac.ParseStructure(
        [&](int64_t pos, int64_t count) {
            return pos >= static_cast<int64_t>(file.size()) ? std::string() : file.substr(size_t(pos), size_t(count));
        },
        0, static_cast<int64_t>(file.size()), true);
    return flac;
}

TEST(FLACfile, ParsesStreamInfoCommentsAndBlocksFromBytes) {
    const std::string comments = CommentData("vendor", {"title=Song", "ARTIST=One", "ARTIST=Two", "X-MINE=keep", "junk"});
    const std::string file = "fLaC" + BlockHeader(0, false, 34) + StreamInfo(44100, 2, 16, 441000) +
                             BlockHeader(3, false, 18) + std::string(18, '\x01') + BlockHeader(4, false, uint32_t(comments.size())) +
                             comments + BlockHeader(1, true, 100) + std::string(100, '\0') + "AUDIO";
    TFLACfile flac = ParseBytes(file);
    ASSERT_TRUE(flac.IsValid());
    EXPECT_EQ(flac.SampleRate, 44100);
    EXPECT_EQ(flac.Channels, 2);
    EXPECT_EQ(flac.BitsPerSample, 16);
    EXPECT_EQ(flac.Samples, 441000);
    EXPECT_FLOAT_EQ(flac.Duration(), 10.0f);
    EXPECT_EQ(flac.ChannelMode(), "Stereo");
    EXPECT_EQ(flac.VorbisIndex, 2);
    EXPECT_EQ(flac.PaddingIndex, 3);
    EXPECT_TRUE(flac.PaddingLast);
    EXPECT_EQ(flac.PaddingLength, 100);
    EXPECT_EQ(flac.AudioOffset, static_cast<int64_t>(file.size()) - 5);
    ASSERT_EQ(flac.MetaBlocksOther.size(), 1u);
    EXPECT_EQ(flac.MetaBlocksOther[0].Type(), 3);
    EXPECT_EQ(flac.VendorString, "vendor");
    EXPECT_TRUE(flac.Exists);
    // A lower-case name fills its field; repeats and other names come back
    // upper-cased, in file order; a comment without "=" is dropped.
    EXPECT_EQ(flac.Field("TITLE"), "Song");
    EXPECT_EQ(flac.Field("artist"), "One");
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(flac.ExtraFields, (std::vector<Pair>{{"ARTIST", "Two"}, {"X-MINE", "keep"}}));
    // Rendered: known fields in the writing order, then the extra ones.
    EXPECT_EQ(flac.RenderComments(), CommentData("vendor", {"ARTIST=One", "TITLE=Song", "ARTIST=Two", "X-MINE=keep"}));
    flac.VendorString.clear();
    EXPECT_EQ(flac.RenderComments(),
              CommentData("reference libFLAC 1.1.0 20030126", {"ARTIST=One", "TITLE=Song", "ARTIST=Two", "X-MINE=keep"}));
}

TEST(FLACfile, StructureEdgeCases) {
    const std::string info = "fLaC" + BlockHeader(0, false, 34) + StreamInfo(48000, 1, 24, (1ULL << 32) + 5);
    struct Case {
        const char* name;
        std::string blocks;
        bool valid;
        int others;
        bool extraPadding;
    } cases[] = {
        // the count is taken modulo 2^32; a picture and a reserved type are
        // kept like any other block
        {"picture and reserved", BlockHeader(6, false, 3) + "pic" + BlockHeader(100, true, 2) + "xy", true, 2, false},
        {"invalid type", BlockHeader(127, true, 2) + "xy", false, 0, false},
        {"two paddings", BlockHeader(1, false, 4) + std::string(4, '\0') + BlockHeader(1, true, 8) + std::string(8, '\0'), true, 1, true},
        // a zero-length block does not end the walk
        {"zero length", BlockHeader(2, false, 0) + BlockHeader(3, true, 1) + "s", true, 2, false},
        {"truncated", BlockHeader(3, true, 1000) + "short", true, 0, false},
        {"hostile comment count", BlockHeader(4, true, 12) + Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}), true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFLACfile flac = ParseBytes(info + c.blocks + "AUDIO");
        EXPECT_EQ(flac.IsValid(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(flac.Samples, 5);
        EXPECT_EQ(flac.ChannelMode(), "Mono");
        EXPECT_EQ(static_cast<int>(flac.MetaBlocksOther.size()), c.others);
        EXPECT_EQ(flac.ExtraPadding, c.extraPadding);
    }
    // STREAMINFO as the last block: no walk.
    std::string lastInfo = info;
    lastInfo[4] = static_cast<char>(0x80);
    TFLACfile flac = ParseBytes(lastInfo + "AUDIO");
    EXPECT_TRUE(flac.IsValid());
    EXPECT_EQ(flac.VorbisIndex, 0);
    EXPECT_EQ(flac.AudioOffset, 42);
}

// The checks every FLAC save must pass: flac -t, the same audio, and
// mutagen's view of the comments.
void ExpectSound(const fs::path& file, const std::vector<int16_t>& pcm) {
    RunOk({"flac", "-s", "-t", file.string()});
    EXPECT_EQ(Pcm(file), pcm);
}

std::string MutagenComments(const fs::path& file) {
    return Mutagen("f = mutagen.File(sys.argv[1])\n"
                   "print(sorted((k.upper(), v) for k, vs in f.tags.as_dict().items() for v in vs))\n"
                   "print(len(f.pictures))",
                   file);
}

class FLACSave : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = Encode(dir_, "a.flac", {"flac", "-s", "--padding=300", "-T", "TITLE=Old", "-T", "REPLAYGAIN_TRACK_GAIN=-3 dB",
                                        "-o", "{out}", "{in}"});
        pcm_ = Pcm(file_);
    }
    TempDir dir_;
    fs::path file_;
    std::vector<int16_t> pcm_;
};

TEST_F(FLACSave, SmallChangeStaysInPlace) {
    const auto size = fs::file_size(file_);
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(file_));
    EXPECT_EQ(flac.Field("TITLE"), "Old");
    EXPECT_NE(flac.MetaBlocksOther.size(), 0u); // the seek table
    flac.SetField("TITLE", "Neu \xC3\xA4");
    flac.SetField("ARTIST", "Artist");
    ASSERT_TRUE(flac.SaveToFile(file_)) << flac.Error();
    EXPECT_FALSE(fs::exists(file_.string() + "~"));
    EXPECT_EQ(fs::file_size(file_), size);
    ExpectSound(file_, pcm_);
    EXPECT_EQ(MutagenComments(file_),
              "[('ARTIST', 'Artist'), ('REPLAYGAIN_TRACK_GAIN', '-3 dB'), ('TITLE', 'Neu \xC3\xA4')]\n0\n");
    TFLACfile again;
    ASSERT_TRUE(again.ReadFromFile(file_));
    EXPECT_EQ(again.Field("TITLE"), "Neu \xC3\xA4");
}

TEST_F(FLACSave, OutgrownPaddingRebuildsWithPictureAndNewPadding) {
    auto picture = dir_ / "p.png";
    WriteFile(picture, Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}) + std::string(2000, 'x'));
    RunOk({"metaflac", "--import-picture-from=3|image/png|cover|1x1x24|" + picture.string(), file_.string()});
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(file_));
    flac.SetField("COMMENT", std::string(5000, 'c'));
    ASSERT_TRUE(flac.SaveToFile(file_)) << flac.Error();
    EXPECT_FALSE(fs::exists(file_.string() + "~"));
    ExpectSound(file_, pcm_);
    EXPECT_NE(MutagenComments(file_).find("]\n1\n"), std::string::npos);
    TFLACfile again;
    ASSERT_TRUE(again.ReadFromFile(file_));
    EXPECT_EQ(again.PaddingLength, TFLACfile::kNewPadding);
    EXPECT_TRUE(again.PaddingLast);
    EXPECT_EQ(again.PaddingIndex, again.VorbisIndex + 1);
    EXPECT_EQ(again.Field("COMMENT"), std::string(5000, 'c'));
    // Shrinking again fits the new padding: in place.
    const auto size = fs::file_size(file_);
    again.SetField("COMMENT", "short");
    ASSERT_TRUE(again.SaveToFile(file_));
    EXPECT_EQ(fs::file_size(file_), size);
    ExpectSound(file_, pcm_);
}

TEST_F(FLACSave, SecondPaddingMergesAndStreamInfoLastGetsNewLayout) {
    // Without comments and padding, then a file whose STREAMINFO is last.
    auto bare = Encode(dir_, "b.flac", {"flac", "-s", "--no-padding", "--no-seektable", "-o", "{out}", "{in}"});
    RunOk({"metaflac", "--remove-all", "--dont-use-padding", bare.string()});
    ASSERT_EQ(static_cast<unsigned char>(ReadFile(bare)[4]) & 0x80, 0x80);
    const auto barePcm = Pcm(bare);
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(bare));
    EXPECT_EQ(flac.VorbisIndex, 0);
    flac.SetField("TITLE", "T");
    ASSERT_TRUE(flac.SaveToFile(bare)) << flac.Error();
    ExpectSound(bare, barePcm);
    EXPECT_EQ(MutagenComments(bare), "[('TITLE', 'T')]\n0\n");

    // A second padding block (metaflac --add-padding appends one).
    RunOk({"metaflac", "--add-padding=50", file_.string()});
    TFLACfile two;
    ASSERT_TRUE(two.ReadFromFile(file_));
    ASSERT_TRUE(two.ExtraPadding);
    const auto size = fs::file_size(file_);
    two.SetField("ALBUM", "A");
    ASSERT_TRUE(two.SaveToFile(file_)) << two.Error();
    EXPECT_EQ(fs::file_size(file_), size); // the paddings merged in place
    ExpectSound(file_, pcm_);
    TFLACfile merged;
    ASSERT_TRUE(merged.ReadFromFile(file_));
    EXPECT_FALSE(merged.ExtraPadding);
    EXPECT_EQ(merged.Field("ALBUM"), "A");
}

TEST_F(FLACSave, ID3v2InFrontIsKeptByEverySave) {
    // An ID3v2.3 tag with one TIT2 frame, then the FLAC stream.
    const std::string frame = "TIT2" + tagfixtures::BigEndian32(4) + Bytes({0, 0, 0}) + "id3";
    const std::string id3 = "ID3" + Bytes({3, 0, 0}) + tagfixtures::SyncSafe32(uint32_t(frame.size())) + frame;
    const std::string stream = ReadFile(file_);
    WriteFile(file_, id3 + stream);
    for (size_t grow : {10u, 9000u}) { // in place, then a rebuild
        SCOPED_TRACE(grow);
        TFLACfile flac;
        ASSERT_TRUE(flac.ReadFromFile(file_));
        EXPECT_EQ(flac.ID3v2.Title(), "id3");
        flac.SetField("TITLE", std::string(grow, 't'));
        ASSERT_TRUE(flac.SaveToFile(file_)) << flac.Error();
        const std::string now = ReadFile(file_);
        ASSERT_EQ(now.substr(0, id3.size()), id3);
        auto tail = dir_ / "tail.flac";
        WriteFile(tail, now.substr(id3.size()));
        ExpectSound(tail, pcm_);
        EXPECT_NE(MutagenComments(tail).find("('TITLE', '" + std::string(grow, 't') + "')"), std::string::npos);
    }
}

TEST(FLACfile, NewLayoutWritesOneCommentBlock) {
    TempDir dir;
    auto file = dir / "two.flac";
    const std::string first = CommentData("v", {"TITLE=first"});
    const std::string second = CommentData("v", {"TITLE=second"});
    WriteFile(file, "fLaC" + BlockHeader(0, false, 34) + StreamInfo(44100, 2, 16, 1000) +
                        BlockHeader(4, false, uint32_t(first.size())) + first + BlockHeader(4, true, uint32_t(second.size())) +
                        second + "AUDIO");
    TFLACfile flac;
    ASSERT_TRUE(flac.ReadFromFile(file));
    EXPECT_EQ(flac.Field("TITLE"), "first");
    flac.SetField("TITLE", "new");
    ASSERT_TRUE(flac.SaveToFile(file));
    TFLACfile back;
    ASSERT_TRUE(back.ReadFromFile(file));
    EXPECT_EQ(back.Field("TITLE"), "new");
    for (const auto& block : back.MetaBlocksOther) EXPECT_NE(block.Type(), 4);
    EXPECT_EQ(ReadFile(file).substr(size_t(back.AudioOffset)), "AUDIO");
}

TEST(FLACfile, SaveRefusesWhatItCannotWriteSafely) {
    TempDir dir;
    auto notFlac = dir / "x.flac";
    WriteFile(notFlac, "not a flac file at all, just some bytes that go on");
    TFLACfile flac;
    EXPECT_FALSE(flac.ReadFromFile(notFlac));
    flac.SetField("TITLE", "x");
    EXPECT_FALSE(flac.SaveToFile(notFlac));
    EXPECT_EQ(ReadFile(notFlac), "not a flac file at all, just some bytes that go on");
    EXPECT_FALSE(flac.SaveToFile(dir / "missing.flac"));
    EXPECT_FALSE(fs::exists(dir / "missing.flac"));
    // Truncated metadata: the save must not take the rest for audio.
    auto cut = dir / "cut.flac";
    const std::string bytes = "fLaC" + BlockHeader(0, false, 34) + StreamInfo(44100, 2, 16, 1000) + BlockHeader(3, true, 500) + "abc";
    WriteFile(cut, bytes);
    EXPECT_TRUE(flac.ReadFromFile(cut));
    EXPECT_FALSE(flac.SaveToFile(cut));
    EXPECT_EQ(ReadFile(cut), bytes);
    EXPECT_FALSE(fs::exists(dir / "cut.flac~"));
}

} // namespace
} // namespace kelvora
