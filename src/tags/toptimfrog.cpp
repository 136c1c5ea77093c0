#include "tags/toptimfrog.h"

#include <array>
#include <cstdlib>

#include "encoding/bytefields.h"
#include "tags/headertags.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

TOptimFrog::TOptimFrog() { ResetData(); }

void TOptimFrog::ResetData() {
    FileSize = 0;
    ID.clear();
    Size = 0;
    Length = 0;
    HiLength = 0;
    SampleType = 0;
    ChannelMode = 0;
    SampleRate = 0;
    EncoderID = 0;
    CompressionID = 0;
    ID3v1.ResetData();
    ID3v2.ResetData();
    APEtag.ResetData();
}

bool TOptimFrog::Parse(std::string_view b) {
    ID.assign(b.substr(0, 4));
    Size = LE32(b, 4);
    Length = LE32(b, 8);
    HiLength = LE16(b, 12);
    SampleType = ByteAt(b, 14);
    ChannelMode = ByteAt(b, 15);
    SampleRate = static_cast<int32_t>(LE32(b, 16));
    EncoderID = LE16(b, 20);
    CompressionID = ByteAt(b, 22);
    return ID == "OFR ";
}

bool TOptimFrog::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    if (!ReadTagsAndOpen(path, ID3v1, ID3v2, APEtag, stream, Error_)) return false;
    FileSize = stream.Size();
    return Parse(ReadAt(stream, ID3v2.Size(), 23));
}

bool TOptimFrog::IsValid() const {
    return ID == "OFR " && SampleRate >= 1 && SampleType <= 10 && ChannelMode <= 1 && CompressionID < 80;
}

int32_t TOptimFrog::BitsPerSample() const {
    static constexpr std::array<int32_t, 11> bits = {8, 8, 16, 16, 24, 24, 32, 32, -32, -32, -32};
    return SampleType < bits.size() ? bits[SampleType] : 0;
}

int64_t TOptimFrog::Samples() const {
    if (ChannelMode >= 64) return 0;
    return static_cast<int64_t>((uint64_t{HiLength} << 32 | Length) >> ChannelMode);
}

float TOptimFrog::Ratio() const {
    if (!IsValid()) return 0.0f;
    return static_cast<float>(
        FileSize / (static_cast<double>(Samples()) * Channels() * std::abs(BitsPerSample()) / 8 + 44) * 100);
}

} // namespace kelvora
