#include "audio_backend/wavfileencoder.h"

#include "support/testsupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kelvora;
using testsupport::TempDir;

namespace {

// Float input covering rounding both ways and clipping at both limits.
std::vector<float> FloatFixture(int bits) {
    const double scale = std::ldexp(1.0, bits - 1);
    return {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -1.5f, float(3.4 / scale), float(-3.6 / scale),
            float(-0.25), std::nanf("")};
}

int64_t Expected(float v, int bits) {
    const double scale = std::ldexp(1.0, bits - 1);
    if (std::isnan(v)) return 0;
    return int64_t(std::clamp(std::nearbyint(double(v) * scale), -scale, scale - 1));
}

} // namespace

TEST(WavFileEncoder, FloatBecomesRoundedClippedIntegersAtEveryWidth) {
    struct Case {
        int bits, chans;
    };
    // Eleven samples: the mono files have an odd data size, which checks the
    // RIFF pad byte.
    for (Case c : {Case{8, 1}, Case{8, 2}, Case{16, 2}, Case{24, 1}, Case{32, 2}}) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + " chans " + std::to_string(c.chans));
        TempDir dir;
        const auto path = dir / "out.wav";
        std::vector<float> in = FloatFixture(c.bits);
        if (c.chans == 2 && in.size() % 2) in.push_back(-0.125f);
        const ChannelInfo info{22050, c.chans, 0, SampleFormat::Float32, 0};
        std::string error;
        auto enc = MakeWavFileEncoder(path, c.bits, info, &error);
        ASSERT_TRUE(enc) << error;
        // Two blocks, so that the data size is the sum of several writes.
        const uint32_t half = uint32_t(in.size() / 2 / c.chans * c.chans);
        enc->Consume(in.data(), half * 4, info);
        enc->Consume(in.data() + half, uint32_t(in.size() - half) * 4, info);
        EXPECT_TRUE(enc->IsActive());
        enc->Stop();
        enc->Stop();
        EXPECT_FALSE(enc->IsActive());

        const size_t dataBytes = in.size() * size_t(c.bits / 8);
        EXPECT_EQ(std::filesystem::file_size(path), 44 + dataBytes + (dataBytes & 1));
        const std::string bytes = testsupport::ReadFile(path);
        EXPECT_EQ(bytes.substr(0, 44), WavHeader(22050, c.chans, c.bits, uint32_t(dataBytes)));

        const auto facts = testsupport::FfProbe(path);
        EXPECT_EQ(facts.sampleRate, 22050);
        EXPECT_EQ(facts.channels, c.chans);
        const std::vector<int32_t> decoded = testsupport::DecodeS32(path);
        ASSERT_EQ(decoded.size(), in.size());
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_EQ(decoded[i], int32_t(uint32_t(Expected(in[i], c.bits)) << (32 - c.bits))) << "sample " << i;
    }
}

// The 24-bit conversion of a long block (several at a time and the tail)
// follows the same rule for every value, at every position.
TEST(WavFileEncoder, FloatTo24BitsInLongBlocks) {
    std::vector<float> in;
    const float edges[] = {0.0f, 1.0f, -1.0f, 1.5f, -1.5f, 0.99999994f, -0.99999994f,
                           float(8388606.5 / 8388608.0), float(-8388607.5 / 8388608.0), float(2.5 / 8388608.0),
                           float(-0.5 / 8388608.0), 1e-30f, std::nanf(""), INFINITY, -INFINITY};
    for (int i = 0; i < 1003; ++i)
        in.push_back(i % 3 == 0 ? edges[(i / 3) % std::size(edges)] : float(std::sin(i * 0.37) * 1.1));
    std::string out;
    AppendIntegerPcm(in.data(), uint32_t(in.size() * 4), SampleFormat::Float32, 24, out);
    ASSERT_EQ(out.size(), in.size() * 3);
    for (size_t i = 0; i < in.size(); ++i) {
        const auto* b = reinterpret_cast<const uint8_t*>(out.data() + 3 * i);
        const int32_t got = int32_t(uint32_t(b[0]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 24) >> 8;
        EXPECT_EQ(got, Expected(in[i], 24)) << "sample " << i << " value " << in[i];
    }
}

TEST(WavFileEncoder, IntegerChannelDataIsScaledExactly) {
    TempDir dir;
    const std::vector<int16_t> s16{0, 1, -1, 32767, -32768, 12345, -255, 128};
    const std::vector<uint8_t> u8{128, 0, 255, 129, 127, 200};
    struct Case {
        SampleFormat format;
        const void* data;
        uint32_t bytes;
        int bits;
        std::vector<int32_t> expected; // as FFmpeg decodes to 32 bits
    };
    std::vector<int32_t> s16As24, s16As16, u8As16, s16As8;
    for (int16_t s : s16) {
        s16As16.push_back(int32_t(s) * 65536);
        s16As24.push_back(int32_t(s) * 65536);
        const int64_t r = std::clamp<int64_t>(int64_t(std::nearbyint(s / 256.0)), -128, 127);
        s16As8.push_back(int32_t(r * 16777216));
    }
    for (uint8_t u : u8) u8As16.push_back((int32_t(u) - 128) * 256 * 65536);
    const Case cases[] = {
        {SampleFormat::Int16, s16.data(), uint32_t(s16.size() * 2), 16, s16As16},
        {SampleFormat::Int16, s16.data(), uint32_t(s16.size() * 2), 24, s16As24},
        {SampleFormat::Int16, s16.data(), uint32_t(s16.size() * 2), 8, s16As8},
        {SampleFormat::Int8, u8.data(), uint32_t(u8.size()), 16, u8As16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits));
        const auto path = dir / ("int" + std::to_string(&c - cases) + ".wav");
        const ChannelInfo info{8000, 2, 16, c.format, 0};
        auto enc = MakeWavFileEncoder(path, c.bits, info);
        ASSERT_TRUE(enc);
        enc->Consume(c.data, c.bytes, info);
        enc->Stop();
        EXPECT_EQ(testsupport::DecodeS32(path), c.expected);
    }
}

TEST(WavFileEncoder, UncreatableFileGivesTheSystemReason) {
    TempDir dir;
    const auto path = dir / "missing folder" / "out.wav";
    std::string error;
    EXPECT_FALSE(MakeWavFileEncoder(path, 16, ChannelInfo{44100, 2, 0, SampleFormat::Float32, 0}, &error));
    EXPECT_EQ(error, "Cannot create file \"" + path.string() + "\". No such file or directory");
}
