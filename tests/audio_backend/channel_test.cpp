#include "audio_backend/channel.h"
#include "audio_backend/effect.h"
#include "audio_backend/encoder.h"
#include "syntheticdecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace kelvora;
using synth::SyntheticDecoder;

namespace {

constexpr uint32_t kFloatDecode = flags::StreamDecode | flags::SampleFloat;
constexpr uint32_t kBlock = 19200;

std::unique_ptr<Channel> RampChannel(int64_t frames, int rate = 44100, int chans = 2,
                                     uint32_t flagWord = kFloatDecode) {
    return std::make_unique<Channel>(std::make_unique<SyntheticDecoder>(rate, chans, frames), flagWord);
}

// Reads the channel to its end in blocks of `block` bytes.
std::vector<float> ReadAll(Channel& ch, uint32_t block = kBlock) {
    std::vector<float> all;
    std::vector<float> buf(block / sizeof(float) + 1);
    for (;;) {
        const int64_t n = ch.GetData(buf.data(), block);
        if (n <= 0)
            break;
        EXPECT_EQ(n % ch.FrameBytes(), 0);
        all.insert(all.end(), buf.begin(), buf.begin() + n / sizeof(float));
    }
    return all;
}

// The ramp's frame indices (stereo: sample = frame * 2 + channel).
std::vector<int64_t> Frames(const std::vector<float>& samples) {
    std::vector<int64_t> frames;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        EXPECT_EQ(samples[i + 1], samples[i] + 1) << "channels out of step at sample " << i;
        frames.push_back(static_cast<int64_t>(samples[i]) / 2);
    }
    return frames;
}

std::vector<int64_t> Span(int64_t from, int64_t to) {
    std::vector<int64_t> v;
    for (int64_t f = from; f < to; ++f)
        v.push_back(f);
    return v;
}

class RecordingEncoder : public Encoder {
public:
    explicit RecordingEncoder(std::string* sink) : sink_(sink) {}
    void Consume(const void* data, uint32_t bytes, const ChannelInfo&) override {
        sink_->append(static_cast<const char*>(data), bytes);
    }
    bool IsActive() const override { return !stopped_; }
    void Stop() override { stopped_ = true; }

private:
    std::string* sink_;
    bool stopped_ = false;
};

} // namespace

TEST(Channel, SecondsAndBytesAreExactToTheFrame) {
    for (int rate : {44100, 48000}) {
        auto ch = RampChannel(1, rate, 2);
        const int64_t cdFrame = rate / 75 * ch->FrameBytes();
        for (int64_t n : {int64_t{0}, int64_t{1}, int64_t{74}, int64_t{75}, int64_t{4499}, int64_t{270001}}) {
            const double seconds = n / 75.0;
            EXPECT_EQ(ch->Seconds2Bytes(seconds), n * cdFrame) << rate << " Hz, CD frame " << n;
            EXPECT_DOUBLE_EQ(ch->Bytes2Seconds(n * cdFrame), seconds);
        }
        EXPECT_EQ(ch->Seconds2Bytes(200.5), static_cast<int64_t>(200.5 * rate) * ch->FrameBytes());
        EXPECT_EQ(ch->Seconds2Bytes(std::numeric_limits<double>::quiet_NaN()), -1);
    }
    // 16-bit mono: two bytes a frame, never half a frame.
    auto mono16 = RampChannel(1, 22050, 1, flags::StreamDecode);
    EXPECT_EQ(mono16->Seconds2Bytes(1.0 / 3), 7350 * 2);
    EXPECT_EQ(mono16->Seconds2Bytes(0.00003) % 2, 0);
}

