#include "predictor.h"

#include <algorithm>
#include <cstring>

namespace kelvora {

namespace {

// Decoders' sign convention: -1 for positive, 1 for negative, taken of the
// low 32 bits.
int64_t InverseSign(int64_t v)
{
    const int32_t x = int32_t(v);
    return (x < 0) - (x > 0);
}

// Arithmetic of the two modes: 64-bit (wrapping, which never happens for
// audio), or 32-bit with wrap-around.
template <bool Wide>
int64_t Reduce(uint64_t v)
{
    return Wide ? int64_t(v) : int64_t(int32_t(uint32_t(v)));
}
template <bool Wide>
int64_t Add(int64_t a, int64_t b)
{
    return Reduce<Wide>(uint64_t(a) + uint64_t(b));
}
template <bool Wide>
int64_t Sub(int64_t a, int64_t b)
{
    return Reduce<Wide>(uint64_t(a) - uint64_t(b));
}
template <bool Wide>
int64_t Mul(int64_t a, int64_t b)
{
    return Reduce<Wide>(uint64_t(a) * uint64_t(b));
}
// 31/32 of x, rounded down, as the first-order filters compute it.
template <bool Wide>
int64_t Scaled(int64_t x)
{
    return Mul<Wide>(x, 31) >> 5;
}

constexpr int64_t kInitialCoeffsA[4] = {360, 317, -109, 98};

} // namespace

Predictor::Predictor(bool wide) : wide_(wide) { Reset(); }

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
        std::memmove(history_.data(), history_.data() + kHistory, kWindow * sizeof(history_[0]));
        pos_ = 0;
    }
}

template <bool Wide>
int32_t Predictor::StereoStep(int channel, const Taps& t, int32_t value)
{
    int64_t* b = history_.data() + pos_;
    int64_t* ca = coeffsA_[channel];
    int64_t* cb = coeffsB_[channel];

    b[t.delayA] = lastA_[channel];
    b[t.adaptA] = InverseSign(b[t.delayA]);
    b[t.delayA - 1] = Sub<Wide>(b[t.delayA], b[t.delayA - 1]);
    b[t.adaptA - 1] = InverseSign(b[t.delayA - 1]);
    int64_t predictionA = 0;
    for (int k = 0; k < 4; ++k)
        predictionA = Add<Wide>(predictionA, Mul<Wide>(b[t.delayA - k], ca[k]));

    // The other channel's latest value, through its own first-order filter.
    const int64_t other = filterA_[channel ^ 1];
    b[t.delayB] = Sub<Wide>(other, Scaled<Wide>(filterB_[channel]));
    b[t.adaptB] = InverseSign(b[t.delayB]);
    b[t.delayB - 1] = Sub<Wide>(b[t.delayB], b[t.delayB - 1]);
    b[t.adaptB - 1] = InverseSign(b[t.delayB - 1]);
    filterB_[channel] = other;
    int64_t predictionB = 0;
    for (int k = 0; k < 5; ++k)
        predictionB = Add<Wide>(predictionB, Mul<Wide>(b[t.delayB - k], cb[k]));

    const int64_t a = Sub<Wide>(value, Scaled<Wide>(filterA_[channel]));
    filterA_[channel] = value;
    const int64_t prediction = Add<Wide>(predictionA, predictionB >> 1) >> 10;
    const int64_t residual = Sub<Wide>(a, prediction);
    lastA_[channel] = a;
    if (residual != int32_t(residual))
        overflowed_ = true;

    const int64_t sign = InverseSign(residual);
    for (int k = 0; k < 4; ++k)
        ca[k] = Add<Wide>(ca[k], b[t.adaptA - k] * sign);
    for (int k = 0; k < 5; ++k)
        cb[k] = Add<Wide>(cb[k], b[t.adaptB - k] * sign);
    return int32_t(residual);
}

template <bool Wide>
void Predictor::CompressStereoAs(int32_t* x, int32_t* y, size_t count)
{
    // Positions in the shared history window, as the decoder lays them out.
    static constexpr Taps kFirst{50, 42, 18, 10};
    static constexpr Taps kSecond{34, 26, 14, 5};
    for (size_t i = 0; i < count; ++i) {
        x[i] = StereoStep<Wide>(0, kFirst, x[i]);
        y[i] = StereoStep<Wide>(1, kSecond, y[i]);
        Advance();
    }
}

void Predictor::CompressStereo(int32_t* x, int32_t* y, size_t count)
{
    if (wide_)
        CompressStereoAs<true>(x, y, count);
    else
        CompressStereoAs<false>(x, y, count);
}

void Predictor::CompressMono(int32_t* a, size_t count)
{
    int64_t* ca = coeffsA_[0];
    for (size_t i = 0; i < count; ++i) {
        int64_t* b = history_.data() + pos_;
        b[50] = lastA_[0];
        b[49] = Sub<false>(b[50], b[49]);
        int64_t prediction = 0;
        for (int k = 0; k < 4; ++k)
            prediction = Add<false>(prediction, Mul<false>(b[50 - k], ca[k]));
        const int32_t value = a[i];
        const int64_t current = Sub<false>(value, Scaled<false>(filterA_[0]));
        filterA_[0] = value;
        const int64_t residual = Sub<false>(current, prediction >> 10);
        lastA_[0] = current;

        b[18] = InverseSign(b[50]);
        b[17] = InverseSign(b[49]);
        const int64_t sign = InverseSign(residual);
        for (int k = 0; k < 4; ++k)
            ca[k] = Add<false>(ca[k], b[18 - k] * sign);
        a[i] = int32_t(residual);
        Advance();
    }
}

} // namespace kelvora
