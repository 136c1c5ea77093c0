#pragma once
// Ogg Opus files written through libopusenc, fed at 48 kHz (the caller
// resamples): the pre-skip and the final granule make a decoder give back
// exactly the frames it was given.
#include "audio_backend/encoder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kelvora {

enum class OpusRateMode { Vbr, ConstrainedVbr, Cbr };
enum class OpusApplication { Audio, Voip, LowDelay };

struct OpusParams {
    int BitrateKbps = 128; // 6..510, per stream set (the whole file)
    OpusRateMode Mode = OpusRateMode::Vbr;
    int Complexity = 10;   // 0..10
    OpusApplication Application = OpusApplication::Audio;
};

// Up to 8 channels in WAVE order; more than two use the standard surround
// mapping (family 1), which takes them in Vorbis order. Null with the reason
// in *error when the format or the file cannot be opened.
std::unique_ptr<Encoder> MakeOpusFileEncoder(const std::filesystem::path& path, const OpusParams& params,
                                             const ChannelInfo& info, std::string* error = nullptr);

} // namespace kelvora
