#include "conversion/dsproutines.h"
#include "conversion/effectschain.h"
#include "conversion/liveeffects.h"

#include "catalogue/decoderkind.h"
#include "settings/settingslists.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

using namespace kelvora;
using testsupport::TempDir;

namespace {

// A block of interleaved samples in one of the three formats, read and
// written as plain numbers (8-bit as sample - 128).
struct Block {
    int bits = 16;
    std::vector<unsigned char> bytes;

    Block(int b, size_t samples) : bits(b), bytes(samples * (b / 8)) {}
    size_t size() const { return bytes.size() / (bits / 8); }
    double Get(size_t i) const {
        if (bits == 8) return bytes[i] - 128.0;
        if (bits == 16) {
            int16_t v;
            std::memcpy(&v, &bytes[i * 2], 2);
            return v;
        }
        float v;
        std::memcpy(&v, &bytes[i * 4], 4);
        return v;
    }
    void Set(size_t i, double v) {
        if (bits == 8) {
            bytes[i] = static_cast<unsigned char>(v + 128);
        } else if (bits == 16) {
            auto s = static_cast<int16_t>(v);
            std::memcpy(&bytes[i * 2], &s, 2);
        } else {
            auto f = static_cast<float>(v);
            std::memcpy(&bytes[i * 4], &f, 4);
        }
    }
};

double FullScale(int bits) { return bits == 8 ? 128 : bits == 16 ? 32768 : 1; }

// Sine plus noise, different on every channel, at `level` of full scale.
Block Signal(int bits, int64_t frames, int chans, double level, unsigned seed = 7) {
    Block b(bits, static_cast<size_t>(frames * chans));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-1, 1);
    const double scale = FullScale(bits) * level;
    for (int64_t k = 0; k < frames; ++k)
        for (int c = 0; c < chans; ++c) {
            double x = scale * (0.6 * std::sin(2 * M_PI * (440 + 300 * c) * k / 44100.0) + 0.4 * noise(rng));
            if (bits != 32) x = std::round(std::clamp(x, -FullScale(bits), FullScale(bits) - 1));
            b.Set(static_cast<size_t>(k * chans + c), x);
        }
    return b;
}

double RoundOut(int bits, double v) {
    if (bits == 32) return static_cast<float>(v);
    return std::clamp(std::nearbyint(v), -FullScale(bits), FullScale(bits) - 1); // ties to even
}
double TruncOut(int bits, double v) {
    if (bits == 32) return static_cast<float>(v);
    return std::clamp(std::trunc(v), -FullScale(bits), FullScale(bits) - 1);
}

// The routines written out per sample, chunk by chunk, from their definitions;
// each channel's filter state runs on through the chunks.
struct Reference {
    int bits, rate, chans;
    double lowEdgeHz = 0, highEdgeHz = 0; // cut-offs the filters must use
    float factor = 1;
    double level = 0.94;
    float gain = 1;
    int32_t hold = 0;

    Block Run(DspKind kind, const Block& in) {
        Block out = in;
        const int64_t frames = static_cast<int64_t>(in.size()) / chans;
        struct Svf {
            float low = 0, band = 0, high = 0, low2 = 0, band2 = 0, high2 = 0;
        };
        std::vector<Svf> state(static_cast<size_t>(chans));
        for (int64_t start = 0; start < frames; start += 8192) {
            const int64_t n = std::min<int64_t>(8192, frames - start);
            auto at = [&](int64_t k, int c) { return static_cast<size_t>((start + k) * chans + c); };
            if (kind == DspKind::Normaliser) {
                Normalise(in, out, n, at);
                continue;
            }
            for (int c = 0; c < chans; ++c) {
                auto& [low, band, high, low2, band2, high2] = state[static_cast<size_t>(c)];
                const double f = std::sin(M_PI * (kind == DspKind::LowPass ? lowEdgeHz : highEdgeHz) / rate);
                const double f2 = std::sin(M_PI * lowEdgeHz / rate);
                for (int64_t k = 0; k < n; ++k) {
                    const float x = static_cast<float>(in.Get(at(k, c)));
                    low = low + f * band;
                    high = double(x) - low - band;
                    band = band + f * high;
                    double y;
                    if (kind == DspKind::LowPass) y = low;
                    else if (kind == DspKind::HighPass) y = high;
                    else if (kind == DspKind::Gain) y = x * factor;
                    else {
                        low2 = low2 + f2 * band2;
                        high2 = double(low) - low2 - band2;
                        band2 = band2 + f2 * high2;
                        y = high2;
                    }
                    out.Set(at(k, c), RoundOut(bits, y));
                }
            }
        }
        return out;
    }

