#pragma once
#include <cstdint>

namespace kelvora {

// Sample formats a channel delivers. 8-bit samples are unsigned (128 is zero),
// as in WAV files; 16-bit are signed; float is nominally -1..1.
enum class SampleFormat : uint8_t { Int8, Int16, Float32 };

constexpr int BytesPerSample(SampleFormat f) {
    return f == SampleFormat::Int8 ? 1 : f == SampleFormat::Int16 ? 2 : 4;
}

// Flag words of the channel openers, with the values the rest of the program
// passes around (one set of flags per purpose, see catalogue/decoderkind.h).
namespace flags {
constexpr uint32_t Sample8Bits = 0x1;       // 8-bit output samples
constexpr uint32_t SampleFloat = 0x100;     // 32-bit float output samples
constexpr uint32_t MusicPrescan = 0x20000;  // modules: measure the length exactly on open
constexpr uint32_t StreamAutoFree = 0x40000;
constexpr uint32_t StreamDecode = 0x200000; // a decoding channel, read with GetData only
constexpr uint32_t MixerEnd = 0x10000;      // a mixer ends when its sources end
constexpr uint32_t MixerDownmix = 0x400000;
constexpr uint32_t MixerNoRampIn = 0x800000;
} // namespace flags

// The sample format a flag word asks for.
constexpr SampleFormat FormatOfFlags(uint32_t f) {
    return (f & flags::SampleFloat) ? SampleFormat::Float32
           : (f & flags::Sample8Bits) ? SampleFormat::Int8
                                      : SampleFormat::Int16;
}

} // namespace kelvora
