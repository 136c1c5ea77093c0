#pragma once
// The effect routines that edit a block of interleaved samples in place:
// state-variable low-pass and high-pass, a band-pass of two such sections,
// a gain stage and the adaptive normaliser. They work on 8-bit (unsigned),
// 16-bit and float data as the EffectFormat says and never allocate. A
// filter's state lives in the stage's DspState and carries over from block
// to block, so a stream cut into blocks of any size is filtered as one.
#include "conversion/conversionstate.h"
#include "conversion/effectparameters.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kelvora {

// The kinds, with the numbers the DSP callbacks pass.
enum class DspKind : int { HighPass = 0, LowPass = 1, BandPass = 2, Gain = 4, Normaliser = 5 };

// A block is processed in chunks of at most this many frames; the
// normaliser measures its peak at every chunk.
constexpr int64_t DspChunkFrames = 8192;

// One filter section of one channel, in 32-bit floats.
struct FilterSection {
    float low = 0, band = 0, high = 0;
};

// The running state of one effect stage on one stream: two sections per
// channel (the band-pass uses both), from rest when the stage is made.
class DspState {
public:
    explicit DspState(int chans = 0) : sections_(static_cast<size_t>(std::max(chans, 0)) * 2) {}
    // The sections of channel c, or nullptr past the channels it was made for.
    FilterSection* Channel(int c) {
        const size_t first = 2 * static_cast<size_t>(c);
        return c >= 0 && first + 1 < sections_.size() ? &sections_[first] : nullptr;
    }

private:
    std::vector<FilterSection> sections_;
};

// Runs the routine of `kind` over the whole frames of `bytes` bytes of
// `buffer`, carrying the filter state in `state` (made for at least the
// format's channels; a filter leaves the block as it is otherwise).
// Nothing happens for a format other than 8, 16 or 32 bits, or without
// channels or rate.
void RunDsp(DspKind kind, void* buffer, uint32_t bytes, const EffectFormat& format, EffectParameters& params,
            DspState& state);

// The cut-off of the low-pass and the high-pass in Hz: the slider position
// as ten-thousandths of the Nyquist frequency, in integer arithmetic,
// at least 1 Hz for integer data (0 for float) and at most rate div 2.
int64_t SliderCutoff(int32_t position, int rate, int bits);

} // namespace kelvora
