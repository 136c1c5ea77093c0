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
class Predictor {
public:
    Predictor();

    // Back to the state every frame starts from.
    void Reset();

    // Stereo: x is the side channel (coded first in each block), y the mid
    // channel; residuals are written over the inputs.
    void CompressStereo(int32_t* x, int32_t* y, size_t count);

    // One channel alone (mono files and frames whose channels are equal).
    void CompressMono(int32_t* a, size_t count);

private:
    static constexpr int kHistory = 512;
    static constexpr int kWindow = 50;

    struct Taps {
        int delayA, delayB, adaptA, adaptB;
    };

    int32_t StereoStep(int channel, const Taps& taps, int32_t value);
    void Advance();

    std::array<int32_t, kHistory + kWindow> history_{};
    int pos_ = 0;
    int32_t lastA_[2]{};
    int32_t filterA_[2]{};
    int32_t filterB_[2]{};
    int32_t coeffsA_[2][4]{};
    int32_t coeffsB_[2][5]{};
};

} // namespace kelvora
