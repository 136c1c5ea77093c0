#include "tags/tmonkey.h"

#include "encoding/bytefields.h"
#include "tags/headertags.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

TMonkey::TMonkey() { ResetData(); }

void TMonkey::ResetData() {
    FileSize = 0;
    Version = 0;
    CompressionLevel = 0;
    FormatFlags = 0;
    Channels = 0;
    SampleRate = 0;
    BitsPerSample = 0;
    Samples = 0;
    IsValid = false;
    ID3v1.ResetData();
    ID3v2.ResetData();
    APEtag.ResetData();
}

void TMonkey::Finish(uint32_t totalFrames, uint32_t blocksPerFrame, uint32_t finalFrameBlocks) {
    // Hostile counts wrap (as the 32-bit fields always did) instead of overflowing.
    if (totalFrames != 0) Samples = static_cast<int64_t>((uint64_t{totalFrames} - 1) * blocksPerFrame + finalFrameBlocks);
    IsValid = BitsPerSample > 0 && SampleRate > 0 && Samples > 0 && Channels > 0;
}

void TMonkey::ParseOldHeader(std::string_view b) {
    Version = LE16(b, 4);
    CompressionLevel = LE16(b, 6);
    FormatFlags = LE16(b, 8);
    Channels = LE16(b, 10);
    SampleRate = LE32(b, 12);
    BitsPerSample = (FormatFlags & 1) ? 8 : (FormatFlags & 8) ? 24 : 16;
    uint32_t blocksPerFrame = 9216;
    if (Version >= 3950) blocksPerFrame = 294912;
    else if (Version >= 3900 || (Version >= 3800 && CompressionLevel == 4000)) blocksPerFrame = 73728;
    Finish(LE32(b, 24), blocksPerFrame, LE32(b, 28));
}

void TMonkey::ParseNewHeader(std::string_view descriptor, std::string_view h) {
    Version = LE16(descriptor, 4);
    CompressionLevel = LE16(h, 0);
    FormatFlags = LE16(h, 2);
    BitsPerSample = LE16(h, 16);
    Channels = LE16(h, 18);
    SampleRate = LE32(h, 20);
    Finish(LE32(h, 12), LE32(h, 4), LE32(h, 8));
}

bool TMonkey::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    std::string error;
    if (!ReadTagsAndOpen(path, ID3v1, ID3v2, APEtag, stream, error)) return false;
    FileSize = stream.Size();
    const int64_t start = ID3v2.Size();
    std::string head = ReadAt(stream, start, 52);
    if (head.size() < 6 || head.compare(0, 4, "MAC ") != 0) return false;
    if (LE16(head, 4) < 3980) {
        ParseOldHeader(head.substr(0, 36));
    } else {
        const int64_t descriptorLength = LE32(head, 8);
        const int64_t headerLength = std::min<int64_t>(LE32(head, 12), 24);
        const int64_t headerAt = start + 52 + (descriptorLength != 52 ? descriptorLength - 52 : 0);
        ParseNewHeader(head, ReadAt(stream, headerAt, headerLength));
    }
    return IsValid;
}

float TMonkey::Ratio() const {
    if (!IsValid) return 0.0f;
    return static_cast<float>(FileSize / (static_cast<double>(Samples) * Channels * BitsPerSample / 8 + 44) * 100);
}

} // namespace kelvora
