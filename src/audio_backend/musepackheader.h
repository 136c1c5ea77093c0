#pragma once
// The length of a Musepack SV7 stream from its fixed header, without decoding.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kelvora {

// Samples the synthesis filter puts out before the first sample of the
// audio; FFmpeg's decoders hand them on, the format's own decoder drops them.
inline constexpr int64_t kMusepackSynthDelay = 481;

// Frames of audio in an SV7 stream given its first bytes (from "MP+"): its
// 1152-sample frames, less the unused end of the last one when the file is
// gapless, less the synthesis delay. Nothing for other bytes.
std::optional<int64_t> MusepackSv7Samples(const uint8_t* bytes, size_t size);

} // namespace kelvora