    template <typename At>
    void Normalise(const Block& in, Block& out, int64_t n, At at) {
        const int bps = bits / 8;
        const int64_t bytes = n * chans * bps;
        const int64_t holdBytes = std::llround(chans * rate * bps / 100.0);
        double peak = 0;
        for (int64_t k = 0; k < n; ++k)
            for (int c = 0; c < chans; ++c) {
                const double x = in.Get(at(k, c));
                peak = std::max(peak, bits == 32 ? std::round(std::fabs(x) * 32767) : std::fabs(x));
            }
        double target = peak == 0 ? 100.0 : (bits == 8 ? 128 : 32768) / peak * level;
        target = std::min(target, 100.0);
        const float prev = gain;
        if (target < gain) {
            hold = 0;
            gain = static_cast<float>(target);
        } else if (hold <= holdBytes) {
            hold += static_cast<int32_t>(bytes);
        } else {
            gain = std::min(100.0f, static_cast<float>(gain + double(bytes) / rate / chans / bps));
        }
        const float step = (prev - gain) / n;
        for (int64_t k = 0; k < n; ++k)
            for (int c = 0; c < chans; ++c)
                out.Set(at(k, c), TruncOut(bits, in.Get(at(k, c)) * (prev - step * k)));
    }
};

void ExpectSame(const Block& got, const Block& want) {
    ASSERT_EQ(got.size(), want.size());
    const double tolerance = got.bits == 32 ? 1e-5 : 0;
    size_t bad = 0;
    for (size_t i = 0; i < got.size() && bad < 5; ++i) {
        const double g = got.Get(i), w = want.Get(i);
        if (std::fabs(g - w) > tolerance * std::max(1.0, got.bits == 32 ? std::fabs(w) : 1.0)) {
            ADD_FAILURE() << "sample " << i << ": " << g << " instead of " << w;
            ++bad;
        }
    }
}

struct RoutineCase {
    const char* name;
    DspKind kind;
    int bits;
    int chans;
    int32_t lowCut, highCut; // what the shared parameters hold
    double lowHz, highHz;    // the cut-offs the routine must arrive at
    float factor = 1;
    double level = 0.94;
};

const RoutineCase kRoutineCases[] = {
    {"low-pass at half the Nyquist frequency", DspKind::LowPass, 16, 2, 5000, 0, 11025, 0},
    {"low-pass at 0 on float data is silent", DspKind::LowPass, 32, 2, 0, 0, 0, 0},
    {"low-pass at 0 on 16-bit data is 1 Hz", DspKind::LowPass, 16, 2, 0, 0, 1, 0},
    {"low-pass at 0 on 8-bit data is 1 Hz", DspKind::LowPass, 8, 1, 0, 0, 1, 0},
    {"high-pass, integer division of the cut-off", DspKind::HighPass, 8, 2, 0, 2500, 0, 5512},
    {"high-pass at the Nyquist frequency", DspKind::HighPass, 32, 2, 0, 10000, 0, 22050},
    {"high-pass, 16-bit", DspKind::HighPass, 16, 3, 0, 300, 0, 661},
    {"band-pass 2000..8000 Hz", DspKind::BandPass, 16, 2, 2000, 8000, 2000, 8000},
    {"band-pass edges clamped", DspKind::BandPass, 32, 2, 0, 30000, 1, 22050},
    {"band-pass, 8-bit", DspKind::BandPass, 8, 2, 300, 3000, 300, 3000},
    {"gain x3.98 clamps 16-bit", DspKind::Gain, 16, 2, 0, 0, 0, 0, 3.98107f},
    {"gain x3.98 clamps 8-bit", DspKind::Gain, 8, 2, 0, 0, 0, 0, 3.98107f},
    {"gain on float data", DspKind::Gain, 32, 2, 0, 0, 0, 0, 0.5f},
    {"normaliser, 16-bit", DspKind::Normaliser, 16, 2, 0, 0, 0, 0, 1, 0.94},
    {"normaliser, 8-bit", DspKind::Normaliser, 8, 1, 0, 0, 0, 0, 1, 0.8},
    {"normaliser, float", DspKind::Normaliser, 32, 2, 0, 0, 0, 0, 1, 0.94},
};

} // namespace

