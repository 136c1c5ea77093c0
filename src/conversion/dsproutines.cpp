#include "conversion/dsproutines.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// Sample access per format: the value a routine works on, and the two ways
// back (rounded or truncated, clamped for integer data).
struct Unsigned8 {
    using T = uint8_t;
    static constexpr double FullScale = 128;
    static float In(T s) { return static_cast<float>(static_cast<int>(s) - 128); }
    static T Clamped(double v) { return static_cast<T>(static_cast<int>(std::clamp(v, -128.0, 127.0)) + 128); }
    static T Round(double v) { return Clamped(std::nearbyint(v)); }
    static T Trunc(double v) { return Clamped(std::trunc(v)); }
    static double Peak(T s) { return std::abs(static_cast<int>(s) - 128); }
};

struct Signed16 {
    using T = int16_t;
    static constexpr double FullScale = 32768;
    static float In(T s) { return static_cast<float>(s); }
    static T Clamped(double v) { return static_cast<T>(std::clamp(v, -32768.0, 32767.0)); }
    static T Round(double v) { return Clamped(std::nearbyint(v)); }
    static T Trunc(double v) { return Clamped(std::trunc(v)); }
    static double Peak(T s) { return std::abs(static_cast<int>(s)); }
};

struct Float32 {
    using T = float;
    static constexpr double FullScale = 32768;
    static float In(T s) { return s; }
    static T Round(double v) { return static_cast<float>(v); }
    static T Trunc(double v) { return static_cast<float>(v); }
    // Float peaks are measured on the 16-bit scale.
    static double Peak(T s) { return std::fabs(static_cast<double>(s)) * 32767; }
};

// One state-variable step of a section.
void Step(FilterSection& svf, float x, double f) {
    svf.low = static_cast<float>(svf.low + f * svf.band);
    svf.high = static_cast<float>(static_cast<double>(x) - svf.low - svf.band);
    svf.band = static_cast<float>(svf.band + f * svf.high);
}

double Coefficient(double fc, int rate) { return std::sin(M_PI * fc / rate); }

// Every channel runs through its own section, which carries on where the
// previous block left it.
template <typename F>
void StateVariable(typename F::T* s, int64_t frames, int chans, double f, bool highPass, DspState& state) {
    for (int c = 0; c < chans; ++c) {
        FilterSection& svf = state.Channel(c)[0];
        for (int64_t k = 0; k < frames; ++k) {
            auto& v = s[k * chans + c];
            Step(svf, F::In(v), f);
            v = F::Round(highPass ? svf.high : svf.low);
        }
    }
}

double BandEdge(int32_t hz, int rate) {
    double edge = std::max(static_cast<double>(hz), 1.0);
    if (edge > rate / 2) edge = rate / 2.0;
    return edge;
}

// A low-pass at the upper edge followed by a high-pass at the lower edge.
template <typename F>
void BandPass(typename F::T* s, int64_t frames, int chans, int rate, const EffectParameters& p, DspState& state) {
    const double fa = Coefficient(BandEdge(p.HighCut.load(std::memory_order_relaxed), rate), rate);
    const double fb = Coefficient(BandEdge(p.LowCut.load(std::memory_order_relaxed), rate), rate);
    for (int c = 0; c < chans; ++c) {
        FilterSection* sections = state.Channel(c);
        FilterSection &a = sections[0], &b = sections[1];
        for (int64_t k = 0; k < frames; ++k) {
            auto& v = s[k * chans + c];
            Step(a, F::In(v), fa);
            Step(b, a.low, fb);
            v = F::Round(b.high);
        }
    }
}

template <typename F>
void Gain(typename F::T* s, int64_t samples, float factor) {
    for (int64_t i = 0; i < samples; ++i) {
        const float product = F::In(s[i]) * factor;
        s[i] = F::Round(product);
    }
}

int32_t SaturatedInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

