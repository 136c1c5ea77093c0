#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nnfilter.h"
#include "predictor.h"
#include "rangeencoder.h"

namespace kelvora {

// Compression levels as the format numbers them.
enum class ApeLevel { Fast = 1000, Normal = 2000, High = 3000, ExtraHigh = 4000, Insane = 5000 };

// Turns the PCM of one frame into the frame's bytes (in stream order, before
// the file's 32-bit word swapping): the CRC word, the frame flags when there
// are any, and the range-coded residuals.
class FrameEncoder {
public:
    FrameEncoder(ApeLevel level, int channels, int bits);

    static uint32_t BlocksPerFrame(ApeLevel level);

    // pcm holds `blocks` interleaved little-endian WAV sample frames
    // (8-bit unsigned, 16- or 24-bit signed); blocks is at most BlocksPerFrame.
    // False when the audio drove the predictor beyond what the format can carry.
    [[nodiscard]] bool Encode(const uint8_t* pcm, size_t blocks, std::vector<uint8_t>& out);

private:
    struct Rice {
        uint32_t ksum = 0;
    };

    void Unpack(const uint8_t* pcm, size_t blocks);
    static void EncodeValue(RangeEncoder& coder, int32_t value, Rice& rice);

    int channels_;
    int bits_;
    Predictor predictor_;
    // Per coded channel, in the order the encoder applies them (longest first).
    std::vector<NNFilter> filters_[2];
    std::vector<int32_t> first_;  // mono samples, or side (right - left)
    std::vector<int32_t> second_; // mid: left + side / 2
    std::vector<int32_t> left_;
};

} // namespace kelvora
