#include "audio_backend/loudnessmeter.h"
#include "audio_backend/meterthread.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kelvora;
namespace fs = std::filesystem;
using testsupport::RunOk;

namespace {

double Db(double linear) { return 20 * std::log10(linear); }

struct Case {
    std::string name;
    int rate;
    int channels;
    // sox arguments after the output file: the signal's synth/effects.
    std::vector<std::string> synth;
};

LoudnessResult MeterOf(const fs::path& file, int channels, int rate) {
    const std::vector<float> samples = testsupport::DecodeF32(file);
    LoudnessMeter meter(channels, rate);
    // Fed in uneven blocks, as the pipeline feeds it.
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    for (int64_t at = 0; at < frames;) {
        const int64_t n = std::min<int64_t>(frames - at, 3001);
        meter.Add(samples.data() + at * channels, n);
        at += n;
    }
    return meter.Result();
}

} // namespace

// Each signal measured by the meter and by FFmpeg's ebur128 filter on the same file.
// The noise is repeatable (sox -R), and the 5.1 case holds tones only: on noise
// in five channels the two true-peak estimators (libebur128's and FFmpeg's
// own oversampling) differ by up to 0.6 dB from one random signal to another.
TEST(LoudnessMeter, AgreesWithFfmpegsEbur128) {
    const std::vector<Case> cases = {
        {"pink noise, stereo 44.1 kHz", 44100, 2, {"synth", "20", "pinknoise", "vol", "0.3"}},
        {"sine sweep, stereo 48 kHz", 48000, 2, {"synth", "20", "sine", "40-18000", "vol", "0.5"}},
        {"silence with a click, 44.1 kHz", 44100, 2,
         {"synth", "0.02", "square", "3000", "vol", "0.8", "pad", "5", "5"}},
        {"pink noise, mono 96 kHz", 96000, 1, {"synth", "15", "pinknoise", "vol", "0.5"}},
        {"sweep and tones, 5.1 48 kHz", 48000, 6,
         {"synth", "15", "sine", "100-8000", "sine", "220", "sine", "440", "sine", "60", "sine", "880", "sine",
          "3000", "vol", "0.4"}},
        {"loud square, stereo 44.1 kHz (inter-sample peaks)", 44100, 2,
         {"synth", "10", "square", "4410", "vol", "0.9"}},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "signal.wav";
        std::vector<std::string> args = {"sox", "-R", "-n", "-r", std::to_string(c.rate), "-c", std::to_string(c.channels),
                                         "-b", "24", file.string()};
        args.insert(args.end(), c.synth.begin(), c.synth.end());
        RunOk(args);
        const LoudnessResult ours = MeterOf(file, c.channels, c.rate);
        const testsupport::FfLoudness theirs = testsupport::FfmpegLoudness(file);
        ASSERT_TRUE(ours.valid);
        // FFmpeg prints one decimal.
        EXPECT_NEAR(ours.integratedLufs, theirs.integratedLufs, 0.1 + 0.05);
        EXPECT_NEAR(Db(ours.truePeak), theirs.truePeakDb, 0.2 + 0.05);
        EXPECT_LE(ours.samplePeak, ours.truePeak + 1e-6);
    }
}

TEST(LoudnessMeter, SilenceHasNoLoudnessAndAlbumIsTheConcatenation) {
    LoudnessMeter silent(2, 48000);
    std::vector<float> zeros(48000 * 2 * 3, 0.0f);
    silent.Add(zeros.data(), 48000 * 3);
    EXPECT_FALSE(silent.Result().valid);
    EXPECT_EQ(silent.Result().samplePeak, 0.0);

    // A quiet and a loud tone: the album is measured over both streams' blocks
    // (as their concatenation), not the mean of the two tracks' figures.
    auto tone = [](float amplitude, int seconds) {
        std::vector<float> v(static_cast<size_t>(48000) * seconds * 2);
        for (size_t f = 0; f < v.size() / 2; ++f)
            v[2 * f] = v[2 * f + 1] = amplitude * static_cast<float>(std::sin(2 * M_PI * 997 * f / 48000.0));
        return v;
    };
    const auto quiet = tone(0.05f, 20), loud = tone(0.5f, 20);
    LoudnessMeter a(2, 48000), b(2, 48000), whole(2, 48000);
    a.Add(quiet.data(), static_cast<int64_t>(quiet.size() / 2));
    b.Add(loud.data(), static_cast<int64_t>(loud.size() / 2));
    whole.Add(quiet.data(), static_cast<int64_t>(quiet.size() / 2));
    whole.Add(loud.data(), static_cast<int64_t>(loud.size() / 2));
    const LoudnessResult album = LoudnessMeter::Combined({&a, &b, &silent});
    ASSERT_TRUE(album.valid);
    // Only the few blocks across the join differ.
    EXPECT_NEAR(album.integratedLufs, whole.Result().integratedLufs, 0.05);
    EXPECT_NEAR(album.samplePeak, 0.5, 1e-4);
    const double meanOfTracks = (a.Result().integratedLufs + b.Result().integratedLufs) / 2;
    EXPECT_GT(std::abs(album.integratedLufs - meanOfTracks), 1.0);
}

