#pragma once
// WMA encoding through libavcodec's wmav2 encoder and the ASF muxer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelvora {

namespace wmaflags {
constexpr uint32_t Sample8Bits = 0x1;
constexpr uint32_t SampleFloat = 0x100;
constexpr uint32_t Standard = 0x2000;
constexpr uint32_t Pro = 0x4000;
constexpr uint32_t Pro24 = 0x8000;
constexpr uint32_t Vbr = 0x10000;
} // namespace wmaflags

// The CBR bit rates (bits per second, ascending) that the encoder really
// produces for this format; empty for VBR, the Pro codecs, or a format it
// cannot encode.
std::vector<uint32_t> WmaEncodeGetRates(int rate, int chans, uint32_t flags);

class WmaEncoder {
public:
    virtual ~WmaEncoder() = default;
    // Input samples as the flags say: 8-bit unsigned, 16-bit, or float.
    virtual bool Write(const void* data, uint32_t bytes) = 0;
    virtual bool Close() = 0; // safe to call twice
    // Why a Write or Close failed, naming the file and the system's reason.
    virtual std::string FailureReason() const { return {}; }
};

std::unique_ptr<WmaEncoder> WmaEncodeOpenFile(int rate, int chans, uint32_t flags, uint32_t bitrate,
                                              const std::filesystem::path& path, std::string* error = nullptr);

} // namespace kelvora
