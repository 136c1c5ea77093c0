#include "audio_backend/peakeq.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace kelvora;

namespace {

constexpr int kRate = 44100;

std::vector<float> SineBlock(double hz, float amplitude, int frames, int chans) {
    std::vector<float> v(static_cast<size_t>(frames) * chans);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < chans; ++c)
            v[f * chans + c] = amplitude * static_cast<float>(std::sin(2 * M_PI * hz * f / kRate));
    return v;
}

// RMS of one channel of interleaved samples from frame `from` on.
template <typename T>
double Rms(const std::vector<T>& v, int chans, int channel, int from, double zero = 0) {
    double sum = 0;
    int n = 0;
    for (size_t k = static_cast<size_t>(from) * chans + channel; k < v.size(); k += chans, ++n)
        sum += (v[k] - zero) * (v[k] - zero);
    return std::sqrt(sum / n);
}

ChannelInfo Info(SampleFormat format, int chans) {
    ChannelInfo info;
    info.freq = kRate;
    info.chans = chans;
    info.format = format;
    return info;
}

PeakEqParams Band(int band, float centre, float gain, int channel = -1) {
    PeakEqParams p;
    p.band = band;
    p.centre = centre;
    p.gain = gain;
    p.channel = channel;
    return p;
}

// Processes in blocks of 4410 frames, as a channel would.
template <typename T>
void ProcessBlocks(PeakEq& eq, std::vector<T>& v, const ChannelInfo& info) {
    const size_t block = 4410u * info.chans;
    for (size_t at = 0; at < v.size(); at += block)
        eq.Process(v.data() + at, static_cast<uint32_t>(std::min(block, v.size() - at) * sizeof(T)), info);
}

} // namespace

TEST(PeakEq, GainAtTheCentreMatchesTheSetting) {
    for (float centre : {60.0f, 1000.0f, 12000.0f}) {
        for (float gain : {-12.0f, 6.0f, 18.0f}) {
            PeakEq eq;
            ASSERT_TRUE(eq.SetParameters(Band(0, centre, gain)));
            auto v = SineBlock(centre, 0.05f, kRate, 2);
            const double before = Rms(v, 2, 0, kRate / 4);
            ProcessBlocks(eq, v, Info(SampleFormat::Float32, 2));
            for (int c = 0; c < 2; ++c) {
                const double dB = 20 * std::log10(Rms(v, 2, c, kRate / 4) / before);
                EXPECT_NEAR(dB, gain, 0.5) << centre << " Hz, " << gain << " dB, channel " << c;
            }
        }
    }
}

TEST(PeakEq, WorksOnIntegerSamplesAndLeavesFarFrequenciesAlone) {
    // 16-bit: +6 dB at 1 kHz, a 60 Hz tone passes.
    for (double hz : {1000.0, 60.0}) {
        PeakEq eq;
        ASSERT_TRUE(eq.SetParameters(Band(3, 1000, 6)));
        const auto f = SineBlock(hz, 0.2f, kRate, 1);
        std::vector<int16_t> v(f.size());
        for (size_t k = 0; k < f.size(); ++k)
            v[k] = static_cast<int16_t>(std::lrint(f[k] * 32768));
        const double before = Rms(v, 1, 0, kRate / 4);
        ProcessBlocks(eq, v, Info(SampleFormat::Int16, 1));
        EXPECT_NEAR(20 * std::log10(Rms(v, 1, 0, kRate / 4) / before), hz == 1000 ? 6.0 : 0.0, 0.5) << hz;
    }
    // 8-bit unsigned: -6 dB at 1 kHz.
    PeakEq eq8;
    ASSERT_TRUE(eq8.SetParameters(Band(0, 1000, -6)));
    const auto f = SineBlock(1000, 0.5f, kRate, 1);
    std::vector<uint8_t> v8(f.size());
    for (size_t k = 0; k < f.size(); ++k)
        v8[k] = static_cast<uint8_t>(std::lrint(f[k] * 128 + 128));
    const double before = Rms(v8, 1, 0, kRate / 4, 128);
    ProcessBlocks(eq8, v8, Info(SampleFormat::Int8, 1));
    EXPECT_NEAR(20 * std::log10(Rms(v8, 1, 0, kRate / 4, 128) / before), -6.0, 0.5);
    // 16-bit results clip instead of wrapping round.
    PeakEq loud;
    ASSERT_TRUE(loud.SetParameters(Band(0, 1000, 18)));
    const auto g = SineBlock(1000, 0.9f, kRate / 10, 1);
    std::vector<int16_t> w(g.size());
    for (size_t k = 0; k < g.size(); ++k)
        w[k] = static_cast<int16_t>(std::lrint(g[k] * 32767));
    ProcessBlocks(loud, w, Info(SampleFormat::Int16, 1));
    int positive = 0, negative = 0;
    for (size_t k = w.size() / 2; k < w.size(); ++k) {
        positive += w[k] == 32767;
        negative += w[k] == -32768;
    }
    EXPECT_GT(positive, 0);
    EXPECT_GT(negative, 0);
}

