// Dither where samples lose bits: a quiet sine rounded to 16 bits keeps a
// noise floor and no distortion harmonics; same-depth lossless copies stay
// bit-exact; the rule of when the rounding loses anything.
#include "conversion/dither.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace fs = std::filesystem;
using namespace kelvora;
using testsupport::RunOk;
using testsupport::TempDir;

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 10;

// A 1 kHz sine fading from -90 dBFS (one 16-bit step) down to -100 dBFS
// (a third of one), as the end of a track fading out: undithered, it
// rounds to a three-level square wave and then to digital silence.
std::vector<float> FadingSine() {
    const auto frames = static_cast<size_t>(kSeconds * kRate);
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double db = -90.0 - 10.0 * t / kSeconds;
        out[i] = static_cast<float>(std::pow(10.0, db / 20) * std::sin(2 * M_PI * 1000 * t));
    }
    return out;
}

// The sine as a 24-bit FLAC and a 32-bit float WAV, written by sox (no sox dither).
void WriteSources(const TempDir& dir) {
    const std::vector<float> sine = FadingSine();
    testsupport::WriteFile(dir / "sine.f32",
                           std::string(reinterpret_cast<const char*>(sine.data()), sine.size() * sizeof(float)));
    const std::vector<std::string> raw{"sox", "-D", "-t", "f32", "-r", std::to_string(kRate), "-c", "1",
                                       (dir / "sine.f32").string()};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> args = raw;
        args.insert(args.end(), tail.begin(), tail.end());
        RunOk(args);
    };
    fs::create_directories(dir / "in");
    with({"-b", "24", (dir / "in/sine24.flac").string()});
    with({"-e", "floating-point", "-b", "32", (dir / "in/sinefloat.wav").string()});
}

// Power at `hz` of samples [from, to) under a Hann window.
double PowerAt(const std::vector<int16_t>& s, size_t from, size_t to, double hz) {
    const double w = 2 * M_PI * hz / kRate;
    const double n = static_cast<double>(to - from);
    double re = 0, im = 0;
    for (size_t i = from; i < to; ++i) {
        const double k = static_cast<double>(i - from);
        const double v = s[i] * (0.5 - 0.5 * std::cos(2 * M_PI * k / n));
        re += v * std::cos(w * k);
        im -= v * std::sin(w * k);
    }
    return re * re + im * im;
}

// The mean power of the noise near `hz`, between the harmonics.
double NoiseNear(const std::vector<int16_t>& s, size_t from, size_t to, double hz) {
    double sum = 0;
    int count = 0;
    for (double d = 60; d <= 300; d += 20, count += 2)
        sum += PowerAt(s, from, to, hz - d) + PowerAt(s, from, to, hz + d);
    return sum / count;
}

double RmsSteps(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

struct Spectrum {
    double worstHarmonicOverNoise = 0; // 3, 5 and 7 kHz against the noise beside them
    double toneOverNoise = 0;          // 1 kHz against the noise beside it
    double tailRms = 0;                // the last second, where the sine is below half a step
    double lowNoise = 0, highNoise = 0; // noise power near 2 kHz and near 18 kHz
};

Spectrum Analyse(const std::vector<int16_t>& s) {
    Spectrum a;
    // The first half: the sine between one and half a step.
    const size_t to = s.size() / 2;
    for (double h : {3000.0, 5000.0, 7000.0})
        a.worstHarmonicOverNoise = std::max(a.worstHarmonicOverNoise, PowerAt(s, 0, to, h) / NoiseNear(s, 0, to, h));
    a.toneOverNoise = PowerAt(s, 0, to, 1000) / NoiseNear(s, 0, to, 1000);
    a.tailRms = RmsSteps(s, s.size() - kRate, s.size());
    a.lowNoise = NoiseNear(s, 0, to, 2000);
    a.highNoise = NoiseNear(s, 0, to, 18000);
    return a;
}

} // namespace

