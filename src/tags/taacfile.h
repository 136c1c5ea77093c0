#pragma once
// AAC stream facts from ADIF or ADTS framing, after an ID3v2 tag when there
// is one; with the ID3v1, ID3v2 and APE tags of the file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tags/tapetag.h"
#include "tags/tid3v1.h"
#include "tags/tid3v2.h"

namespace kelvora {

class TAACfile {
public:
    enum class HeaderType { Unknown = 0, ADIF = 1, ADTS = 2 };
    enum class BitRateType { CBR, VBR };

    using ByteSource = std::function<std::string(int64_t position, int64_t count)>;

    TAACfile();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // The stream facts from a byte source; start is the stream's position.
    void Parse(const ByteSource& source, int64_t start, int64_t fileSize);

    // n (at most 25) bits at bit position pos of bytes, most significant first.
    static uint32_t ReadBits(std::string_view bytes, int64_t pos, int n);

    bool IsValid() const;

    int64_t FileSize = 0;
    HeaderType Header = HeaderType::Unknown;
    int32_t MPEGVersion = 0;
    int32_t Profile = 0;
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    int32_t BitRate = 0; // bit/s
    BitRateType RateType = BitRateType::CBR;
    int64_t Frames = 0;

    TID3v1 ID3v1;
    TID3v2 ID3v2;
    TAPETag APEtag;

    const std::string& Error() const { return Error_; }

private:
    std::string Error_;
};

} // namespace kelvora
