#include "rangeencoder.h"

namespace kelvora {

void RangeEncoder::Shift()
{
    if (low_ < (0xFFu << kShiftBits)) {
        out_.push_back(uint8_t(buffer_));
        for (; pending_ > 0; --pending_)
            out_.push_back(0xFF);
        buffer_ = low_ >> kShiftBits;
    } else if (low_ & kTop) {
        out_.push_back(uint8_t(buffer_ + 1));
        for (; pending_ > 0; --pending_)
            out_.push_back(0x00);
        buffer_ = (low_ >> kShiftBits) & 0xFF;
    } else {
        ++pending_;
    }
    low_ = (low_ << 8) & (kTop - 1);
    range_ <<= 8;
}

void RangeEncoder::Finish()
{
    Normalize();
    const uint32_t last = (low_ >> kShiftBits) + 1;
    if (last > 0xFF) {
        out_.push_back(uint8_t(buffer_ + 1));
        for (; pending_ > 0; --pending_)
            out_.push_back(0x00);
    } else {
        out_.push_back(uint8_t(buffer_));
        for (; pending_ > 0; --pending_)
            out_.push_back(0xFF);
    }
    out_.push_back(uint8_t(last & 0xFF));
    // The decoder reads ahead of the symbols it returns.
    out_.push_back(0);
    out_.push_back(0);
    out_.push_back(0);
}

} // namespace kelvora
