#include "audio_backend/mixer.h"
#include "audio_backend/openers.h"
#include "support/testsupport.h"
#include "syntheticdecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace kelvora;
using synth::SyntheticDecoder;

namespace {

constexpr uint32_t kFloatDecode = flags::StreamDecode | flags::SampleFloat;
constexpr uint32_t kMixer16 = flags::StreamDecode | flags::MixerEnd;
constexpr uint32_t kMixerFloat = kMixer16 | flags::SampleFloat;
constexpr uint32_t kMixer8 = kMixer16 | flags::Sample8Bits;
constexpr uint32_t kAddFlags = flags::MixerDownmix | flags::StreamAutoFree;

std::unique_ptr<Channel> Source(int rate, int chans, int64_t frames, SyntheticDecoder::Signal signal = {}) {
    return std::make_unique<Channel>(std::make_unique<SyntheticDecoder>(rate, chans, frames, std::move(signal)),
                                     kFloatDecode);
}

SyntheticDecoder::Signal Sine(double hz, int rate, float amplitude) {
    return [=](int64_t f, int) { return amplitude * static_cast<float>(std::sin(2 * M_PI * hz * f / rate)); };
}

// Everything the mixer delivers, as raw bytes, read in 19200-byte blocks.
std::vector<uint8_t> Drain(Channel& ch) {
    std::vector<uint8_t> all, buf(19200);
    int64_t n;
    while ((n = ch.GetData(buf.data(), static_cast<uint32_t>(buf.size()))) > 0)
        all.insert(all.end(), buf.begin(), buf.begin() + n);
    EXPECT_EQ(n, 0);
    return all;
}

template <typename T>
std::vector<T> As(const std::vector<uint8_t>& bytes) {
    std::vector<T> v(bytes.size() / sizeof(T));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(T));
    return v;
}

} // namespace

TEST(Mixer, ResampledLengthFollowsTheRateRatio) {
    struct Case {
        int in, out, chans;
        int64_t frames;
    };
    const Case cases[] = {
        {44100, 48000, 2, 44100 * 13 / 10 + 7}, {48000, 44100, 2, 48000 * 13 / 10 + 3},
        {22050, 44100, 1, 22050}, {44100, 8000, 1, 44100 * 2 + 1}, {8000, 96000, 2, 1234},
        {44100, 48000, 2, 17}, // shorter than the filter
    };
    for (const auto& c : cases) {
        auto mixer = MixerChannel::Create(c.out, c.chans, kMixerFloat);
        ASSERT_TRUE(mixer->AddChannel(Source(c.in, c.chans, c.frames, Sine(440, c.in, 0.5f)), kAddFlags));
        const auto out = As<float>(Drain(*mixer));
        const double expected = std::round(static_cast<double>(c.frames) * c.out / c.in);
        EXPECT_NEAR(static_cast<double>(out.size() / c.chans), expected, 1.0) << c.in << " -> " << c.out;
        EXPECT_EQ(mixer->IsActive(), ActiveState::Stopped);
    }
}

TEST(Mixer, SineKeepsItsFrequencyAndAmplitudeThroughResampling) {
    for (auto [in, out] : {std::pair{44100, 48000}, std::pair{48000, 44100}}) {
        auto mixer = MixerChannel::Create(out, 2, kMixerFloat);
        ASSERT_TRUE(mixer->AddChannel(Source(in, 2, in, Sine(1000, in, 0.5f)), kAddFlags));
        const auto y = As<float>(Drain(*mixer));
        ASSERT_GE(y.size(), static_cast<size_t>(out) * 2 - 2);
        // Fit a 1 kHz sine on the left channel over whole periods away from
        // the edges; what the fit leaves over is any error of frequency or shape.
        const int begin = out / 10;
        const int count = out * 8 / 10 / 100 * 100;
        double i = 0, q = 0;
        for (int k = begin; k < begin + count; ++k) {
            i += y[2 * k] * std::sin(2 * M_PI * 1000 * k / out);
            q += y[2 * k] * std::cos(2 * M_PI * 1000 * k / out);
        }
        const double amplitude = 2 * std::hypot(i, q) / count;
        const double phase = std::atan2(q, i);
        EXPECT_NEAR(amplitude, 0.5, 0.005) << in << " -> " << out;
        double residual = 0;
        for (int k = begin; k < begin + count; ++k) {
            const double fit = amplitude * std::sin(2 * M_PI * 1000 * k / out + phase);
            residual += (y[2 * k] - fit) * (y[2 * k] - fit);
            ASSERT_EQ(y[2 * k], y[2 * k + 1]);
        }
        EXPECT_LT(std::sqrt(residual / count), 1e-3) << in << " -> " << out;
    }
}

