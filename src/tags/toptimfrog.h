#pragma once
// OptimFROG header ("OFR "), read for its stream facts only; with the ID3v1,
// ID3v2 and APE tags of the file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tags/tapetag.h"
#include "tags/tid3v1.h"
#include "tags/tid3v2.h"

namespace kelvora {

class TOptimFrog {
public:
    TOptimFrog();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // The 23 header bytes; true when they begin with "OFR ".
    bool Parse(std::string_view bytes);

    bool IsValid() const;
    int32_t Channels() const { return ChannelMode + 1; }
    int32_t BitsPerSample() const; // negative for floating-point sample types
    int64_t Samples() const;
    float Ratio() const;

    int64_t FileSize = 0;
    std::string ID;            // "OFR "
    uint32_t Size = 0;
    uint32_t Length = 0;       // low 32 bits of the total sample count
    uint16_t HiLength = 0;     // its high 16 bits
    uint8_t SampleType = 0;
    uint8_t ChannelMode = 0;
    int32_t SampleRate = 0;
    uint16_t EncoderID = 0;
    uint8_t CompressionID = 0;

    TID3v1 ID3v1;
    TID3v2 ID3v2;
    TAPETag APEtag;

    const std::string& Error() const { return Error_; }

private:
    std::string Error_;
};

} // namespace kelvora
