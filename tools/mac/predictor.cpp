#include "predictor.h"

#include <algorithm>
#include <cstring>

namespace kelvora {

namespace {

// Decoders' sign convention: -1 for positive, 1 for negative.
int32_t InverseSign(int32_t x) { return (x < 0) - (x > 0); }

int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
uint32_t Mul(int32_t a, int32_t b) { return uint32_t(a) * uint32_t(b); }

// 31/32 of x, rounded down, as the first-order filters compute it.
int32_t Scaled(int32_t x) { return int32_t(uint32_t(x) * 31u) >> 5; }

constexpr int32_t kInitialCoeffsA[4] = {360, 317, -109, 98};

} // namespace

Predictor::Predictor() { Reset(); }

void Predictor::Reset()
{
    history_.fill(0);
    pos_ = 0;
    for (int c = 0; c < 2; ++c) {
        lastA_[c] = filterA_[c] = filterB_[c] = 0;
        std::copy(std::begin(kInitialCoeffsA), std::end(kInitialCoeffsA), coeffsA_[c]);
        std::fill(std::begin(coeffsB_[c]), std::end(coeffsB_[c]), 0);
    }
}

void Predictor::Advance()
{
    if (++pos_ == kHistory) {
        std::memmove(history_.data(), history_.data() + kHistory, kWindow * sizeof(int32_t));
        pos_ = 0;
    }
}

int32_t Predictor::StereoStep(int channel, const Taps& t, int32_t value)
{
    int32_t* b = history_.data() + pos_;
    int32_t* ca = coeffsA_[channel];
    int32_t* cb = coeffsB_[channel];

    b[t.delayA] = lastA_[channel];
    b[t.adaptA] = InverseSign(b[t.delayA]);
    b[t.delayA - 1] = Sub(b[t.delayA], b[t.delayA - 1]);
    b[t.adaptA - 1] = InverseSign(b[t.delayA - 1]);
    const uint32_t predictionA = Mul(b[t.delayA], ca[0]) + Mul(b[t.delayA - 1], ca[1]) +
                                 Mul(b[t.delayA - 2], ca[2]) + Mul(b[t.delayA - 3], ca[3]);

    // The other channel's latest value, through its own first-order filter.
    const int32_t other = filterA_[channel ^ 1];
    b[t.delayB] = Sub(other, Scaled(filterB_[channel]));
    b[t.adaptB] = InverseSign(b[t.delayB]);
    b[t.delayB - 1] = Sub(b[t.delayB], b[t.delayB - 1]);
    b[t.adaptB - 1] = InverseSign(b[t.delayB - 1]);
    filterB_[channel] = other;
    const uint32_t predictionB = Mul(b[t.delayB], cb[0]) + Mul(b[t.delayB - 1], cb[1]) +
                                 Mul(b[t.delayB - 2], cb[2]) + Mul(b[t.delayB - 3], cb[3]) +
                                 Mul(b[t.delayB - 4], cb[4]);

    const int32_t a = Sub(value, Scaled(filterA_[channel]));
    filterA_[channel] = value;
    const int32_t prediction =
        int32_t(predictionA + uint32_t(int32_t(predictionB) >> 1)) >> 10;
    const int32_t residual = Sub(a, prediction);
    lastA_[channel] = a;

    const int32_t sign = InverseSign(residual);
    for (int k = 0; k < 4; ++k)
        ca[k] = int32_t(uint32_t(ca[k]) + uint32_t(b[t.adaptA - k] * sign));
    for (int k = 0; k < 5; ++k)
        cb[k] = int32_t(uint32_t(cb[k]) + uint32_t(b[t.adaptB - k] * sign));
    return residual;
}

void Predictor::CompressStereo(int32_t* x, int32_t* y, size_t count)
{
    // Positions in the shared history window, as the decoder lays them out.
    static constexpr Taps kFirst{50, 42, 18, 10};
    static constexpr Taps kSecond{34, 26, 14, 5};
    for (size_t i = 0; i < count; ++i) {
        x[i] = StereoStep(0, kFirst, x[i]);
        y[i] = StereoStep(1, kSecond, y[i]);
        Advance();
    }
}

void Predictor::CompressMono(int32_t* a, size_t count)
{
    int32_t* ca = coeffsA_[0];
    for (size_t i = 0; i < count; ++i) {
        int32_t* b = history_.data() + pos_;
        b[50] = lastA_[0];
        b[49] = Sub(b[50], b[49]);
        const uint32_t prediction =
            Mul(b[50], ca[0]) + Mul(b[49], ca[1]) + Mul(b[48], ca[2]) + Mul(b[47], ca[3]);
        const int32_t value = a[i];
        const int32_t current = Sub(value, Scaled(filterA_[0]));
        filterA_[0] = value;
        const int32_t residual = Sub(current, int32_t(prediction) >> 10);
        lastA_[0] = current;

        b[18] = InverseSign(b[50]);
        b[17] = InverseSign(b[49]);
        const int32_t sign = InverseSign(residual);
        for (int k = 0; k < 4; ++k)
            ca[k] = int32_t(uint32_t(ca[k]) + uint32_t(b[18 - k] * sign));
        a[i] = residual;
        Advance();
    }
}

} // namespace kelvora