TEST(Channel, SeekThenReadEqualsContinuousRead) {
    const int64_t total = 30000;
    auto whole = RampChannel(total);
    const auto continuous = ReadAll(*whole);
    ASSERT_EQ(continuous.size(), static_cast<size_t>(total * 2));
    EXPECT_EQ(whole->IsActive(), ActiveState::Stopped);

    for (int64_t start : {int64_t{0}, int64_t{1}, int64_t{2399}, int64_t{2400}, int64_t{29999}, total}) {
        auto ch = RampChannel(total);
        ASSERT_TRUE(ch->SetPosition(start * 8 + 5)) << start; // rounds down to the frame
        EXPECT_EQ(ch->GetPosition(), start * 8);
        const auto tail = ReadAll(*ch, 4104);
        EXPECT_EQ(tail, std::vector<float>(continuous.begin() + start * 2, continuous.end())) << start;
    }
    auto ch = RampChannel(total);
    EXPECT_FALSE(ch->SetPosition((total + 1) * 8));
    // A stream that had ended reopens by seeking.
    ReadAll(*ch);
    ASSERT_TRUE(ch->SetPosition(100 * 8));
    EXPECT_EQ(ch->IsActive(), ActiveState::Playing);
    EXPECT_EQ(Frames(ReadAll(*ch)), Span(100, total));
}

// A range [start, end) closed by a position sync that ends the stream: the
// output holds exactly its frames whatever the buffer size.
TEST(Channel, RangeClosedBySyncEndsExactlyAtItsEndFrame) {
    const int64_t total = 20000;
    struct Case {
        int64_t start, end;
        uint32_t block;
    };
    const Case cases[] = {
        {0, 4800, kBlock},           // the end on a block edge
        {0, 4801, kBlock},           // one frame past it
        {0, 4799, kBlock},           // one frame before it
        {1000, 12345, kBlock},
        {1000, 12345, kBlock - 8},
        {1000, 12345, kBlock + 8},
        {1000, 1001, 8},             // one-frame reads, one-frame range
        {7, 7, kBlock},              // empty range
        {17000, total, kBlock},      // the range runs to the end of the stream
    };
    for (const auto& c : cases) {
        auto ch = RampChannel(total);
        int endSyncs = 0;
        bool reached = false;
        ch->SetSync(SyncType::End, 0, [&](Channel&) { ++endSyncs; });
        ASSERT_TRUE(ch->SetPosition(c.start * 8));
        ch->SetSync(SyncType::Pos, c.end * 8, [&](Channel& channel) {
            reached = true;
            channel.End();
        });
        const auto frames = Frames(ReadAll(*ch, c.block));
        EXPECT_EQ(frames, Span(c.start, c.end)) << c.start << ".." << c.end << " in blocks of " << c.block;
        EXPECT_TRUE(reached);
        EXPECT_EQ(endSyncs, 1);
        EXPECT_EQ(ch->GetPosition(), c.end * 8);
        EXPECT_EQ(ch->IsActive(), ActiveState::Stopped);
    }
}

// A mixtime sync at the selection's start jumps over it inside the read in
// progress; the stream then ends at the track's end.
TEST(Channel, MixtimeJumpSkipsTheSelectionWithinOneRead) {
    const int64_t total = 10000;
    const int64_t trackStart = 100, selStart = 700, selEnd = 1900, trackEnd = 4000;
    auto ch = RampChannel(total);
    ASSERT_TRUE(ch->SetPosition(trackStart * 8));
    int jumps = 0;
    ch->SetSync(SyncType::MixtimePos, selStart * 8, [&](Channel& channel) {
        ++jumps;
        channel.SetPosition(selEnd * 8);
    });
    ch->SetSync(SyncType::MixtimePos, trackEnd * 8, [](Channel& channel) { channel.End(); });
    // A sync inside the skipped selection never fires.
    bool insideFired = false;
    ch->SetSync(SyncType::Pos, 1000 * 8, [&](Channel&) { insideFired = true; });

    std::vector<float> first(kBlock / 4);
    ASSERT_EQ(ch->GetData(first.data(), kBlock), kBlock);
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(ch->GetPosition(), (selEnd + (kBlock / 8 - (selStart - trackStart))) * 8);

    auto expected = Span(trackStart, selStart);
    const auto after = Span(selEnd, trackEnd);
    expected.insert(expected.end(), after.begin(), after.end());
    auto got = first;
    const auto rest = ReadAll(*ch);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(Frames(got), expected);
    EXPECT_FALSE(insideFired);
}

