#include "tags/tspeex.h"

#include <cmath>

#include "encoding/bytefields.h"
#include "tags/oggpage.h"
#include "tags/tagio.h"
#include "encoding/textcodec.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {
constexpr std::string_view kVorbisId("\x01vorbis", 7);
constexpr std::string_view kVorbisComment("\x03vorbis", 7);
constexpr std::string_view kSpeexId = "Speex   ";
constexpr int64_t kMaxCommentBytes = 16 << 20;
} // namespace

TSpeex::TSpeex() { ResetData(); }

void TSpeex::ResetData() {
    FileSize = 0;
    Channels = 0;
    SampleRate = 0;
    BitRateNominal = 0;
    Samples = 0;
    Version.clear();
    VorbisComment.ResetData();
    IsSpeex = false;
}

bool TSpeex::ParseFirstPacket(std::string_view packet) {
    if (packet.substr(0, 7) == kVorbisId && packet.size() >= 30) {
        IsSpeex = false;
        Channels = ByteAt(packet, 11);
        SampleRate = static_cast<uint16_t>(LE32(packet, 12));
        BitRateNominal = RoundClamped<uint16_t>(static_cast<int32_t>(LE32(packet, 20)) / 1000.0);
        return true;
    }
    if (packet.substr(0, 8) == kSpeexId && packet.size() >= 80) {
        IsSpeex = true;
        Version = TrimControl(packet.substr(8, 20));
        SampleRate = static_cast<uint16_t>(LE32(packet, 36));
        Channels = static_cast<uint8_t>(LE32(packet, 48));
        return true;
    }
    return false;
}

void TSpeex::ParseCommentPacket(std::string_view packet) {
    if (IsSpeex) {
        VorbisComment.Parse(packet);
    } else if (packet.substr(0, 7) == kVorbisComment) {
        VorbisComment.Parse(packet.substr(7));
    }
}

bool TSpeex::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    FileSize = stream.Size();
    OggPage first;
    if (!OggPage::Read(stream, 0, first)) return false;
    int64_t size = 0;
    for (unsigned char v : first.Lacing) {
        size += v;
        if (v < 255) break;
    }
    if (!ParseFirstPacket(ReadAt(stream, first.HeaderLength(), size))) return false;
    // The comment packet may run over a few pages; the walk stops after the
    // tenth page of the stream.
    OggPacket comments = OggPage::ReadPacket(stream, first.TotalLength(), kMaxCommentBytes, 11);
    ParseCommentPacket(comments.Bytes);
    Samples = static_cast<int32_t>(OggPage::LastGranule(stream, FileSize));
    return true;
}

float TSpeex::Duration() const {
    if (Samples > 0) return SampleRate > 0 ? static_cast<float>(Samples) / SampleRate : 0.0f;
    if (BitRateNominal != 0 && Channels != 0)
        return static_cast<float>(FileSize / static_cast<double>(BitRateNominal) / Channels / 125 * 2);
    return 0.0f;
}

uint16_t TSpeex::BitRate() const {
    float duration = Duration();
    return duration > 0 ? RoundClamped<uint16_t>(FileSize / static_cast<double>(duration) / 125) : 0;
}

bool TSpeex::IsValid() const {
    return (Channels == 1 || Channels == 2) && SampleRate != 0 && Duration() > 0.1f && BitRate() != 0;
}

std::string TSpeex::ChannelMode() const {
    return Channels == 1 ? "Mono" : Channels == 2 ? "Stereo" : "Unknown";
}

float TSpeex::Ratio() const {
    if (!IsValid()) return 0.0f;
    return static_cast<float>(FileSize / (static_cast<double>(Samples) * (Channels * 16 / 8) + 44) * 100);
}

} // namespace kelvora
