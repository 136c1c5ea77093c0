#pragma once
// The effect routines that edit a block of interleaved samples in place:
// state-variable low-pass and high-pass, a band-pass of two such sections,
// a gain stage and the adaptive normaliser. They work on 8-bit (unsigned),
// 16-bit and float data as the EffectFormat says, never allocate, and keep
// their filter state on the stack.
#include "conversion/conversionstate.h"
#include "conversion/effectparameters.h"

#include <cstdint>

namespace kelvora {

// The kinds, with the numbers the DSP callbacks pass.
enum class DspKind : int { HighPass = 0, LowPass = 1, BandPass = 2, Gain = 4, Normaliser = 5 };

// A block is processed in chunks of at most this many frames; the filter
// state restarts and the normaliser measures its peak at every chunk.
constexpr int64_t DspChunkFrames = 8192;

// Runs the routine of `kind` over the whole frames of `bytes` bytes of
// `buffer`. Nothing happens for a format other than 8, 16 or 32 bits, or
// without channels or rate.
void RunDsp(DspKind kind, void* buffer, uint32_t bytes, const EffectFormat& format, EffectParameters& params);

// The cut-off of the low-pass and the high-pass in Hz: the slider position
// as ten-thousandths of the Nyquist frequency, in integer arithmetic,
// at least 1 Hz for integer data (0 for float) and at most rate div 2.
int64_t SliderCutoff(int32_t position, int rate, int bits);

} // namespace kelvora