TEST(Channel, EndSyncsFireOnceAndAStreamGivenMoreDataGoesOnInTheSameRead) {
    auto decoder = std::make_unique<SyntheticDecoder>(8000, 2, 100);
    SyntheticDecoder* raw = decoder.get();
    Channel ch(std::move(decoder), kFloatDecode);
    int endSyncs = 0;
    ch.SetSync(SyncType::MixtimeEnd, 0, [&](Channel&) {
        if (++endSyncs == 1)
            raw->Extend(50); // as a mixer given its next source
    });
    std::vector<float> buf(2000);
    EXPECT_EQ(ch.GetData(buf.data(), 150 * 8), 150 * 8);
    EXPECT_EQ(endSyncs, 1);
    EXPECT_EQ(Frames({buf.begin(), buf.begin() + 300}), Span(0, 150));
    EXPECT_EQ(ch.IsActive(), ActiveState::Playing);
    EXPECT_EQ(ch.GetData(buf.data(), 8000), 0);
    EXPECT_EQ(endSyncs, 2);
    EXPECT_EQ(ch.GetData(buf.data(), 8000), 0);
    EXPECT_EQ(endSyncs, 2);
    EXPECT_EQ(ch.IsActive(), ActiveState::Stopped);
}

TEST(Channel, DecodingErrorAfterDataIsReportedByTheNextRead) {
    auto decoder = std::make_unique<SyntheticDecoder>(8000, 2, 1000);
    decoder->FailAt(300);
    Channel ch(std::move(decoder), kFloatDecode);
    std::vector<float> buf(2000);
    EXPECT_EQ(ch.GetData(buf.data(), 8000), 300 * 8);
    EXPECT_EQ(ch.GetData(buf.data(), 8000), -1);
    EXPECT_EQ(ch.GetData(buf.data(), 8000), 0);
    EXPECT_EQ(ch.IsActive(), ActiveState::Stopped);
}

TEST(Channel, StagesRunByPriorityThenInAddOrderBeforeTheEncoders) {
    class Tag : public Effect {
    public:
        explicit Tag(std::string* log) : log_(log) {}
        void Process(void* buffer, uint32_t, const ChannelInfo& info) override {
            *log_ += "F";
            EXPECT_EQ(info.format, SampleFormat::Int16);
            static_cast<int16_t*>(buffer)[0] += 1000;
        }

    private:
        std::string* log_;
    };
    // 16-bit mono of constant 0.25: every sample 8192.
    Channel ch(std::make_unique<SyntheticDecoder>(8000, 1, 10, [](int64_t, int) { return 0.25f; }),
               flags::StreamDecode);
    std::string log, encoded;
    auto stage = [&](char name, int16_t add) {
        return [&log, name, add](void* buffer, uint32_t bytes) {
            log += name;
            EXPECT_EQ(bytes, 20u);
            static_cast<int16_t*>(buffer)[0] = static_cast<int16_t>(static_cast<int16_t*>(buffer)[0] * 2 + add);
        };
    };
    ch.SetDSP(stage('a', 1), 0);
    const int b = ch.SetDSP(stage('b', 2), 0);
    ch.SetFX(std::make_unique<Tag>(&log), 0);
    ch.SetDSP(stage('h', 3), 5); // higher priority runs first
    const int removed = ch.SetDSP(stage('x', 9), 0);
    EXPECT_TRUE(ch.RemoveDSP(removed));
    EXPECT_FALSE(ch.RemoveDSP(removed));
    EXPECT_FALSE(ch.RemoveFX(b)); // a DSP handle is not an FX handle
    ch.AttachEncoder(std::make_unique<RecordingEncoder>(&encoded));

    int16_t out[10];
    ASSERT_EQ(ch.GetData(out, sizeof out), 20);
    EXPECT_EQ(log, "habF");
    const int16_t first = static_cast<int16_t>((((8192 * 2 + 3) * 2 + 1) * 2 + 2) + 1000);
    EXPECT_EQ(out[0], first);
    EXPECT_EQ(out[1], 8192);
    ASSERT_EQ(encoded.size(), 20u);
    EXPECT_EQ(std::memcmp(encoded.data(), out, 20), 0);
}