TEST(Mixer, EqualFormatsPassThroughBitExactInEverySampleFormat) {
    // Values that every output width represents exactly.
    auto signal = [](int64_t f, int c) { return static_cast<float>((f % 256) - 128 + c) / 128.0f; };
    for (uint32_t flagWord : {kMixerFloat, kMixer16, kMixer8}) {
        auto mixer = MixerChannel::Create(44100, 2, flagWord);
        ASSERT_TRUE(mixer->AddChannel(Source(44100, 2, 3000, signal), kAddFlags));
        const auto bytes = Drain(*mixer);
        ASSERT_EQ(bytes.size(), 3000u * mixer->FrameBytes());
        for (int64_t f = 0; f < 3000; ++f) {
            for (int c = 0; c < 2; ++c) {
                const size_t k = static_cast<size_t>(f * 2 + c);
                const float x = signal(f, c);
                if (flagWord == kMixerFloat) {
                    ASSERT_EQ(As<float>(bytes)[k], x);
                } else if (flagWord == kMixer16) {
                    ASSERT_EQ(As<int16_t>(bytes)[k], std::min(32767, static_cast<int>(x * 32768)));
                } else {
                    ASSERT_EQ(bytes[k], std::min(255, static_cast<int>(x * 128 + 128)));
                }
            }
        }
    }
}

TEST(Mixer, RemixesChannelCounts) {
    struct Case {
        int inChans, outChans;
        std::vector<float> in;  // one frame
        std::vector<float> out; // what it becomes
    };
    const float h = 0.70710678f, norm = 1 + 2 * h;
    const Case cases[] = {
        {2, 1, {0.5f, 0.25f}, {0.375f}},
        {1, 2, {0.3f}, {0.3f, 0.3f}},
        {6, 2, {0, 0, 0.6f, 0.9f, 0, 0}, {0.6f * h / norm, 0.6f * h / norm}}, // centre in both, LFE left out
        {6, 2, {0.6f, 0, 0, 0, 0, 0}, {0.6f / norm, 0}},
        {6, 1, {0.6f, 0, 0, 0, 0, 0.6f}, {0.6f * (1 + h) / norm / 2}},
    };
    for (const auto& c : cases) {
        auto mixer = MixerChannel::Create(8000, c.outChans, kMixerFloat);
        const auto in = c.in;
        ASSERT_TRUE(mixer->AddChannel(Source(8000, c.inChans, 4, [in](int64_t, int ch) { return in[ch]; }), kAddFlags));
        const auto out = As<float>(Drain(*mixer));
        ASSERT_EQ(out.size(), 4u * c.outChans);
        for (size_t k = 0; k < out.size(); ++k)
            EXPECT_NEAR(out[k], c.out[k % c.outChans], 1e-6) << c.inChans << " -> " << c.outChans << " at " << k;
    }
}

// As a join runs: the mixer's end sync adds the next source with a leading
// gap and resets the mixer, and the stream goes on within the same read.
TEST(Mixer, QueuedSourceFollowsAfterAnExactGapWithinTheSameRead) {
    const int64_t first = 1000, gap = 441, second = 500;
    auto mixer = MixerChannel::Create(44100, 2, kMixer16);
    auto ramp = [](int64_t f, int c) { return (f * 2 + c + 1) / 32768.0f; };
    ASSERT_TRUE(mixer->AddChannel(Source(44100, 2, first, ramp), kAddFlags));
    int endSyncs = 0;
    mixer->SetSync(SyncType::MixtimeEnd, 0, [&](Channel& channel) {
        if (++endSyncs > 1)
            return;
        auto& m = static_cast<MixerChannel&>(channel);
        ASSERT_EQ(m.CurrentSource(), nullptr);
        ASSERT_TRUE(m.AddChannel(Source(44100, 2, second, ramp), flags::MixerNoRampIn | flags::StreamAutoFree,
                                 gap * m.FrameBytes()));
        m.SetPosition(0);
    });
    std::vector<int16_t> buf(100000);
    const int64_t n = mixer->GetData(buf.data(), static_cast<uint32_t>(buf.size() * 2));
    ASSERT_EQ(n, (first + gap + second) * 4);
    EXPECT_EQ(endSyncs, 2);
    for (int64_t f = 0; f < first + gap + second; ++f) {
        for (int c = 0; c < 2; ++c) {
            const int16_t got = buf[f * 2 + c];
            if (f < first)
                ASSERT_EQ(got, f * 2 + c + 1) << f;
            else if (f < first + gap)
                ASSERT_EQ(got, 0) << f;
            else
                ASSERT_EQ(got, (f - first - gap) * 2 + c + 1) << f;
        }
    }
    EXPECT_EQ(mixer->GetData(buf.data(), 19200), 0);
    EXPECT_EQ(mixer->IsActive(), ActiveState::Stopped);
}

