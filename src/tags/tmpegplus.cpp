#include "tags/tmpegplus.h"

#include <array>
#include <cmath>

#include "encoding/bytefields.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {

constexpr std::array<int32_t, 4> kRates = {44100, 48000, 37800, 32000};

// SV8 sizes: 7 bits a byte, high bit set on all but the last byte.
bool ReadVarSize(std::string_view b, size_t& pos, uint64_t& value) {
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (pos >= b.size()) return false;
        auto c = static_cast<unsigned char>(b[pos++]);
        value = (value << 7) | (c & 0x7F);
        if (!(c & 0x80)) return true;
    }
    return false;
}

} // namespace

TMPEGplus::TMPEGplus() { ResetData(); }

void TMPEGplus::ResetData() {
    FileSize = 0;
    StreamVersion = 0;
    SampleRate = 0;
    ChannelModeID = 0;
    FrameCount = 0;
    BitRateNominal = 0;
    Samples = 0;
    Valid = false;
    ID3v1.ResetData();
    ID3v2.ResetData();
    APEtag.ResetData();
}

bool TMPEGplus::ParseVersion8(std::string_view b) {
    // Packets follow the magic: a 2-letter key, the packet size (key and
    // size included), the payload. The stream header "SH" comes first.
    size_t pos = 4;
    for (int packets = 0; packets < 16 && pos + 2 < b.size(); ++packets) {
        const size_t start = pos;
        std::string_view key = b.substr(pos, 2);
        pos += 2;
        uint64_t size = 0;
        if (!ReadVarSize(b, pos, size) || size < pos - start) return false;
        if (key == "SH") {
            size_t p = pos + 4 + 1; // CRC, stream version
            uint64_t samples = 0;
            uint64_t silence = 0;
            if (!ReadVarSize(b, p, samples) || !ReadVarSize(b, p, silence) || p + 2 > b.size()) return false;
            StreamVersion = 8;
            Samples = static_cast<int64_t>(samples - std::min(samples, silence));
            SampleRate = kRates[(ByteAt(b, p) >> 5) & 3];
            const int channels = (ByteAt(b, p + 1) >> 4) + 1;
            const bool midSide = (ByteAt(b, p + 1) >> 3) & 1;
            ChannelModeID = channels == 2 ? (midSide ? 2 : 1) : 0;
            return true;
        }
        pos = start + static_cast<size_t>(std::min<uint64_t>(size, b.size()));
    }
    return false;
}

bool TMPEGplus::Parse(std::string_view b) {
    if (b.size() < 32) return false;
    if (b.substr(0, 4) == "MPCK") return ParseVersion8(b);
    const uint32_t first = LE32(b, 0);
    const uint32_t second = LE32(b, 4);
    if (first == 0x072B504D) StreamVersion = 7;
    else if (first == 0x172B504D) StreamVersion = 71;
    else {
        switch ((ByteAt(b, 1) >> 1) & 15) {
        case 3: StreamVersion = 4; break;
        case 7: StreamVersion = 5; break;
        case 11: StreamVersion = 6; break;
        default: StreamVersion = 0;
        }
    }
    if (StreamVersion == 0) return false;
    SampleRate = kRates[ByteAt(b, 10) & 3];
    if (StreamVersion == 7 || StreamVersion == 71) ChannelModeID = (ByteAt(b, 11) & 0x40) ? 2 : 1;
    else ChannelModeID = (ByteAt(b, 2) & 127) ? 2 : 1;
    FrameCount = StreamVersion == 4 ? second >> 16 : second;
    BitRateNominal = (StreamVersion == 4 || StreamVersion == 5) ? static_cast<int32_t>(first >> 23) : 0;
    return true;
}

bool TMPEGplus::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    const bool id3 = ID3v2.ReadFromFile(path);
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    FileSize = stream.Size();
    std::string head = ReadAt(stream, id3 ? ID3v2.Size() : 0, kHeadBytes);
    if (head.size() < 32) return false;
    Parse(head);
    Valid = StreamVersion != 0 && FileSize > 0;
    if (Valid) {
        (void)ID3v1.ReadFromFile(path);
        (void)APEtag.ReadFromFile(path);
    }
    return true;
}

std::string TMPEGplus::ChannelMode() const {
    switch (ChannelModeID) {
    case 1: return "Stereo";
    case 2: return "Joint Stereo";
    default: return "Unknown";
    }
}

int32_t TMPEGplus::BitRate() const {
    const double audioBytes = static_cast<double>(FileSize) - ID3v2.Size() - APEtag.Size() - (ID3v1.Exists() ? 128 : 0);
    if (StreamVersion == 8) {
        if (Samples <= 0 || SampleRate <= 0) return 0;
        return RoundClamped<int32_t>(audioBytes * 8 / (static_cast<double>(Samples) / SampleRate) / 1000);
    }
    if (BitRateNominal != 0 || FrameCount == 0) return BitRateNominal;
    return RoundClamped<int32_t>(audioBytes * 8 * (SampleRate / 1000.0) / FrameCount / 1152);
}

} // namespace kelvora