// Every routine against its per-sample definition, on blocks one frame
// short of, exactly at and one frame past a chunk; and the same stream
// handed over in blocks of other sizes, each stage with its own state, gives
// the one-block result (the normaliser measures per chunk, so its blocks end
// on chunk edges).
TEST(DspRoutines, MatchTheirDefinitionsAcrossChunkAndBlockEdges) {
    for (const auto& c : kRoutineCases) {
        for (int64_t frames : {8191, 8192, 8193, 3 * 8192 + 5}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(frames) + " frames");
            EffectParameters p;
            p.LowCut = c.lowCut;
            p.HighCut = c.highCut;
            p.GainFactor = c.factor;
            p.NormLevel = c.level;
            // A quiet signal the normaliser raises, a loud one the gain clamps.
            const double level = c.kind == DspKind::Normaliser ? 0.3 : c.kind == DspKind::Gain ? 0.6 : 0.5;
            Block block = Signal(c.bits, frames, c.chans, level);
            Reference ref{c.bits, 44100, c.chans, c.lowHz, c.highHz, c.factor, c.level};
            const Block want = ref.Run(c.kind, block);
            Block split = block;
            const EffectFormat format{c.bits, 44100, c.chans};
            DspState state(c.chans);
            RunDsp(c.kind, block.bytes.data(), static_cast<uint32_t>(block.bytes.size()), format, p, state);
            ExpectSame(block, want);

            EffectParameters q;
            q.LowCut = c.lowCut;
            q.HighCut = c.highCut;
            q.GainFactor = c.factor;
            q.NormLevel = c.level;
            DspState stage(c.chans);
            const size_t frameBytes = static_cast<size_t>(c.bits / 8 * c.chans);
            const std::vector<int64_t> sizes = c.kind == DspKind::Normaliser ? std::vector<int64_t>{8192}
                                                                             : std::vector<int64_t>{1, 17, 4410, 8191, 300};
            for (size_t at = 0, n = 0; at < split.bytes.size(); ++n) {
                const size_t bytes = std::min(split.bytes.size() - at, size_t(sizes[n % sizes.size()]) * frameBytes);
                RunDsp(c.kind, split.bytes.data() + at, static_cast<uint32_t>(bytes), format, q, stage);
                at += bytes;
            }
            EXPECT_TRUE(split.bytes == block.bytes);
            if (c.kind == DspKind::Normaliser) {
                EXPECT_FLOAT_EQ(p.NormGain, ref.gain);
                EXPECT_EQ(p.NormHoldCount, ref.hold);
            }
        }
    }
}

TEST(DspRoutines, LowPassAtZeroSilencesFloatAndGainClamps) {
    EffectParameters p;
    Block f = Signal(32, 1000, 2, 0.5);
    DspState state(2);
    RunDsp(DspKind::LowPass, f.bytes.data(), f.bytes.size(), {32, 44100, 2}, p, state);
    for (size_t i = 0; i < f.size(); ++i) ASSERT_EQ(f.Get(i), 0.0) << i;

    Settings s;
    s.bargain = -12;
    SetEffectParameters(DspKind::Gain, s, p);
    EXPECT_NEAR(p.GainFactor, 3.981, 0.001);
    Block b(16, 4);
    for (auto [i, v] : {std::pair{0, 1000.0}, {1, 10000.0}, {2, -10000.0}, {3, -1.0}}) b.Set(i, v);
    RunDsp(DspKind::Gain, b.bytes.data(), b.bytes.size(), {16, 44100, 2}, p, state);
    EXPECT_EQ(b.Get(0), 3981);
    EXPECT_EQ(b.Get(1), 32767);
    EXPECT_EQ(b.Get(2), -32768);
    EXPECT_EQ(b.Get(3), -4);
}