TEST(Mixer, LengthLimitCutsTheSourceExactly) {
    struct Case {
        int in;
        int64_t limit; // frames of the mixer's format
    };
    for (const Case& c : {Case{44100, 300}, Case{44100, 1}, Case{48000, 4410}, Case{22050, 7}}) {
        auto mixer = MixerChannel::Create(44100, 2, kMixerFloat);
        auto ramp = [](int64_t f, int c) { return (f * 2 + c) / 65536.0f; };
        ASSERT_TRUE(mixer->AddChannel(Source(c.in, 2, 20000, ramp), kAddFlags, 0, c.limit * mixer->FrameBytes()));
        const auto out = As<float>(Drain(*mixer));
        ASSERT_EQ(out.size(), static_cast<size_t>(c.limit * 2)) << c.in;
        if (c.in == 44100) {
            for (size_t k = 0; k < out.size(); ++k)
                ASSERT_EQ(out[k], ramp(k / 2, k % 2));
        }
    }
}

// A CUE track: the source is positioned at the track's start and its own
// sync ends it; the mixer delivers exactly the track.
TEST(Mixer, SourceRangeClosedByItsOwnSyncEndsTheMixer) {
    for (int rate : {44100, 48000}) {
        auto source = Source(rate, 2, 50000, Sine(300, rate, 0.3f));
        ASSERT_TRUE(source->SetPosition(1000 * 8));
        source->SetSync(SyncType::Pos, 31000 * 8, [](Channel& ch) { ch.End(); });
        auto mixer = MixerChannel::Create(44100, 2, kMixer16);
        ASSERT_TRUE(mixer->AddChannel(std::move(source), kAddFlags));
        const auto out = As<int16_t>(Drain(*mixer));
        const double expected = std::round(30000.0 * 44100 / rate);
        EXPECT_NEAR(static_cast<double>(out.size() / 2), expected, rate == 44100 ? 0.0 : 1.0) << rate;
    }
}

TEST(Mixer, EndedSourceStaysValidUntilTheMixerGoes) {
    auto destroyed = std::make_shared<bool>(false);
    auto decoder = std::make_unique<SyntheticDecoder>(8000, 1, 100);
    decoder->WatchDestruction(destroyed);
    auto source = std::make_unique<Channel>(std::move(decoder), kFloatDecode);
    Channel* raw = source.get();
    auto mixer = MixerChannel::Create(8000, 1, kMixer16);
    ASSERT_TRUE(mixer->AddChannel(std::move(source), kAddFlags));
    EXPECT_EQ(mixer->CurrentSource(), raw);
    Drain(*mixer);
    EXPECT_EQ(mixer->CurrentSource(), nullptr);
    ASSERT_FALSE(*destroyed);
    EXPECT_EQ(raw->GetPosition(), 100 * 4); // a progress read after the end
    mixer.reset();
    EXPECT_TRUE(*destroyed);
}

TEST(Mixer, RejectsBadArguments) {
    EXPECT_EQ(MixerChannel::Create(0, 2, kMixer16), nullptr);
    EXPECT_EQ(MixerChannel::Create(44100, 0, kMixer16), nullptr);
    auto mixer = MixerChannel::Create(44100, 2, kMixer16);
    EXPECT_FALSE(mixer->AddChannel(nullptr, kAddFlags));
    EXPECT_FALSE(mixer->AddChannel(Source(44100, 2, 10), kAddFlags, -4));
    // Without sources the mixer ends at once.
    EXPECT_EQ(Drain(*mixer).size(), 0u);
    EXPECT_EQ(mixer->IsActive(), ActiveState::Stopped);
}

// A real 16-bit file through FFmpeg's float decoding comes back bit-exact,
// read from a 16-bit channel directly and through an equal-format mixer.
TEST(Mixer, SixteenBitFileSurvivesFloatDecodingBitExact) {
    testsupport::TempDir dir;
    const auto wav = dir / "signal.wav";
    testsupport::MakeSignal(wav, 0.5, 44100, 2, 16);
    const auto reference = testsupport::DecodeS16(wav);
    ASSERT_FALSE(reference.empty());

    auto direct = StreamCreateFile(FFmpegFamily::Core, wav, flags::StreamDecode);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(As<int16_t>(Drain(*direct)), reference);

    auto source = StreamCreateFile(FFmpegFamily::Core, wav, kFloatDecode);
    ASSERT_NE(source, nullptr);
    auto mixer = MixerChannel::Create(44100, 2, kMixer16);
    ASSERT_TRUE(mixer->AddChannel(std::move(source), kAddFlags));
    EXPECT_EQ(As<int16_t>(Drain(*mixer)), reference);
}
