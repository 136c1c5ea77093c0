#pragma once
// WavPack stream facts: a version 4 block header ("wvpk"), or an older
// WavPack stream inside a RIFF file; with the file's APE tag.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tags/tapetag.h"

namespace kelvora {

class TWAVPackfile {
public:
    TWAVPackfile();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // The first bytes of the file (a RIFF walk reads as far as they go).
    bool Parse(std::string_view bytes, int64_t fileSize);

    std::string ChannelMode() const;
    float Ratio() const;

    int64_t FileSize = 0;
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    int32_t BitsPerSample = 0;
    int64_t Samples = 0;
    bool IsValid = false;
    TAPETag APEtag;

    const std::string& Error() const { return Error_; }

private:
    std::string Error_;
};

} // namespace kelvora
