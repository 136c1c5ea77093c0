#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvora {

// One adaptive FIR stage of the higher compression levels ("NN filter"):
// predicts a sample from the last `order` inputs (saturated to 16 bits) with
// 16-bit coefficients that adapt by sign-sign steps, and replaces the sample by
// what the prediction leaves over. Decoders run the same filter on the
// residuals to get the inputs back, so every step here (rounding, 16-bit
// wrap-around of the coefficients, 32-bit wrap-around of the dot product)
// follows the decoder's arithmetic exactly.
class NNFilter {
public:
    NNFilter(int order, int shift);

    void Reset();
    void Compress(int32_t* data, size_t count);

private:
    static constexpr size_t kWindow = 4096;

    // Vector loops over the coefficients (order is a multiple of 16).
    int32_t (*dot_)(const int16_t* coeffs, const int16_t* delay, int order);
    void (*adaptStep_)(int16_t* coeffs, const int16_t* adapt, int order, int sign);

    int order_;
    int shift_;
    int avg_ = 0;
    size_t pos_ = 0;
    std::vector<int16_t> coeffs_;
    std::vector<int16_t> delay_; // past inputs, saturated
    std::vector<int16_t> adapt_; // adaption steps belonging to those inputs
};

} // namespace kelvora
