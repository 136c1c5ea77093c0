#include "conversion/dither.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

namespace {

// The error filter of Lipshitz, Vanderkooy and Wannamaker's "minimally
// audible noise shaping" (five taps, for 44.1 kHz): the noise falls by
// about 16 dB at low frequencies and rises towards the top of the band.
constexpr std::array<double, 5> kShaping{2.033, -2.165, 1.959, -1.590, 0.6149};

// Errors fed back are bounded: a clipped sample's error would otherwise
// ring through the filter.
constexpr double kErrorLimit = 4.0;

} // namespace

bool DitherNeeded(const DitherCase& c) {
    if (!c.integerEncoder || c.outBits <= 0 || c.outBits > 24) return false;
    if (c.formatChanged || c.processed) return true;
    return c.sourceBits <= 0 || c.sourceBits > c.outBits;
}

Ditherer::Ditherer(DitherKind kind, int bits, int channels, uint64_t seed)
    : kind_(kind), scale_(std::ldexp(1.0, bits - 1)), low_(-scale_), high_(scale_ - 1),
      channels_(std::max(channels, 1)), rng_(seed ? seed : 1), errors_(static_cast<size_t>(channels_)) {
    for (auto& e : errors_) e.fill(0.0);
}

double Ditherer::Tpdf() {
    // xorshift64*: two uniform values in [0, 1) from one step each; their
    // difference is triangular over (-1, 1) LSB.
    auto next = [this] {
        rng_ ^= rng_ >> 12;
        rng_ ^= rng_ << 25;
        rng_ ^= rng_ >> 27;
        return static_cast<double>((rng_ * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
    };
    const double a = next();
    return a - next();
}

bool Ditherer::OnGrid(const float* samples, int64_t count) const {
    for (int64_t i = 0; i < count; ++i) {
        const double v = samples[i] * scale_;
        if (v != std::nearbyint(v) || v < low_ || v > high_) return false;
    }
    return true;
}

void Ditherer::Process(float* samples, int64_t count) {
    if (kind_ == DitherKind::None) return;
    // A block the rounding leaves as it is (digital silence, or a float
    // stream that holds integers of the output's width) stays exact.
    if (OnGrid(samples, count)) {
        for (auto& e : errors_) e.fill(0.0);
        return;
    }
    const bool shaped = kind_ == DitherKind::NoiseShaped;
    for (int64_t i = 0; i < count; ++i) {
        const double v = samples[i] * scale_;
        if (v != v) { // NaN: silence, as the encoders take it
            samples[i] = 0.0f;
            continue;
        }
        auto& e = errors_[static_cast<size_t>(i % channels_)];
        double wanted = v;
        if (shaped)
            for (int k = 0; k < kTaps; ++k) wanted -= kShaping[static_cast<size_t>(k)] * e[static_cast<size_t>(k)];
        const double q = std::clamp(std::nearbyint(wanted + Tpdf()), low_, high_);
        if (shaped) {
            for (int k = kTaps - 1; k > 0; --k) e[static_cast<size_t>(k)] = e[static_cast<size_t>(k - 1)];
            e[0] = std::clamp(q - wanted, -kErrorLimit, kErrorLimit);
        }
        samples[i] = static_cast<float>(q / scale_);
    }
}

} // namespace kelvora
