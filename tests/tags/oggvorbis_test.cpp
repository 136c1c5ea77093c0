#include <gtest/gtest.h>

#include <filesystem>

#include "streamfixtures.h"
#include "tags/oggpage.h"
#include "tags/toggvorbis.h"
#include "tags/tspeex.h"
#include "tags/tvorbiscomment.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using streamfixtures::Encode;
using streamfixtures::Pcm;
using tagfixtures::Bytes;
using tagfixtures::Mutagen;
using testsupport::ReadFile;
using testsupport::Run;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string CommentPacket(const std::vector<std::string>& comments, const std::string& vendor = "vendor") {
    return std::string("\x03vorbis", 7) + TVorbisComment::Render(vendor, comments) + "\x01";
}

struct PageFacts {
    std::vector<OggPage> pages;
    bool checksumsHold = true;
};

PageFacts WalkPages(const std::string& bytes) {
    PageFacts facts;
    size_t pos = 0;
    OggPage page;
    while (pos < bytes.size() && OggPage::Parse(std::string_view(bytes).substr(pos), page)) {
        std::string whole = bytes.substr(pos, size_t(page.TotalLength()));
        std::string zeroed = whole;
        zeroed.replace(22, 4, std::string(4, '\0'));
        if (OggPage::Checksum(zeroed) != page.Crc) facts.checksumsHold = false;
        facts.pages.push_back(page);
        pos += size_t(page.TotalLength());
    }
    return facts;
}

// Every Ogg save: ogginfo finds no fault, the audio decodes the same.
void ExpectSound(const fs::path& file, const std::vector<int16_t>& pcm) {
    auto info = Run({"ogginfo", file.string()});
    EXPECT_EQ(info.out.find("WARNING"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("ERROR"), std::string::npos) << info.out;
    EXPECT_EQ(Pcm(file), pcm);
    const auto pages = WalkPages(ReadFile(file));
    EXPECT_TRUE(pages.checksumsHold);
    for (size_t i = 0; i < pages.pages.size(); ++i) EXPECT_EQ(pages.pages[i].Sequence, i);
}

TEST(OggVorbis, CommentPacketFieldsAndRendering) {
    struct Case {
        const char* track;
        uint16_t expected;
    } tracks[] = {{"3/12", 3}, {"300", 44}, {"x1", 0}, {"", 0}, {"7", 7}};
    for (const auto& c : tracks) EXPECT_EQ(TOggVorbis::TrackFromText(c.track), c.expected) << c.track;

    const std::string longValue(300, 'v');
    TOggVorbis::FileInfo info;
    info.CommentPacket = CommentPacket({"title=First", "TITLE=  Second ", "PERFORMER=Player", "REPLAYGAIN_TRACK_GAIN=-3 dB",
                                        "DESCRIPTION=About", "TRACKNUMBER=oops", "LYRICS=" + longValue});
    TOggVorbis::ParseCommentPacket(info.CommentPacket, info);
    ASSERT_TRUE(info.CommentsComplete);
    TOggVorbis ogg;
    ogg.TakeFields(info);
    EXPECT_EQ(ogg.Title, "First"); // the first one, as players show it
    EXPECT_EQ(ogg.Artist, "Player");
    EXPECT_EQ(ogg.Comment, "About");
    EXPECT_EQ(ogg.Track, 0);
    EXPECT_EQ(ogg.VendorString, "vendor");
    EXPECT_TRUE(ogg.Exists);

    // Written: every comment as it was, in its place and byte for byte
    // (repeated names, PERFORMER and DESCRIPTION, unknown names, long
    // values), with only the changed fields written over.
    ogg.Album = " Album ";
    ogg.Track = 5;
    EXPECT_EQ(ogg.RenderCommentPacket(info),
              CommentPacket({"title=First", "TITLE=  Second ", "PERFORMER=Player", "REPLAYGAIN_TRACK_GAIN=-3 dB",
                             "DESCRIPTION=About", "TRACKNUMBER=5", "LYRICS=" + longValue, "ALBUM=Album"}));
    // A track number given as 3/12 stays so while the number is the same;
    // a field cleared loses every comment of its name.
    info = {};
    info.CommentPacket = CommentPacket({"ARTIST=One", "ARTIST=Two", "TRACKNUMBER=3/12", "TITLE=x", "Mood=calm"});
    TOggVorbis::ParseCommentPacket(info.CommentPacket, info);
    ogg.TakeFields(info);
    EXPECT_EQ(ogg.Track, 3);
    ogg.Title.clear();
    EXPECT_EQ(ogg.RenderCommentPacket(info),
              CommentPacket({"ARTIST=One", "ARTIST=Two", "TRACKNUMBER=3/12", "Mood=calm"}));
    ogg.Artist = "Three";
    EXPECT_EQ(ogg.RenderCommentPacket(info),
              CommentPacket({"ARTIST=Three", "ARTIST=Two", "TRACKNUMBER=3/12", "Mood=calm"}));
}

TEST(OggVorbis, LaysOutHeaderPagesWithinTheLacingLimit) {
    OggPage like;
    like.Serial = 77;
    like.Sequence = 1;
    const std::vector<std::string> packets = {std::string(70000, 'c'), std::string(510, 's')};
    int count = 0;
    const std::string bytes = TOggVorbis::LayOutPages(packets, like, 0, 0, count);
    const auto facts = WalkPages(bytes);
    ASSERT_EQ(facts.pages.size(), size_t(count));
    ASSERT_EQ(count, 2); // 275 + 1 + 2 + 1 lacing values
    EXPECT_TRUE(facts.checksumsHold);
    EXPECT_EQ(facts.pages[0].Lacing.size(), 255u);
    EXPECT_EQ(facts.pages[0].Granule, OggPage::kNoGranule);
    EXPECT_EQ(facts.pages[0].HeaderType, 0);
    EXPECT_EQ(facts.pages[1].HeaderType, OggPage::kContinued);
    EXPECT_EQ(facts.pages[1].Sequence, 2u);
    EXPECT_EQ(facts.pages[1].Granule, 0u);
    // A packet whose length is a multiple of 255 ends with a 0 lacing value.
    EXPECT_EQ(facts.pages[1].Lacing.back(), '\0');
    EXPECT_EQ(facts.pages[0].DataLength() + facts.pages[1].DataLength(), 70510);
}

class OggSave : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = Encode(dir_, "a.ogg", {"oggenc", "-Q", "-t", "Old", "-a", "", "-c", "PERFORMER=Band", "-c",
                                       "REPLAYGAIN_TRACK_GAIN=-3 dB", "-c", "ENCODER=me", "-o", "{out}", "{in}"});
        pcm_ = Pcm(file_);
    }
    std::string MutagenTags() {
        return Mutagen("f = mutagen.File(sys.argv[1])\n"
                       "print(sorted((k.upper(), v) for k, vs in f.tags.as_dict().items() for v in vs))",
                       file_);
    }
    TempDir dir_;
    fs::path file_;
    std::vector<int16_t> pcm_;
};

