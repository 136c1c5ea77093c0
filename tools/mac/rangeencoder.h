#pragma once
#include <cstdint>
#include <vector>

namespace kelvora {

// The carry-propagating range coder of Monkey's Audio frames (a 31-bit
// register emitting bytes from bit 23 up). The first byte it emits is the
// coder's initial buffer, which decoders skip; Finish() flushes the register
// and adds the padding that lets a decoder look ahead past the last symbol.
class RangeEncoder {
public:
    explicit RangeEncoder(std::vector<uint8_t>& out) : out_(out) {}

    // Starts a fresh coder, as at the beginning of every frame.
    void Start()
    {
        low_ = 0;
        range_ = kTop;
        buffer_ = 0;
        pending_ = 0;
    }

    // A symbol of width `width` at cumulative position `start` out of 1 << shift.
    void EncodeShift(uint32_t width, uint32_t start, int shift)
    {
        Normalize();
        const uint32_t step = range_ >> shift;
        range_ = step * width;
        low_ += step * start;
    }

    // A value in [0, total) of uniform probability; total is at most 65536.
    void EncodeUniform(uint32_t value, uint32_t total)
    {
        Normalize();
        const uint32_t step = range_ / total;
        range_ = step;
        low_ += step * value;
    }

    void Finish();

private:
    static constexpr uint32_t kTop = 1u << 31;
    static constexpr uint32_t kBottom = kTop >> 8;
    static constexpr int kShiftBits = 23;

    void Normalize()
    {
        while (range_ <= kBottom)
            Shift();
    }
    void Shift();

    std::vector<uint8_t>& out_;
    uint32_t low_ = 0;
    uint32_t range_ = kTop;
    uint32_t buffer_ = 0;
    uint32_t pending_ = 0; // 0xFF bytes held back until a carry is settled
};

} // namespace kelvora
