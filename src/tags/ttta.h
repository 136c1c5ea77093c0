#pragma once
// TTA (True Audio) header "TTA1", after an ID3v2 tag when there is one;
// with the ID3v1, ID3v2 and APE tags of the file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tags/tapetag.h"
#include "tags/tid3v1.h"
#include "tags/tid3v2.h"

namespace kelvora {

class TTTA {
public:
    TTTA();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // The 22 bytes "TTA1" and the fixed header fields.
    bool Parse(std::string_view bytes);

    float Ratio() const;

    int64_t FileSize = 0;
    uint16_t AudioFormat = 0;
    uint16_t Channels = 0;
    uint16_t BitsPerSample = 0;
    uint32_t SampleRate = 0;
    uint32_t Samples = 0;
    uint32_t CRC32 = 0;
    bool IsValid = false;

    TID3v1 ID3v1;
    TID3v2 ID3v2;
    TAPETag APEtag;

    const std::string& Error() const { return Error_; }

private:
    std::string Error_;
};

} // namespace kelvora