TEST(Dither, QuietSineInto16BitsKeepsANoiseFloorWithoutHarmonics) {
    TempDir dir;
    WriteSources(dir);
    testsupport::WriteFile(dir / "kelv.ini", "[flac]\nbit=1\n"); // 16-bit FLAC, everything else as a new user has it
    for (const char* source : {"sine24.flac", "sinefloat.wav"}) {
        SCOPED_TRACE(source);
        std::map<std::string, Spectrum> by;
        for (const char* dither : {"", "none", "triangular", "shaped"}) {
            const fs::path out = dir / (std::string("out-") + dither);
            std::vector<std::string> args{testsupport::CliProgram(), "convert", "--to", "flac", "--out", out.string(),
                                          "--settings", (dir / "kelv.ini").string()};
            if (*dither) args.insert(args.end(), {"--dither", dither});
            args.push_back((dir / "in" / source).string());
            const auto r = RunOk(args);
            const auto outputs = testsupport::OutputLines(r.out);
            ASSERT_EQ(outputs.size(), 1u) << r.err;
            const std::vector<int16_t> samples = testsupport::DecodeS16(outputs[0]);
            ASSERT_EQ(samples.size(), static_cast<size_t>(kSeconds * kRate));
            by[dither] = Analyse(samples);
            fs::remove_all(out);
        }
        // Without dither the method sees the fault: harmonics far above the
        // noise, and the fade's end rounded to digital silence.
        EXPECT_GT(by["none"].worstHarmonicOverNoise, 1000);
        EXPECT_EQ(by["none"].tailRms, 0);
        for (const char* dither : {"", "triangular", "shaped"}) {
            SCOPED_TRACE(dither);
            const Spectrum& a = by[dither];
            // No harmonic stands out of the noise by more than its own spread.
            EXPECT_LT(a.worstHarmonicOverNoise, 10);
            // The sine below one step is still there, in the noise.
            EXPECT_GT(a.toneOverNoise, 100);
            EXPECT_GT(a.tailRms, 0.3);
        }
        // A new user gets the triangular dither.
        EXPECT_EQ(by[""].tailRms, by["triangular"].tailRms);
        EXPECT_NEAR(by["triangular"].tailRms, 0.5, 0.1); // TPDF plus rounding: half a step RMS
        // The shaped noise lies lower at 2 kHz and higher at 18 kHz than the flat one.
        EXPECT_LT(by["shaped"].lowNoise, by["triangular"].lowNoise / 2);
        EXPECT_GT(by["shaped"].highNoise, by["triangular"].highNoise * 4);
    }
}

TEST(Dither, SameDepthLosslessCopiesStayBitExact) {
    TempDir dir;
    fs::create_directories(dir / "in16");
    fs::create_directories(dir / "in24");
    testsupport::MakeSignal(dir / "in16/song.flac", 200, 44100, 2, 16);
    testsupport::MakeSignal(dir / "in24/song.flac", 30, 96000, 2, 24);
    // A float WAV that holds the 24-bit values exactly: its 24-bit FLAC loses nothing either.
    fs::create_directories(dir / "infloat");
    RunOk({"sox", (dir / "in24/song.flac").string(), "-e", "floating-point", "-b", "32",
           (dir / "infloat/song.wav").string()});
    testsupport::WriteFile(dir / "kelv.ini", "");
    for (const char* in : {"in16/song.flac", "in24/song.flac", "infloat/song.wav"}) {
        SCOPED_TRACE(in);
        for (const char* dither : {"triangular", "shaped"}) {
            const fs::path out = dir / (std::string("out-") + dither + std::to_string(in[2]));
            RunOk({testsupport::CliProgram(), "convert", "--to", "flac", "--out", out.string(), "--settings",
                   (dir / "kelv.ini").string(), "--dither", dither, (dir / in).string()});
            EXPECT_EQ(testsupport::DecodeS32(out / "song.flac"), testsupport::DecodeS32(dir / in));
        }
    }
}

TEST(Dither, OnlyWhereTheRoundingLosesBits) {
    struct Row {
        DitherCase c;
        bool dithered;
    };
    const Row rows[] = {
        {{16, true, 16, false, false}, false}, // 16-bit lossless copied
        {{24, true, 24, false, false}, false},
        {{24, true, 16, false, false}, false}, // more bits than the source: nothing is rounded away
        {{16, true, 24, false, false}, true},  // 24 to 16
        {{16, true, 32, false, false}, true},  // float (or 32-bit) to 16
        {{24, true, 32, false, false}, true},
        {{16, true, 0, false, false}, true},   // a lossy source decodes to more than 16 bits
        {{16, true, 16, true, false}, true},   // resampled or mixed
        {{16, true, 16, false, true}, true},   // an effect or gain on a 16-bit output
        {{32, true, 0, true, true}, false},    // 32-bit integers hold all a float has
        {{16, false, 24, true, true}, false},  // the encoder takes the floats (Opus, WMA)
    };
    for (const Row& row : rows)
        EXPECT_EQ(DitherNeeded(row.c), row.dithered)
            << row.c.outBits << " bits from " << row.c.sourceBits << ", changed " << row.c.formatChanged
            << ", processed " << row.c.processed;
}
