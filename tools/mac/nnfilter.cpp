#include "nnfilter.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace kelvora {

namespace {

int32_t Dot(const int16_t* coeffs, const int16_t* delay, int order)
{
#ifdef __SSE2__
    __m128i sum = _mm_setzero_si128();
    for (int i = 0; i < order; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coeffs + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(delay + i));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(c, d));
    }
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
#else
    uint32_t sum = 0;
    for (int i = 0; i < order; ++i)
        sum += uint32_t(int32_t(coeffs[i]) * int32_t(delay[i]));
    return int32_t(sum);
#endif
}

// coeffs += adapt when sign is 1, -= when it is -1 (16-bit wrap-around).
void Adapt(int16_t* coeffs, const int16_t* adapt, int order, int sign)
{
#ifdef __SSE2__
    for (int i = 0; i < order; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coeffs + i));
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(adapt + i));
        const __m128i r = sign > 0 ? _mm_add_epi16(c, a) : _mm_sub_epi16(c, a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(coeffs + i), r);
    }
#else
    for (int i = 0; i < order; ++i)
        coeffs[i] = int16_t(coeffs[i] + sign * adapt[i]);
#endif
}

#if defined(__SSE2__) && defined(__GNUC__)
#define KELVORA_HAVE_AVX2_PATH 1
// The same two loops, 16 coefficients at a time, for processors with AVX2.
__attribute__((target("avx2"))) int32_t DotAvx2(const int16_t* coeffs, const int16_t* delay, int order)
{
    __m256i sum = _mm256_setzero_si256();
    for (int i = 0; i < order; i += 16) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coeffs + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(delay + i));
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(c, d));
    }
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(half);
}

__attribute__((target("avx2"))) void AdaptAvx2(int16_t* coeffs, const int16_t* adapt, int order, int sign)
{
    for (int i = 0; i < order; i += 16) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(coeffs + i));
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(adapt + i));
        const __m256i r = sign > 0 ? _mm256_add_epi16(c, a) : _mm256_sub_epi16(c, a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(coeffs + i), r);
    }
}
#endif

// Decoders' sign convention: -1 for positive, 1 for negative.
int InverseSign(int32_t x) { return (x < 0) - (x > 0); }

int16_t Saturate16(int32_t x) { return int16_t(std::clamp<int32_t>(x, -32768, 32767)); }

} // namespace

NNFilter::NNFilter(int order, int shift)
    : dot_(Dot), adaptStep_(Adapt), order_(order), shift_(shift), coeffs_(order), delay_(order + kWindow),
      adapt_(order + kWindow)
{
#ifdef KELVORA_HAVE_AVX2_PATH
    if (__builtin_cpu_supports("avx2")) {
        dot_ = DotAvx2;
        adaptStep_ = AdaptAvx2;
    }
#endif
    Reset();
}

void NNFilter::Reset()
{
    std::fill(coeffs_.begin(), coeffs_.end(), 0);
    std::fill(delay_.begin(), delay_.end(), 0);
    std::fill(adapt_.begin(), adapt_.end(), 0);
    pos_ = order_;
    avg_ = 0;
}

void NNFilter::Compress(int32_t* data, size_t count)
{
    const int64_t round = int64_t(1) << (shift_ - 1);
    for (size_t i = 0; i < count; ++i) {
        const int32_t input = data[i];
        int16_t* coeffs = coeffs_.data();
        const int16_t* delay = delay_.data() + pos_ - order_;
        const int16_t* adapt = adapt_.data() + pos_ - order_;
        const int32_t dot = dot_(coeffs, delay, order_);
        const int32_t prediction = int32_t((int64_t(dot) + round) >> shift_);
        const int32_t output = int32_t(uint32_t(input) - uint32_t(prediction));
        // The residual's sign steers the coefficients, as the decoder sees it.
        const int sign = InverseSign(output);
        if (sign != 0)
            adaptStep_(coeffs, adapt, order_, sign);
        data[i] = output;

        // The adaption step of this input: 8, 16 or 32 by how its size compares
        // with the running average, against its sign; older steps fade
        // (halved once they are 1, 2 and 8 samples old).
        delay_[pos_] = Saturate16(input);
        const uint32_t magnitude = input < 0 ? 0u - uint32_t(input) : uint32_t(input);
        if (magnitude == 0) {
            adapt_[pos_] = 0;
        } else {
            int step = 8;
            if (int64_t(magnitude) > int64_t(avg_) * 3)
                step <<= 1;
            if (int64_t(magnitude) > int64_t(avg_) + avg_ / 3)
                step <<= 1;
            adapt_[pos_] = int16_t(InverseSign(input) * step);
        }
        avg_ += int32_t(magnitude - uint32_t(avg_)) / 16;
        adapt_[pos_ - 1] >>= 1;
        adapt_[pos_ - 2] >>= 1;
        adapt_[pos_ - 8] >>= 1;

        if (++pos_ == delay_.size()) {
            std::memmove(delay_.data(), delay_.data() + pos_ - order_, order_ * sizeof(int16_t));
            std::memmove(adapt_.data(), adapt_.data() + pos_ - order_, order_ * sizeof(int16_t));
            pos_ = order_;
        }
    }
}

} // namespace kelvora
