#pragma once
// Monkey's Audio header (old layout before version 3980, descriptor and
// header from 3980 on), with the ID3v1, ID3v2 and APE tags of the file.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "tags/tapetag.h"
#include "tags/tid3v1.h"
#include "tags/tid3v2.h"

namespace kelvora {

class TMonkey {
public:
    TMonkey();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // The 6 bytes "MAC " + version, then (old layout) the next 30 bytes.
    void ParseOldHeader(std::string_view bytes);
    // The 52-byte descriptor and the header (at most 24 bytes) it points to.
    void ParseNewHeader(std::string_view descriptor, std::string_view header);

    float Ratio() const;

    int64_t FileSize = 0;
    uint16_t Version = 0;
    uint16_t CompressionLevel = 0;
    uint16_t FormatFlags = 0;
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint16_t BitsPerSample = 0;
    int64_t Samples = 0;
    bool IsValid = false;

    TID3v1 ID3v1;
    TID3v2 ID3v2;
    TAPETag APEtag;

private:
    void Finish(uint32_t totalFrames, uint32_t blocksPerFrame, uint32_t finalFrameBlocks);
};

} // namespace kelvora
