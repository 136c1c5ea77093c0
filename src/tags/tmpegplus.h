#pragma once
// Musepack stream facts: stream versions 4 to 7 from the fixed header, and
// version 8 ("MPCK", what mpcenc writes today) from its stream header
// packet; with the ID3v1, ID3v2 and APE tags of the file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tags/tapetag.h"
#include "tags/tid3v1.h"
#include "tags/tid3v2.h"

namespace kelvora {

class TMPEGplus {
public:
    // An SV8 stream header packet lies within the first bytes of the stream.
    static constexpr int kHeadBytes = 4096;

    TMPEGplus();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // The first bytes of the stream (at least 32); sets the stream version
    // and the header fields. True when the bytes are a Musepack header.
    bool Parse(std::string_view bytes);

    std::string ChannelMode() const;
    int32_t BitRate() const;
    bool IsValid() const { return Valid; }

    int64_t FileSize = 0;
    int32_t StreamVersion = 0; // 4, 5, 6, 7, 71 or 8; 0 when not Musepack
    int32_t SampleRate = 0;
    int32_t ChannelModeID = 0; // 0 unknown, 1 stereo, 2 joint stereo
    uint32_t FrameCount = 0;
    int32_t BitRateNominal = 0;
    int64_t Samples = 0;       // version 8 only
    bool Valid = false;

    TID3v1 ID3v1;
    TID3v2 ID3v2;
    TAPETag APEtag;

    const std::string& Error() const { return Error_; }

private:
    bool ParseVersion8(std::string_view bytes);
    std::string Error_;
};

} // namespace kelvora