TEST(Channel, FloatConvertsToIntegersByRoundingWithClipping) {
    struct Case {
        float in;
        int16_t s16;
        uint8_t u8;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0, 128},
        {1.0f, 32767, 255},
        {-1.0f, -32768, 0},
        {1.5f, 32767, 255},
        {-7.0f, -32768, 0},
        {0.5f, 16384, 192},
        {-0.5f, -16384, 64},
        {32766.6f / 32768, 32767, 255},
        {1.4f / 32768, 1, 128},
        {-1.6f / 32768, -2, 128},
        {0.6f / 128, 154, 129},
        {-0.6f / 128, -154, 127},
        {127.4f / 128, 32614, 255},
        {nan, 0, 128},
    };
    for (const auto& c : cases) {
        int16_t s16;
        uint8_t u8;
        ConvertFromFloat(&c.in, &s16, 1, SampleFormat::Int16);
        ConvertFromFloat(&c.in, &u8, 1, SampleFormat::Int8);
        EXPECT_EQ(s16, c.s16) << c.in;
        EXPECT_EQ(u8, c.u8) << c.in;
    }
    // 16-bit sources decoded by FFmpeg as x / 32768 come back bit-exact, and
    // 8-bit ones as (x - 128) / 128.
    std::vector<float> f(65536);
    for (int v = -32768; v <= 32767; ++v)
        f[v + 32768] = static_cast<float>(v) / 32768.0f;
    std::vector<int16_t> back(f.size());
    ConvertFromFloat(f.data(), back.data(), static_cast<int64_t>(f.size()), SampleFormat::Int16);
    for (int v = -32768; v <= 32767; ++v)
        ASSERT_EQ(back[v + 32768], v);
    for (int v = 0; v <= 255; ++v) {
        const float x = (v - 128) / 128.0f;
        uint8_t u;
        ConvertFromFloat(&x, &u, 1, SampleFormat::Int8);
        ASSERT_EQ(u, v);
    }
}

TEST(Channel, IntegerChannelsDeliverConvertedFrames) {
    // 16-bit stereo of the ramp scaled into range: sample = (frame*2+c)/32768.
    Channel ch(std::make_unique<SyntheticDecoder>(44100, 2, 10000,
                                                  [](int64_t f, int c) { return (f * 2 + c) / 32768.0f; }),
               flags::StreamDecode);
    EXPECT_EQ(ch.FrameBytes(), 4);
    EXPECT_EQ(ch.GetLength(), 10000 * 4);
    ASSERT_TRUE(ch.SetPosition(1234 * 4));
    std::vector<int16_t> buf(kBlock / 2);
    ASSERT_EQ(ch.GetData(buf.data(), kBlock), kBlock);
    for (size_t i = 0; i < buf.size(); ++i)
        ASSERT_EQ(buf[i], 1234 * 2 + static_cast<int>(i));
}

TEST(Channel, GetLevelGivesPeaksOfTheNext20msPerSide) {
    // Left peaks at 0.5, right at -0.25 (as a magnitude), at 20 Hz.
    auto signal = [](int64_t f, int c) {
        const float s = static_cast<float>(std::sin(2 * M_PI * 20 * f / 48000.0));
        return c == 0 ? 0.5f * s : -0.25f * s;
    };
    for (uint32_t flagWord : {kFloatDecode, flags::StreamDecode}) {
        Channel ch(std::make_unique<SyntheticDecoder>(48000, 2, 48000, signal), flagWord);
        uint32_t peakLeft = 0, peakRight = 0;
        int blocks = 0;
        for (uint32_t level; (level = ch.GetLevel()) != 0xFFFFFFFF; ++blocks) {
            peakLeft = std::max(peakLeft, level & 0xFFFF);
            peakRight = std::max(peakRight, level >> 16);
        }
        EXPECT_EQ(blocks, 50); // 20 ms at a time, one second
        EXPECT_NEAR(peakLeft, 16384, 2);
        EXPECT_NEAR(peakRight, 8192, 2);
    }
    // Mono full scale: both sides, 32768 at most.
    Channel mono(std::make_unique<SyntheticDecoder>(8000, 1, 8000, [](int64_t, int) { return -3.0f; }),
                 flags::StreamDecode);
    EXPECT_EQ(mono.GetLevel(), 32768u | (32768u << 16));
    Channel mono8(std::make_unique<SyntheticDecoder>(8000, 1, 8000, [](int64_t, int) { return 0.5f; }),
                  flags::StreamDecode | flags::Sample8Bits);
    EXPECT_EQ(mono8.GetLevel(), 16384u | (16384u << 16));
}
