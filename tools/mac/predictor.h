#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvora {

// The sample predictor of file versions 3.95 and later: a first-order
// "scaled" filter (x - 31/32 of the previous x), then an adaptive
// four-tap predictor on the channel's own history, which for stereo is
// helped by a five-tap predictor on the other channel. It turns samples into
// residuals; the decoder's arithmetic (32-bit wrap-around, its history
// layout and its order of updates) is mirrored so that it reproduces them.
//
// Decoders run the stereo predictor of 24-bit files at the insane level in
// 64-bit arithmetic and every other case in 32 bits, where sums wrap around;
// `wide` selects the former.
class Predictor {
public:
    explicit Predictor(bool wide = false);

    // Back to the state every frame starts from.
    void Reset();

    // Stereo: x is the side channel (coded first in each block), y the mid
    // channel; residuals are written over the inputs.
    void CompressStereo(int32_t* x, int32_t* y, size_t count);

    // One channel alone (mono files and frames whose channels are equal),
    // always in 32 bits.
    void CompressMono(int32_t* a, size_t count);

    // True once a 64-bit residual did not fit the 32 bits the entropy coder
    // carries (the frame cannot be stored then).
    bool Overflowed() const { return overflowed_; }

private:
    static constexpr int kHistory = 512;
    static constexpr int kWindow = 50;

    struct Taps {
        int delayA, delayB, adaptA, adaptB;
    };

    template <bool Wide>
    int32_t StereoStep(int channel, const Taps& taps, int32_t value);
    template <bool Wide>
    void CompressStereoAs(int32_t* x, int32_t* y, size_t count);
    void Advance();

    // 64 bits wide for the wide mode; in 32-bit mode every value is kept
    // reduced to 32 bits.
    std::array<int64_t, kHistory + kWindow> history_{};
    int pos_ = 0;
    bool wide_;
    bool overflowed_ = false;
    int64_t lastA_[2]{};
    int64_t filterA_[2]{};
    int64_t filterB_[2]{};
    int64_t coeffsA_[2][4]{};
    int64_t coeffsB_[2][5]{};
};

} // namespace kelvora