TEST(DspRoutines, NormaliserFallsAtOnceHoldsThenRises) {
    EffectParameters p;
    Settings s;
    s.spinnorm = 94;
    SetEffectParameters(DspKind::Normaliser, s, p);
    EXPECT_EQ(p.NormGain, 1.0f);
    const EffectFormat format{32, 44100, 2};
    DspState state(2);
    auto chunk = [&](float peak) {
        Block b(32, 2000); // 1000 stereo frames, 8000 bytes
        for (size_t i = 0; i < b.size(); ++i) b.Set(i, peak * std::sin(i * 0.01));
        b.Set(7, peak);
        RunDsp(DspKind::Normaliser, b.bytes.data(), b.bytes.size(), format, p, state);
        return b;
    };
    // Peak 0.5 is 16384 on the 16-bit scale: target 32768 / 16384 x 0.94.
    p.NormGain = 5.0f;
    Block first = chunk(0.5f);
    EXPECT_FLOAT_EQ(p.NormGain, 1.88f);
    EXPECT_EQ(p.NormHoldCount, 0);
    EXPECT_FLOAT_EQ(first.Get(0), 0.0f);
    EXPECT_FLOAT_EQ(first.Get(7), 0.5f * (5.0f - (5.0f - 1.88f) / 1000 * 3)); // ramp from 5 down to 1.88

    // 10 ms of stereo float is 3528 bytes: one chunk of hold, then 1.0 a second.
    chunk(0.5f);
    EXPECT_EQ(p.NormHoldBytes, 3528);
    EXPECT_EQ(p.NormHoldCount, 8000);
    EXPECT_FLOAT_EQ(p.NormGain, 1.88f);
    chunk(0.5f);
    EXPECT_FLOAT_EQ(p.NormGain, 1.88f + 1000 / 44100.0f);

    // A louder chunk pulls the gain down at once.
    chunk(1.0f);
    EXPECT_FLOAT_EQ(p.NormGain, static_cast<float>(32768.0 / 32767 * 0.94));
    EXPECT_EQ(p.NormHoldCount, 0);

    // Silence asks for the largest gain, even at level 0, and stays silent.
    p.NormLevel = 0.0;
    for (int i = 0; i < 3; ++i) {
        Block quiet = chunk(0.0f);
        for (size_t k = 0; k < quiet.size(); ++k) ASSERT_EQ(quiet.Get(k), 0.0);
    }
    EXPECT_TRUE(std::isfinite(p.NormGain.load()));
    EXPECT_GT(p.NormGain, 0.94f);
}

namespace {

std::filesystem::path Sine(const TempDir& dir, const std::string& name, double hz, double seconds, int chans,
                           double vol) {
    auto file = dir / name;
    testsupport::RunOk({"sox", "-n", "-R", "-r", "44100", "-c", std::to_string(chans), "-b", "16", file.string(),
                        "synth", std::to_string(seconds), "sine", std::to_string(hz), "vol", std::to_string(vol)});
    return file;
}

template <typename T>
std::vector<T> ReadAll(Channel& channel) {
    std::vector<T> all;
    std::vector<T> block(4800);
    int64_t got;
    while ((got = channel.GetData(block.data(), block.size() * sizeof(T))) > 0)
        all.insert(all.end(), block.begin(), block.begin() + got / sizeof(T));
    return all;
}

double Rms(const std::vector<float>& v, size_t from) {
    double sum = 0;
    for (size_t i = from; i < v.size(); ++i) sum += double(v[i]) * v[i];
    return std::sqrt(sum / double(v.size() - from));
}

} // namespace