TEST_F(OggSave, ReadsTheStreamAndKeepsOtherCommentsOnSave) {
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(file_));
    EXPECT_TRUE(ogg.IsValid());
    EXPECT_EQ(ogg.Channels, 2);
    EXPECT_EQ(ogg.SampleRate, 44100);
    EXPECT_EQ(ogg.Samples, testsupport::FfProbe(file_).durationTs);
    EXPECT_EQ(ogg.ChannelMode(), "Stereo");
    EXPECT_EQ(ogg.Title, "Old");
    EXPECT_EQ(ogg.Artist, "Band");
    EXPECT_FALSE(ogg.HasID3v2());
    ogg.Title = "New \xC3\xA9";
    ogg.Track = 9;
    ASSERT_TRUE(ogg.SaveToFile(file_)) << ogg.Error();
    EXPECT_FALSE(fs::exists(file_.string() + "~"));
    ExpectSound(file_, pcm_);
    // The empty ARTIST and the PERFORMER shown in its stead stay as they were.
    EXPECT_EQ(MutagenTags(), "[('ARTIST', ''), ('ENCODER', 'me'), ('PERFORMER', 'Band'), ('REPLAYGAIN_TRACK_GAIN', "
                             "'-3 dB'), ('TITLE', 'New \xC3\xA9'), ('TRACKNUMBER', '9')]\n");
}

TEST_F(OggSave, LargeCommentHeaderGetsFreshPages) {
    // 70 kB of comment needs more than 255 lacing values: the header pages
    // are laid out anew and every later page is renumbered.
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(file_));
    ogg.Comment = std::string(70000, 'x');
    ASSERT_TRUE(ogg.SaveToFile(file_)) << ogg.Error();
    ExpectSound(file_, pcm_);
    TOggVorbis again;
    ASSERT_TRUE(again.ReadFromFile(file_));
    EXPECT_EQ(again.Comment.size(), 70000u);
    // And back to a small one.
    again.Comment = "small";
    ASSERT_TRUE(again.SaveToFile(file_)) << again.Error();
    ExpectSound(file_, pcm_);
    EXPECT_NE(MutagenTags().find("('COMMENT', 'small')"), std::string::npos);
}

