#pragma once
// Apple Lossless in an .m4a file, through libavcodec's ALAC encoder and the
// MP4 muxer in this process.
#include "audio_backend/encoder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kelvora {

// `bits` 16 or 24, 1 to 8 channels in WAVE order at the channel's rate. The
// integers handed to the encoder are shown to the PCM tap. Null with the
// reason in *error when the format or the file cannot be opened.
std::unique_ptr<Encoder> MakeAlacFileEncoder(const std::filesystem::path& path, int bits, const ChannelInfo& info,
                                             std::string* error = nullptr);

} // namespace kelvora