// Each band on its own, a sine at its centre through the conversion chain
// on a decoded WAV file: the level changes by minus the slider position / 5
// dB (the slider's top end, its minimum, boosts).
TEST(EffectsChain, EqualiserGainAtEachBandCentre) {
    TempDir dir;
    const int positions[EqBandCount] = {90, -60, 45, -90, 30, -45, 60, -30, 75, -75};
    for (int band = 0; band < EqBandCount; ++band) {
        SCOPED_TRACE("band " + std::to_string(band));
        auto file = Sine(dir, "b" + std::to_string(band) + ".wav", EqBandCentres[band], 0.4, 1, 0.25);
        Settings s;
        s.cnorm = false;
        s.ceq = true;
        s.EqBand(band) = positions[band];
        auto plain = OpenChannel(kinds::Core, file, ChannelPurpose::Decode);
        auto shaped = OpenChannel(kinds::Core, file, ChannelPurpose::Decode);
        ASSERT_TRUE(plain && shaped);
        EffectParameters p;
        AttachEffects(*shaped, EffectFormatOf(shaped->GetInfo()), s, p);
        const auto in = ReadAll<float>(*plain);
        const auto out = ReadAll<float>(*shaped);
        ASSERT_EQ(in.size(), out.size());
        const double db = 20 * std::log10(Rms(out, in.size() / 2) / Rms(in, in.size() / 2));
        EXPECT_NEAR(db, -positions[band] / 5.0, 0.5);
        EXPECT_EQ(p.EqParams().band, 9);
    }
}

// Filters, equaliser, gain and normaliser in that order, as the switches say.
TEST(EffectsChain, ConversionChainRunsTheSwitchedOnEffectsInOrder) {
    TempDir dir;
    auto file = dir / "in.wav";
    testsupport::MakeSignal(file, 0.5, 44100, 2);
    Settings s;
    s.clowpass = true;
    s.barlowcut = 3000;
    s.cbandpass = true; // its edges overwrite the low-pass slider value
    s.barbandlowcut = 200;
    s.barbandhighcut = 6000;
    s.ceq = true;
    s.eq3 = 40;
    s.bargain = -6;
    s.cnorm = true;
    s.spinnorm = 70;
    auto plain = OpenChannel(kinds::Core, file, ChannelPurpose::Decode);
    auto shaped = OpenChannel(kinds::Core, file, ChannelPurpose::Decode);
    ASSERT_TRUE(plain && shaped);
    EffectParameters chained;
    const EffectFormat format{32, 44100, 2};
    AttachEffects(*shaped, format, s, chained);
    EXPECT_EQ(chained.LowCut, 200);
    EXPECT_EQ(chained.HighCut, 6000);
    const auto out = ReadAll<float>(*shaped);

    // The same effects applied one by one to the plain decode, block by block.
    EffectParameters p;
    p.LowCut = 200;
    p.HighCut = 6000;
    p.GainFactor = static_cast<float>(std::pow(10.0, 0.3));
    p.NormLevel = 0.7;
    auto eq = MakeEqualiser(s, p);
    std::vector<float> want, block(4800);
    int64_t got;
    DspState lowPass(2), bandPass(2), gain(2), normaliser(2);
    while ((got = plain->GetData(block.data(), block.size() * 4)) > 0) {
        const auto bytes = static_cast<uint32_t>(got);
        RunDsp(DspKind::LowPass, block.data(), bytes, format, p, lowPass);
        RunDsp(DspKind::BandPass, block.data(), bytes, format, p, bandPass);
        eq->Process(block.data(), bytes, plain->GetInfo());
        RunDsp(DspKind::Gain, block.data(), bytes, format, p, gain);
        RunDsp(DspKind::Normaliser, block.data(), bytes, format, p, normaliser);
        want.insert(want.end(), block.begin(), block.begin() + got / 4);
    }
    EXPECT_EQ(out, want);

    // Nothing switched on and the gain slider at 0: the stream is untouched.
    Settings off;
    off.cnorm = false;
    auto untouched = OpenChannel(kinds::Core, file, ChannelPurpose::Decode);
    auto reference = OpenChannel(kinds::Core, file, ChannelPurpose::Decode);
    AttachEffects(*untouched, format, off, chained);
    EXPECT_EQ(ReadAll<float>(*untouched), ReadAll<float>(*reference));
}