template <typename F>
void Normalise(typename F::T* s, int64_t frames, int chans, int rate, EffectParameters& p) {
    constexpr int bps = sizeof(typename F::T);
    const int64_t samples = frames * chans;
    const int64_t bytes = samples * bps;
    const auto holdBytes = SaturatedInt32(std::llround(static_cast<double>(chans) * rate * bps * 10 / 1000));
    p.NormHoldBytes.store(holdBytes, std::memory_order_relaxed);

    double peak = 0;
    for (int64_t i = 0; i < samples; ++i) peak = std::max(peak, F::Peak(s[i]));
    peak = std::nearbyint(peak);
    const float maxGain = p.NormMaxGain.load(std::memory_order_relaxed);
    // A silent chunk would divide by zero: it asks for the largest gain.
    double target = peak > 0 ? F::FullScale / peak * p.NormLevel.load(std::memory_order_relaxed) : maxGain;
    if (target > maxGain) target = maxGain;

    const float prev = p.NormGain.load(std::memory_order_relaxed);
    float gain = prev;
    int32_t hold = p.NormHoldCount.load(std::memory_order_relaxed);
    if (target < gain) {
        hold = 0;
        gain = static_cast<float>(target);
    } else if (hold <= holdBytes) {
        hold = SaturatedInt32(static_cast<int64_t>(hold) + bytes);
    } else {
        const double rise = p.NormRise.load(std::memory_order_relaxed) / 1000.0;
        gain = static_cast<float>(gain + static_cast<double>(bytes) * rise / rate / chans / bps);
        if (gain > maxGain) gain = maxGain;
    }
    p.NormHoldCount.store(hold, std::memory_order_relaxed);
    p.NormGain.store(gain, std::memory_order_relaxed);

    // A linear ramp from the old gain to the new one over the chunk.
    const float step = (prev - gain) / static_cast<float>(frames);
    for (int64_t k = 0; k < frames; ++k) {
        const float g = prev - step * static_cast<float>(k);
        for (int c = 0; c < chans; ++c) {
            auto& v = s[k * chans + c];
            v = F::Trunc(static_cast<double>(F::In(v)) * g);
        }
    }
}

template <typename F>
void Run(DspKind kind, void* buffer, uint32_t bytes, const EffectFormat& format, EffectParameters& p, DspState& state) {
    using T = typename F::T;
    const int chans = format.EffectChans;
    const bool filter = kind == DspKind::HighPass || kind == DspKind::LowPass || kind == DspKind::BandPass;
    if (filter && !state.Channel(chans - 1)) return;
    const int rate = format.EffectRate;
    const int bits = static_cast<int>(sizeof(T)) * 8;
    const int64_t frames = bytes / (static_cast<int64_t>(sizeof(T)) * chans);
    T* data = static_cast<T*>(buffer);
    for (int64_t done = 0; done < frames; done += DspChunkFrames) {
        const int64_t n = std::min(DspChunkFrames, frames - done);
        T* chunk = data + done * chans;
        switch (kind) {
        case DspKind::HighPass:
            StateVariable<F>(chunk, n, chans,
                             Coefficient(SliderCutoff(p.HighCut.load(std::memory_order_relaxed), rate, bits), rate),
                             true, state);
            break;
        case DspKind::LowPass:
            StateVariable<F>(chunk, n, chans,
                             Coefficient(SliderCutoff(p.LowCut.load(std::memory_order_relaxed), rate, bits), rate),
                             false, state);
            break;
        case DspKind::BandPass: BandPass<F>(chunk, n, chans, rate, p, state); break;
        case DspKind::Gain: Gain<F>(chunk, n * chans, p.GainFactor.load(std::memory_order_relaxed)); break;
        case DspKind::Normaliser: Normalise<F>(chunk, n, chans, rate, p); break;
        }
    }
}

} // namespace

int64_t SliderCutoff(int32_t position, int rate, int bits) {
    const int64_t nyquist = rate / 2;
    const int64_t fc = nyquist * position / 10000;
    return std::clamp<int64_t>(fc, bits == 32 ? 0 : 1, std::max<int64_t>(nyquist, 1));
}

void RunDsp(DspKind kind, void* buffer, uint32_t bytes, const EffectFormat& format, EffectParameters& params,
            DspState& state) {
    if (!buffer || format.EffectChans <= 0 || format.EffectRate <= 0) return;
    switch (format.EffectBits) {
    case 8: Run<Unsigned8>(kind, buffer, bytes, format, params, state); break;
    case 16: Run<Signed16>(kind, buffer, bytes, format, params, state); break;
    case 32: Run<Float32>(kind, buffer, bytes, format, params, state); break;
    default: break;
    }
}

} // namespace kelvora
