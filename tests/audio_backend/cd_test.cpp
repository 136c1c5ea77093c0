#include "audio_backend/cddecoder.h"
#include "audio_backend/channel.h"
#include "audio_backend/openers.h"
#include "decoderfixtures.h"
#include "support/testsupport.h"

#include <cdio/logging.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kelvora;
using decoderfixtures::ReadFrames;

namespace {

constexpr int kSectorBytes = 2352;
constexpr int kTrack1Sectors = 75;  // 00:01:00
constexpr int kTrack2Sectors = 113; // odd, so the track does not end on a second

using decoderfixtures::Le16;
using decoderfixtures::Le32;

// The stub a desktop shows for a CD track.
std::string CdaStub(int track, uint32_t start, uint32_t sectors) {
    auto msf = [](uint32_t lba) {
        return std::string{char(lba % 75), char(lba / 75 % 60), char(lba / 75 / 60), 0};
    };
    return "RIFF" + Le32(36) + "CDDA" + "fmt " + Le32(24) + Le16(1) + Le16(unsigned(track)) + Le32(0x12345678) +
           Le32(start) + Le32(sectors) + msf(start + 150) + msf(sectors);
}

// A two-track audio disc image of pseudo-random 16-bit stereo PCM that
// includes both extremes of the sample range.
class CdImageTest : public decoderfixtures::FixtureTest {
protected:
    void SetUp() override {
        uint32_t x = 12345;
        image_.resize(size_t(kTrack1Sectors + kTrack2Sectors) * kSectorBytes);
        for (size_t i = 0; i + 1 < image_.size(); i += 2) {
            x = x * 1664525u + 1013904223u;
            const auto v = uint16_t(x >> 16);
            image_[i] = char(v & 0xFF);
            image_[i + 1] = char(v >> 8);
        }
        image_.replace(0, 4, std::string("\x00\x80\xFF\x7F", 4)); // -32768, 32767
        // Named apart from the sheet, as rippers often do.
        Write("Disc 1 (image).bin", image_);
        Write("disc.cue", "FILE \"Disc 1 (image).bin\" BINARY\n"
                                     "  TRACK 01 AUDIO\n"
                                     "    INDEX 01 00:00:00\n"
                                     "  TRACK 02 AUDIO\n"
                                     "    INDEX 01 00:01:00\n");
        Write("Track01.cda", CdaStub(1, 0, kTrack1Sectors));
        Write("Track02.cda", CdaStub(2, kTrack1Sectors, kTrack2Sectors));
        SetCdSource((dir_ / "disc.cue").string());
    }
    void TearDown() override { SetCdSource(""); }

    std::string TrackBytes(int track) const {
        return track == 1 ? image_.substr(0, size_t(kTrack1Sectors) * kSectorBytes)
                          : image_.substr(size_t(kTrack1Sectors) * kSectorBytes);
    }
    // The 16-bit samples a float read stands for.
    static std::string AsPcm(const std::vector<float>& samples) {
        std::string out;
        for (const float f : samples) {
            const auto v = uint16_t(int16_t(f * 32768.0f));
            out += char(v & 0xFF);
            out += char(v >> 8);
        }
        return out;
    }

    std::string image_;
};

TEST_F(CdImageTest, TrackSamplesAreTheImageBytes) {
    for (const int track : {1, 2}) {
        SCOPED_TRACE(track);
        const auto stub = dir_ / ("Track0" + std::to_string(track) + ".cda");
        auto ch = CdStreamCreateFile(stub, flags::StreamDecode);
        ASSERT_TRUE(ch);
        const ChannelInfo info = ch->GetInfo();
        EXPECT_EQ(info.freq, 44100);
        EXPECT_EQ(info.chans, 2);
        EXPECT_EQ(info.origres, 16);
        const std::string expected = TrackBytes(track);
        EXPECT_EQ(ch->GetLength(), int64_t(expected.size()));
        // Blocks that straddle sector edges.
        std::string got;
        std::vector<char> buf(19200);
        int64_t n = 0;
        while ((n = ch->GetData(buf.data(), uint32_t(buf.size()))) > 0)
            got.append(buf.data(), size_t(n));
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
    }
}

TEST_F(CdImageTest, SeekThenReadEqualsTheImage) {
    auto d = CdDecoder::Open(dir_ / "Track02.cda", CdSource());
    ASSERT_TRUE(d);
    const std::string track = TrackBytes(2);
    const int64_t frames = d->LengthFrames();
    for (const int64_t target : {int64_t(588 * 40 + 123), int64_t(7), int64_t(588 * 41), frames - 100, int64_t(0)}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(d->Seek(target));
        const std::string got = AsPcm(ReadFrames(*d, 1500));
        const size_t want = std::min<size_t>(1500 * 4, track.size() - size_t(target) * 4);
        ASSERT_EQ(got.size(), want);
        EXPECT_TRUE(got == track.substr(size_t(target) * 4, want));
    }
    EXPECT_FALSE(d->Seek(frames + 1));
}

TEST_F(CdImageTest, BadStubsAndMissingTracksFailToOpen) {
    const std::string good = CdaStub(1, 0, kTrack1Sectors);
    auto with = [&](size_t at, const std::string& bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, 43)},
        {"trailing byte", good + '\0'},
        {"not RIFF", with(0, "RIFX")},
        {"wrong RIFF size", with(4, Le32(40))},
        {"not CDDA", with(8, "WAVE")},
        {"short fmt chunk", with(16, Le32(16))},
        {"version 2", with(20, Le16(2))},
        {"track 0", with(22, Le16(0))},
        {"track not on the disc", CdaStub(3, 188, 10)},
        {"garbage", std::string(44, '\x7F')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write("bad.cda", c.bytes);
        EXPECT_FALSE(CdStreamCreateFile(dir_ / "bad.cda", 0));
    }
    // Good stubs with no audio track behind them.
    Write("broken.cue", "FILE \"nothing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    Write("mixed.cue", "FILE \"Disc 1 (image).bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 MODE1/2352\n    INDEX 01 00:01:00\n");
    const std::pair<std::string, const char*> sources[] = {
        {(dir_ / "missing.cue").string(), "Track01.cda"},
        {(dir_ / "broken.cue").string(), "Track01.cda"},
        {(dir_ / "no-such-drive").string(), "Track01.cda"},
        {(dir_ / "mixed.cue").string(), "Track02.cda"}, // a data track
    };
    for (const auto& [source, stub] : sources) {
        SCOPED_TRACE(source);
        SetCdSource(source);
        EXPECT_FALSE(CdStreamCreateFile(dir_ / stub, 0));
    }
    SetCdSource((dir_ / "mixed.cue").string());
    EXPECT_TRUE(CdStreamCreateFile(dir_ / "Track01.cda", 0));
}

// libcdio's default handler ends the process on an error-level message,
// which a damaged disc or image can produce.
TEST(CdLibrary, ErrorMessagesDoNotEndTheProcess) {
    EXPECT_EXIT(
        {
            cdio_log(CDIO_LOG_ERROR, "simulated read failure");
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "simulated read failure");
}

} // namespace