// The player's channel: effects put, replaced and removed while it plays,
// in the channel's own 16-bit format.
TEST(LiveEffects, ReplacesAndRemovesEffectsOnThePlayingChannel) {
    TempDir dir;
    auto file = Sine(dir, "play.wav", 1000, 1.0, 2, 0.3);
    auto reference = OpenChannel(kinds::Core, file, ChannelPurpose::Playback);
    const auto plain = ReadAll<int16_t>(*reference);
    auto channel = OpenChannel(kinds::Core, file, ChannelPurpose::Playback);
    ASSERT_TRUE(channel);
    ASSERT_EQ(channel->GetInfo().format, SampleFormat::Int16);

    EffectParameters p;
    LiveEffects live(p);
    Settings s;
    s.cnorm = false;
    s.ceq = true;
    s.bargain = -6;
    s.clowpass = true;
    // Nothing plays yet: nothing happens.
    live.ApplyLowPassLive(s);
    EXPECT_TRUE(live.ApplyNormaliserLive(s).ok);
    EXPECT_EQ(live.DspHandle(DspKind::LowPass), 0);
    s.clowpass = false;

    EXPECT_TRUE(live.OnFileStart(*channel, s).ok);
    EXPECT_NE(live.EqHandle(), 0);
    EXPECT_NE(live.DspHandle(DspKind::Gain), 0);
    EXPECT_EQ(live.DspHandle(DspKind::LowPass), 0);
    EXPECT_EQ(live.DspHandle(DspKind::Normaliser), 0);

    // The gain moved twice more: still one gain stage, with the last factor.
    live.ApplyGainLive(s);
    s.bargain = 6;
    live.ApplyGainLive(s);
    std::vector<int16_t> block(4410);
    size_t offset = 0;
    auto next = [&] {
        const int64_t got = channel->GetData(block.data(), block.size() * 2);
        EXPECT_EQ(got, int64_t(block.size() * 2));
        std::vector<int16_t> expected(plain.begin() + offset, plain.begin() + offset + block.size());
        offset += block.size();
        return expected;
    };
    auto source = next();
    const double factor = std::pow(10.0, -0.3);
    for (size_t i = 0; i < block.size(); ++i)
        ASSERT_NEAR(block[i], source[i] * factor, 1.5) << i; // the flat equaliser adds at most rounding

    // Unticking the equaliser removes it; with it off the gain slider changes nothing.
    s.ceq = false;
    live.ApplyEqualiserLive(s);
    EXPECT_EQ(live.EqHandle(), 0);
    const int gainHandle = live.DspHandle(DspKind::Gain);
    s.bargain = -12;
    live.ApplyGainLive(s);
    EXPECT_EQ(live.DspHandle(DspKind::Gain), gainHandle);
    source = next();
    for (size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block[i], std::lrint(source[i] * p.GainFactor.load())) << i;

    // A band of the equaliser follows its slider.
    s.ceq = true;
    live.ApplyEqualiserLive(s);
    live.SetEqBandLive(4, 6.0f);
    auto* eq = dynamic_cast<PeakEq*>(channel->GetFX(live.EqHandle()));
    ASSERT_NE(eq, nullptr);
    PeakEqParams band;
    band.band = 4;
    ASSERT_TRUE(eq->GetParameters(band));
    EXPECT_EQ(band.gain, 6.0f);
    EXPECT_EQ(band.centre, 1000.0f);

    // Filter switches and the normaliser's level.
    s.chighpass = true;
    EXPECT_TRUE(live.ToggleFilterLive(DspKind::HighPass, s).ok);
    EXPECT_NE(live.DspHandle(DspKind::HighPass), 0);
    s.chighpass = false;
    EXPECT_TRUE(live.ToggleFilterLive(DspKind::HighPass, s).ok);
    EXPECT_EQ(live.DspHandle(DspKind::HighPass), 0);
    live.SetNormLevelLive(50);
    EXPECT_DOUBLE_EQ(p.NormLevel, 0.94);
    s.cnorm = true;
    EXPECT_TRUE(live.ToggleFilterLive(DspKind::Normaliser, s).ok);
    live.SetNormLevelLive(50);
    EXPECT_DOUBLE_EQ(p.NormLevel, 0.5);

    // Stopped: the handles are forgotten and nothing reaches the old channel.
    live.OnStop();
    live.ApplyBandPassLive(s);
    live.SetNormLevelLive(80);
    EXPECT_DOUBLE_EQ(p.NormLevel, 0.5);
    EXPECT_EQ(live.Playing(), nullptr);
}