TEST_F(OggSave, ID3v2InFrontAndAFarLastPage) {
    const std::string frame = "TIT2" + tagfixtures::BigEndian32(4) + Bytes({0, 0, 0}) + "id3";
    const std::string id3 = "ID3" + Bytes({3, 0, 0}) + tagfixtures::SyncSafe32(uint32_t(frame.size())) + frame;
    auto tagged = dir_ / "tagged.ogg";
    WriteFile(tagged, id3 + ReadFile(file_));
    TOggVorbis ogg;
    ASSERT_TRUE(ogg.ReadFromFile(tagged));
    EXPECT_TRUE(ogg.HasID3v2());
    EXPECT_EQ(ogg.ID3v2Size, static_cast<int64_t>(id3.size()));
    EXPECT_EQ(ogg.Title, "Old");
    ogg.Title = "T";
    ASSERT_TRUE(ogg.SaveToFile(tagged));
    const std::string saved = ReadFile(tagged);
    EXPECT_EQ(saved.substr(0, id3.size()), id3);
    auto stream = dir_ / "stream.ogg";
    WriteFile(stream, saved.substr(id3.size()));
    ExpectSound(stream, pcm_);
    TSpeex speex;
    EXPECT_FALSE(speex.ReadFromFile(tagged)); // no ID3v2 skipping there

    // 12100 bytes after the last page: the sample count is not found and
    // the duration comes from the nominal bit rate.
    WriteFile(tagged, ReadFile(file_) + std::string(12100, '\0'));
    ASSERT_TRUE(ogg.ReadFromFile(tagged));
    EXPECT_EQ(ogg.Samples, 0);
    EXPECT_GT(ogg.BitRateNominal, 0);
    EXPECT_FLOAT_EQ(ogg.Duration(), float(fs::file_size(tagged) / double(ogg.BitRateNominal) / 2 / 125 * 2));
}

TEST(OggVorbis, RefusesFilesItCannotRewrite) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"not ogg", "RIFF....WAVEfmt "},
        {"first page only", OggPage{}.Render(std::string("\x01vorbis", 7) + std::string(23, '\0'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir / "x.ogg";
        WriteFile(file, c.bytes);
        TOggVorbis ogg;
        (void)ogg.ReadFromFile(file);
        EXPECT_FALSE(ogg.IsValid());
        ogg.Title = "x";
        EXPECT_FALSE(ogg.SaveToFile(file));
        EXPECT_EQ(ReadFile(file), c.bytes);
        EXPECT_FALSE(fs::exists(dir / "x.ogg~"));
    }
}

TEST(Speex, ReadsSpeexAndVorbisFirstHeaders) {
    TempDir dir;
    auto spx = Encode(dir, "a.spx", {"speexenc", "--quiet", "--title", "Speech", "{in}", "{out}"}, 1.0, 1, 16000);
    TSpeex speex;
    ASSERT_TRUE(speex.ReadFromFile(spx));
    EXPECT_TRUE(speex.IsSpeex);
    EXPECT_TRUE(speex.IsValid());
    EXPECT_EQ(speex.SampleRate, 16000);
    EXPECT_EQ(speex.Channels, 1);
    EXPECT_EQ(speex.ChannelMode(), "Mono");
    EXPECT_FALSE(speex.Version.empty());
    EXPECT_NEAR(speex.Duration(), 1.0, 0.05);
    EXPECT_GT(speex.Ratio(), 0);
    bool titled = false;
    for (const auto& c : speex.VorbisComment.Comments) titled |= c == "title=Speech";
    EXPECT_TRUE(titled);

    auto ogg = Encode(dir, "b.ogg", {"oggenc", "-Q", "-t", "V", "-o", "{out}", "{in}"});
    ASSERT_TRUE(speex.ReadFromFile(ogg));
    EXPECT_FALSE(speex.IsSpeex);
    EXPECT_EQ(speex.SampleRate, 44100);
    EXPECT_EQ(speex.Channels, 2);
    EXPECT_GT(speex.BitRateNominal, 0);
    EXPECT_EQ(speex.Samples, 44100);
    ASSERT_FALSE(speex.VorbisComment.Comments.empty());
}

} // namespace
} // namespace kelvora
