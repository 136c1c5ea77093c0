#pragma once
// The first header of an Ogg file holding Speex (or Vorbis), the comment
// packet after it, and the sample count of the last page. Read only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tags/tvorbiscomment.h"

namespace kelvora {

class TSpeex {
public:
    TSpeex();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // The first packet of the stream; false when it is neither Speex nor Vorbis.
    bool ParseFirstPacket(std::string_view packet);
    void ParseCommentPacket(std::string_view packet);

    float Duration() const;
    uint16_t BitRate() const;
    bool IsValid() const;
    std::string ChannelMode() const;
    float Ratio() const;

    int64_t FileSize = 0;
    uint8_t Channels = 0;
    uint16_t SampleRate = 0;
    uint16_t BitRateNominal = 0; // Vorbis streams only
    int32_t Samples = 0;
    std::string Version;         // Speex streams only
    TVorbisComment VorbisComment;
    bool IsSpeex = false;

    const std::string& Error() const { return Error_; }

private:
    std::string Error_;
};

} // namespace kelvora