TEST(PeakEq, ZeroDbIsTransparent) {
    PeakEq eq;
    const float centres[] = {60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};
    for (int b = 0; b < 10; ++b)
        ASSERT_TRUE(eq.SetParameters(Band(b, centres[b], 0)));
    auto f = SineBlock(440, 0.7f, 8820, 2);
    f[100] = 1.5f; // out of range in float data stays as it is
    const auto original = f;
    ProcessBlocks(eq, f, Info(SampleFormat::Float32, 2));
    EXPECT_EQ(f, original);
    std::vector<int16_t> s(original.size());
    for (size_t k = 0; k < s.size(); ++k)
        s[k] = static_cast<int16_t>(std::lrint(std::clamp(original[k], -1.0f, 0.99f) * 32768));
    const auto s0 = s;
    ProcessBlocks(eq, s, Info(SampleFormat::Int16, 2));
    EXPECT_EQ(s, s0);
}

TEST(PeakEq, ParametersPerBandAndPerChannel) {
    PeakEq eq;
    EXPECT_FALSE(eq.SetParameters(Band(-1, 1000, 3)));
    PeakEqParams p;
    p.band = 2;
    EXPECT_FALSE(eq.GetParameters(p)); // never set
    ASSERT_TRUE(eq.SetParameters(Band(2, 310, -4.5f, 1)));
    ASSERT_TRUE(eq.GetParameters(p));
    EXPECT_EQ(p.centre, 310.0f);
    EXPECT_EQ(p.gain, -4.5f);
    EXPECT_EQ(p.channel, 1);
    // Mask 1: the first channel only.
    auto v = SineBlock(310, 0.3f, kRate / 2, 2);
    const auto original = v;
    ProcessBlocks(eq, v, Info(SampleFormat::Float32, 2));
    EXPECT_NEAR(20 * std::log10(Rms(v, 2, 0, kRate / 8) / Rms(original, 2, 0, kRate / 8)), -4.5, 0.5);
    for (size_t k = 1; k < v.size(); k += 2)
        ASSERT_EQ(v[k], original[k]);
    // A centre above the Nyquist frequency leaves the band out.
    PeakEq high;
    ASSERT_TRUE(high.SetParameters(Band(0, 30000, 12)));
    auto w = original;
    ProcessBlocks(high, w, Info(SampleFormat::Float32, 2));
    EXPECT_EQ(w, original);
}

TEST(PeakEq, NonFiniteInputDoesNotPoisonLaterSamples) {
    PeakEq eq;
    ASSERT_TRUE(eq.SetParameters(Band(0, 1000, 6)));
    auto v = SineBlock(1000, 0.1f, kRate / 2, 1);
    v[1000] = std::numeric_limits<float>::quiet_NaN();
    v[1001] = std::numeric_limits<float>::infinity();
    ProcessBlocks(eq, v, Info(SampleFormat::Float32, 1));
    for (size_t k = 2000; k < v.size(); ++k)
        ASSERT_TRUE(std::isfinite(v[k])) << k;
    EXPECT_NEAR(Rms(v, 1, 0, kRate / 4), 0.1 / std::sqrt(2) * std::pow(10, 6 / 20.0), 0.01);
}

// Live changes from the GUI thread while the playback thread processes.
TEST(PeakEq, ParameterChangesWhileProcessingAreSafe) {
    PeakEq eq;
    ASSERT_TRUE(eq.SetParameters(Band(0, 1000, 0)));
    std::atomic<bool> done{false};
    std::thread gui([&] {
        for (int i = 0; !done; ++i) {
            PeakEqParams p;
            p.band = i % 10;
            eq.GetParameters(p);
            eq.SetParameters(Band(i % 10, 100.0f * (1 + i % 10), static_cast<float>(i % 37 - 18)));
        }
    });
    const auto original = SineBlock(1000, 0.1f, 4410, 2);
    bool finite = true;
    for (int i = 0; i < 200; ++i) {
        auto v = original;
        eq.Process(v.data(), static_cast<uint32_t>(v.size() * sizeof(float)), Info(SampleFormat::Float32, 2));
        for (float x : v)
            finite = finite && std::isfinite(x);
    }
    done = true;
    gui.join();
    EXPECT_TRUE(finite);
}