// The player's channel read in the device's blocks, of any size, and the
// sliders moved to where they are meanwhile: the filters and the normaliser
// run on as over one block (the normaliser measures per chunk, so its
// blocks end on chunk edges). A new file starts every stage from rest.
TEST(LiveEffects, StateCarriesOverThePlayersBlocksUntilTheNextFile) {
    TempDir dir;
    auto file = dir / "play.wav";
    testsupport::MakeSignal(file, 3.0, 44100, 2);
    Settings s;
    s.clowpass = s.chighpass = s.cbandpass = true;
    s.barlowcut = 2000;
    s.barhighcut = 100;
    s.barbandlowcut = 300;
    s.barbandhighcut = 6000;
    struct Case {
        const char* name;
        bool normaliser;
        std::vector<uint32_t> blockFrames;
    };
    for (const Case& c : {Case{"filters", false, {1, 441, 1000, 4096, 8193, 17}},
                          Case{"filters and normaliser", true, {8192, 2 * 8192}}}) {
        SCOPED_TRACE(c.name);
        s.cnorm = c.normaliser;
        auto whole = OpenChannel(kinds::Core, file, ChannelPurpose::Playback);
        auto played = OpenChannel(kinds::Core, file, ChannelPurpose::Playback);
        ASSERT_TRUE(whole && played);
        const uint32_t frameBytes = 4;
        const auto length = static_cast<uint32_t>(whole->GetLength());
        std::vector<int16_t> one(length / 2 + 1);
        EffectParameters wp;
        LiveEffects wholeLive(wp);
        ASSERT_TRUE(wholeLive.OnFileStart(*whole, s).ok);
        ASSERT_EQ(whole->GetData(one.data(), length), int64_t(length));
        one.resize(length / 2);

        EffectParameters pp;
        LiveEffects live(pp);
        auto play = [&] {
            EXPECT_TRUE(live.OnFileStart(*played, s).ok);
            std::vector<int16_t> heard, block;
            for (size_t n = 0;; ++n) {
                block.resize(c.blockFrames[n % c.blockFrames.size()] * frameBytes / 2);
                const int64_t got = played->GetData(block.data(), static_cast<uint32_t>(block.size() * 2));
                if (got <= 0) break;
                heard.insert(heard.end(), block.begin(), block.begin() + got / 2);
                if (n == 5) { // the sliders touched, the switches turned on again
                    // In the order a file start puts them: the filters share their cut-offs.
                    live.ApplyBandPassLive(s);
                    live.ApplyHighPassLive(s);
                    live.ApplyLowPassLive(s);
                    EXPECT_TRUE(live.ApplyNormaliserLive(s).ok);
                    live.SetNormLevelLive(s.spinnorm);
                }
            }
            return heard;
        };
        const auto heard = play();
        ASSERT_EQ(heard.size(), one.size());
        EXPECT_EQ(std::mismatch(heard.begin(), heard.end(), one.begin()).first - heard.begin(), heard.size());
        ASSERT_TRUE(played->SetPosition(0));
        EXPECT_TRUE(play() == one); // the same file again, from rest
    }
}

