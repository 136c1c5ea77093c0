#include "tags/taacfile.h"

#include <array>
#include <cmath>

#include "encoding/bytefields.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {
constexpr std::array<int32_t, 16> kRates = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                            16000, 12000, 11025, 8000,  0,     0,     0,     0};
constexpr int kMinFrame = 7; // an ADTS frame header alone
} // namespace

TAACfile::TAACfile() { ResetData(); }

void TAACfile::ResetData() {
    FileSize = 0;
    Header = HeaderType::Unknown;
    MPEGVersion = 0;
    Profile = 0;
    Channels = 0;
    SampleRate = 0;
    BitRate = 0;
    RateType = BitRateType::CBR;
    Frames = 0;
    ID3v1.ResetData();
    ID3v2.ResetData();
    APEtag.ResetData();
}

uint32_t TAACfile::ReadBits(std::string_view bytes, int64_t pos, int n) {
    if (pos < 0 || n <= 0) return 0;
    const auto at = static_cast<size_t>(pos / 8);
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i) word = (word << 8) | ByteAt(bytes, at + i);
    word <<= pos % 8;
    return word >> (32 - n);
}

void TAACfile::Parse(const ByteSource& source, int64_t start, int64_t fileSize) {
    FileSize = fileSize;
    std::string head = source(start, 32);
    if (head.compare(0, 4, "ADIF") == 0) Header = HeaderType::ADIF;
    else if (ByteAt(head, 0) == 0xFF && (ByteAt(head, 1) & 0xF0) == 0xF0) Header = HeaderType::ADTS;
    else return;

    if (Header == HeaderType::ADIF) {
        int64_t p = ReadBits(head, 32, 1) ? 107 : 35;
        RateType = ReadBits(head, p, 1) ? BitRateType::VBR : BitRateType::CBR;
        BitRate = static_cast<int32_t>(ReadBits(head, p + 1, 23));
        p += RateType == BitRateType::CBR ? 52 : 32;
        Profile = static_cast<int32_t>(ReadBits(head, p, 2)) + 1;
        SampleRate = kRates[ReadBits(head, p + 2, 4)];
        Channels = static_cast<int32_t>(ReadBits(head, p + 6, 4) + ReadBits(head, p + 10, 4) +
                                        ReadBits(head, p + 14, 4) + ReadBits(head, p + 18, 2));
        return;
    }

    int64_t position = start;
    int64_t total = 0;
    int64_t frames = 0;
    // Frames are at least 7 bytes long, so the walk ends with the file.
    while (true) {
        std::string frame = source(position, 9);
        ++frames;
        if (ReadBits(frame, 0, 12) != 0xFFF) break;
        MPEGVersion = ReadBits(frame, 12, 1) ? 1 : 2;
        Profile = static_cast<int32_t>(ReadBits(frame, 16, 2)) + 1;
        SampleRate = kRates[ReadBits(frame, 18, 4)];
        Channels = static_cast<int32_t>(ReadBits(frame, 23, 3));
        // The frame length follows the four copyright and home bits at bit
        // 30 for both IDs: the 2-bit emphasis field that once stood in front
        // of it in MPEG-4 headers is gone from the standard and from every
        // encoder in use, and reading at 32 gives a wrong length and rate.
        const int64_t lengthAt = 30;
        const int64_t length = ReadBits(frame, lengthAt, 13);
        RateType = ReadBits(frame, lengthAt + 13, 11) == 0x7FF ? BitRateType::VBR : BitRateType::CBR;
        total += length;
        if (RateType == BitRateType::CBR || length < kMinFrame) break;
        position += length;
        if (position >= fileSize) break;
    }
    Frames = frames;
    BitRate = RoundClamped<int32_t>(SampleRate * (total * 8.0 / 1024 / frames));
}

bool TAACfile::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    if (!ID3v2.ReadFromFile(path) || !ID3v1.ReadFromFile(path) || !APEtag.ReadFromFile(path)) return false;
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    Parse([&](int64_t position, int64_t count) { return ReadAt(stream, position, count); }, ID3v2.Size(),
          stream.Size());
    return true;
}

bool TAACfile::IsValid() const {
    return Header != HeaderType::Unknown && Channels != 0 && SampleRate > 0 && BitRate > 0;
}

} // namespace kelvora
