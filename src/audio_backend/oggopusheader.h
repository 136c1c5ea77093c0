#pragma once
// The length of an Ogg Opus stream from its pages' granule positions,
// without decoding.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace kelvora {

// Samples at 48 kHz of an Opus packet, from its table-of-contents byte
// (and, for code 3, its frame count byte); 0 for an empty or cut packet.
int OpusPacketSamples(std::string_view packet);

// Samples a decoder puts out for the file's first logical stream when it
// is Opus: the last page's granule position, less where the first audio
// page says the stream starts (its granule position less the samples of
// the packets it ends), less the pre-skip of OpusHead. Nothing when the
// first stream is not Opus, or its last page does not lie in the file's
// last 128 KiB (a chained file, a file cut off).
std::optional<int64_t> OggOpusSamples(const std::filesystem::path& path);

} // namespace kelvora