// The presets do what their names say, measured on a two-tone file (60 Hz
// and 12 kHz) converted by kelvora-cli with the preset chosen in kelv.ini.
TEST(EffectsChain, EqualiserPresetsShapeATwoToneConversionAsNamed) {
    TempDir dir;
    auto source = dir / "two.wav";
    testsupport::RunOk({"sox", "-n", "-R", "-r", "44100", "-c", "1", "-b", "16", source.string(), "synth", "3", "sine",
                        "60", "synth", "3", "sine", "mix", "12000", "vol", "0.01"});
    // The amplitude of `hz` over the second second (whole cycles of both tones).
    auto level = [](const std::vector<int16_t>& v, double hz) {
        double re = 0, im = 0;
        for (int k = 44100; k < 2 * 44100; ++k) {
            re += v[k] * std::cos(2 * M_PI * hz * k / 44100);
            im += v[k] * std::sin(2 * M_PI * hz * k / 44100);
        }
        return 20 * std::log10(std::hypot(re, im));
    };
    auto bassOverTreble = [&](const std::vector<int16_t>& v) { return level(v, 60) - level(v, 12000); };
    const auto in = testsupport::DecodeS16(source);
    ASSERT_EQ(in.size(), 3u * 44100);
    ASSERT_NEAR(bassOverTreble(in), 0, 0.5);
    struct Case {
        const char* preset;
        double atLeast, atMost; // 60 Hz against 12 kHz, dB, against the source
    };
    for (const Case& c : {Case{"Full Bass", 6, 60}, Case{"Full Treble", -80, -6}, Case{"(Default)", -0.5, 0.5}}) {
        SCOPED_TRACE(c.preset);
        const auto index = std::find(items::equpresets.begin(), items::equpresets.end(), c.preset);
        ASSERT_NE(index, items::equpresets.end());
        auto ini = dir / "eq.ini";
        testsupport::WriteFile(ini, "[dsp]\nnormalize=0\n[equ]\nenbale=1\nequpreset=" +
                                        std::to_string(index - items::equpresets.begin()) + "\n");
        testsupport::RunOk({(testsupport::BuildDir() / "kelvora-cli").string(), "convert", "--to", "wav", "--out",
                            (dir / "out").string(), "--settings", ini.string(), source.string()});
        const auto out = testsupport::DecodeS16(dir / "out" / "two.wav");
        ASSERT_EQ(out.size(), in.size());
        const double shaped = bassOverTreble(out) - bassOverTreble(in);
        EXPECT_GE(shaped, c.atLeast);
        EXPECT_LE(shaped, c.atMost);
        // Nothing clips: the boosted tone stays below full scale.
        EXPECT_LT(*std::max_element(out.begin(), out.end()), 32767);
    }
}

// kelvora-cli convert with the normaliser on brings a quiet file up to the
// level; with it off the file keeps its level.
TEST(EffectsChain, CliConversionNormalisesAQuietFile) {
    TempDir dir;
    auto source = Sine(dir, "quiet.wav", 440, 1.5, 2, 0.5);
    const auto in = testsupport::DecodeS16(source);
    const int inPeak = *std::max_element(in.begin(), in.end());
    ASSERT_NEAR(inPeak, 16384, 200);
    auto peak = [](const std::vector<int16_t>& v, size_t from, size_t to) {
        int m = 0;
        for (size_t i = from; i < to; ++i) m = std::max(m, std::abs(int(v[i])));
        return m;
    };
    for (bool normalise : {true, false}) {
        SCOPED_TRACE(normalise ? "normaliser on" : "normaliser off");
        auto ini = dir / (normalise ? "on.ini" : "off.ini");
        testsupport::WriteFile(ini, std::string("[dsp]\nnormalize=") + (normalise ? "1" : "0") + "\nnormvalue=94\n");
        auto out = dir / (normalise ? "on" : "off");
        testsupport::RunOk({(testsupport::BuildDir() / "kelvora-cli").string(), "convert", "--to", "wav", "--out",
                            out.string(), "--settings", ini.string(), source.string()});
        const auto result = testsupport::DecodeS16(out / "quiet.wav");
        ASSERT_EQ(result.size(), in.size());
        const size_t tail = result.size() - 44100 / 2; // the last quarter second, stereo
        EXPECT_NEAR(peak(result, 0, 882), inPeak, 400); // the first 10 ms are held
        if (normalise) {
            // The gain settles on the target, overshooting by at most one block's rise.
            EXPECT_GT(peak(result, tail, result.size()), 0.93 * 32768);
            EXPECT_LT(peak(result, tail, result.size()), 0.98 * 32768);
        } else {
            EXPECT_EQ(peak(result, tail, result.size()), peak(in, tail, in.size()));
        }
    }
}