TEST(LoudnessMeter, IntegerPcmMeasuresAsItsFloats) {
    // 16-bit and packed 24-bit blocks of the same sine measure the same.
    std::vector<int16_t> s16(44100 * 2 * 4);
    std::vector<unsigned char> s24(s16.size() * 3);
    for (size_t i = 0; i < s16.size(); ++i) {
        const double v = 0.25 * std::sin(2 * M_PI * 1000 * static_cast<double>(i / 2) / 44100);
        s16[i] = static_cast<int16_t>(std::lround(v * 32767));
        const int32_t w = static_cast<int32_t>(std::lround(v * 8388607));
        s24[3 * i] = static_cast<unsigned char>(w & 0xff);
        s24[3 * i + 1] = static_cast<unsigned char>((w >> 8) & 0xff);
        s24[3 * i + 2] = static_cast<unsigned char>((w >> 16) & 0xff);
    }
    LoudnessMeter m16(2, 44100), m24(2, 44100);
    m16.AddPcm(s16.data(), s16.size() * 2, 16);
    m24.AddPcm(s24.data(), s24.size(), 24);
    ASSERT_TRUE(m16.Result().valid);
    // A full-scale-referenced 1 kHz sine at -12 dBFS in both channels: about -15.0 LUFS.
    EXPECT_NEAR(m16.Result().integratedLufs, m24.Result().integratedLufs, 0.01);
    EXPECT_NEAR(m16.Result().samplePeak, 0.25, 1e-3);
}

TEST(MeterThread, MeasuresWhatItIsGivenAsTheMeterDoes) {
    // 20 s of 5.1 noise with a swell, as 16-bit blocks whose sizes split
    // frames between them; and as float blocks.
    std::vector<int16_t> s16(48000 * 6 * 20);
    std::vector<float> f32(s16.size());
    uint32_t seed = 7;
    for (size_t i = 0; i < s16.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double swell = 0.1 + 0.4 * static_cast<double>(i) / static_cast<double>(s16.size());
        s16[i] = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) % 32768 * swell);
        f32[i] = static_cast<float>(s16[i]) / 32768.0f;
    }
    struct Case {
        SampleFormat format;
        const void* data;
        size_t bytes;
    };
    const Case cases[] = {{SampleFormat::Int16, s16.data(), s16.size() * 2},
                          {SampleFormat::Float32, f32.data(), f32.size() * 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        LoudnessMeter direct(6, 48000);
        direct.AddSamples(c.data, c.bytes, c.format);
        MeterThread threaded(LoudnessMeter(6, 48000), c.format);
        const auto* bytes = static_cast<const char*>(c.data);
        for (size_t at = 0, n = 1; at < c.bytes; at += n, n = n * 7 % 40009 + 1)
            threaded.Add(bytes + at, std::min(n, c.bytes - at));
        const LoudnessResult want = direct.Result(), got = threaded.Finish().Result();
        ASSERT_TRUE(want.valid);
        EXPECT_DOUBLE_EQ(got.integratedLufs, want.integratedLufs);
        EXPECT_DOUBLE_EQ(got.samplePeak, want.samplePeak);
        EXPECT_DOUBLE_EQ(got.truePeak, want.truePeak);
    }
}
