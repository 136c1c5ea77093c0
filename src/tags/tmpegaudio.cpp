#include "tags/tmpegaudio.h"

#include <algorithm>
#include <cmath>

#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {

// [MPEG 1 | MPEG 2 and 2.5][layer I, II, III][bit-rate index], kbit/s
constexpr int kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

// [version id][sample-rate index], Hz (version 1 is reserved)
constexpr int kSampleRates[4][4] = {
    {11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};

constexpr const char* kModes[5] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};

constexpr int kMpeg1 = 3;

uint32_t BigEndian32(const unsigned char* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

} // namespace

TMPEGaudio::TMPEGaudio() { ResetData(); }

void TMPEGaudio::ResetData() {
    FileLength_ = 0;
    VBR_ = VBRData{};
    Frame_ = FrameData{};
    AudioStart_ = 0;
    AudioEnd_ = 0;
    ID3v1.ResetData();
    ID3v2.ResetData();
    APEtag.ResetData();
}

bool TMPEGaudio::IsFrameHeader(const unsigned char* b) {
    return b[0] == 0xFF && b[1] >= 0xE0 && ((b[1] >> 3) & 3) != 1 && ((b[1] >> 1) & 3) != 0 && b[2] < 0xF0 &&
           b[2] > 0x0F && ((b[2] >> 2) & 3) != 3 && (b[3] & 3) != 2;
}

TMPEGaudio::FrameData TMPEGaudio::DecodeHeader(const unsigned char* b) {
    FrameData frame;
    frame.VersionID = (b[1] >> 3) & 3;
    frame.LayerID = (b[1] >> 1) & 3;
    frame.BitRateID = b[2] >> 4;
    frame.SampleRateID = (b[2] >> 2) & 3;
    frame.PaddingBit = (b[2] >> 1) & 1;
    frame.ModeID = b[3] >> 6;
    return frame;
}

int TMPEGaudio::FrameBitRate(const FrameData& frame) {
    if (frame.LayerID < 1 || frame.LayerID > 3 || frame.VersionID == 1) return 0;
    return kBitRates[frame.VersionID == kMpeg1 ? 0 : 1][3 - frame.LayerID][frame.BitRateID & 15];
}

int TMPEGaudio::FrameSampleRate(const FrameData& frame) { return kSampleRates[frame.VersionID & 3][frame.SampleRateID & 3]; }

int TMPEGaudio::Coefficient(const FrameData& frame) {
    if (frame.VersionID == kMpeg1) return frame.LayerID == 3 ? 48 : 144;
    if (frame.LayerID == 3) return 24;
    return frame.LayerID == 1 ? 72 : 144;
}

int TMPEGaudio::Padding(const FrameData& frame) {
    if (!frame.PaddingBit) return 0;
    return frame.LayerID == 3 ? 4 : 1;
}

int TMPEGaudio::FrameLength(const FrameData& frame) {
    int rate = FrameSampleRate(frame);
    if (rate == 0) return 0;
    return static_cast<int>(int64_t(Coefficient(frame)) * FrameBitRate(frame) * 1000 / rate) + Padding(frame);
}

bool TMPEGaudio::FindFrame(std::string_view buffer, FrameData& frame, VBRData& vbr) {
    const auto* data = reinterpret_cast<const unsigned char*>(buffer.data());
    const size_t size = buffer.size();
    const size_t searchable = kBufferSize - 1;
    for (size_t offset = 0; offset < kSearchLimit && offset + 4 <= size; ++offset) {
        if (!IsFrameHeader(data + offset)) continue;
        FrameData candidate = DecodeHeader(data + offset);
        size_t next = offset + static_cast<size_t>(FrameLength(candidate));
        // a frame counts only when a second header follows at its end
        if (next > searchable || next + 4 > size || !IsFrameHeader(data + next)) continue;
        frame = candidate;
        frame.Found = true;
        frame.Position = static_cast<int32_t>(offset);
        frame.Size = static_cast<uint16_t>(next - offset);

        bool mono = frame.ModeID == 3;
        size_t at = offset + (frame.VersionID == kMpeg1 ? (mono ? 21 : 36) : (mono ? 13 : 21));
        std::string_view marker = at + 4 <= size ? buffer.substr(at, 4) : std::string_view{};
        if (marker == "Xing" && at + 16 <= size) {
            vbr = {true, "Xing", static_cast<int32_t>(BigEndian32(data + at + 8)),
                   static_cast<int32_t>(BigEndian32(data + at + 12))};
        } else if (marker == "VBRI" && at + 18 <= size) {
            vbr = {true, "VBRI", static_cast<int32_t>(BigEndian32(data + at + 14)),
                   static_cast<int32_t>(BigEndian32(data + at + 10))};
        }
        return true;
    }
    return false;
}

bool TMPEGaudio::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) return false;
    if (!ID3v2.ReadFromFile(path) || !ID3v1.ReadFromFile(path)) return true;

    int64_t size = stream.Size();
    if (size < 0) return false;
    FileLength_ = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
    int64_t start = ID3v2.Size();
    std::string buffer(kBufferSize, '\0');
    while (true) {
        if (!stream.Seek(start)) return false;
        int64_t got = stream.Read(buffer.data(), kBufferSize);
        if (got < 0) return false;
        if (FindFrame(std::string_view(buffer.data(), static_cast<size_t>(got)), Frame_, VBR_)) {
            Frame_.Position = static_cast<int32_t>(start + Frame_.Position);
            break;
        }
        if (got < kBufferSize) break;
        start += got;
    }
    if (!Frame_.Found) {
        ResetData();
        return true;
    }
    AudioStart_ = Frame_.Position;
    AudioEnd_ = FileLength_ - ID3v1.TotalSize();
    return true;
}

uint16_t TMPEGaudio::BitRate() const {
    if (VBR_.Found && VBR_.Frames > 0) {
        int rate = FrameSampleRate(Frame_);
        double value = (double(VBR_.Bytes) / VBR_.Frames - Padding(Frame_)) * rate / Coefficient(Frame_) / 1000;
        return static_cast<uint16_t>(std::nearbyint(std::clamp(value, 0.0, 65535.0)));
    }
    return static_cast<uint16_t>(FrameBitRate(Frame_));
}

uint16_t TMPEGaudio::SampleRate() const { return static_cast<uint16_t>(FrameSampleRate(Frame_)); }

std::string TMPEGaudio::ChannelMode() const { return kModes[Frame_.ModeID <= 4 ? Frame_.ModeID : 4]; }

float TMPEGaudio::Duration() const {
    if (!Frame_.Found) return 0;
    int rate = FrameSampleRate(Frame_);
    if (rate == 0) return 0;
    if (VBR_.Found && VBR_.Frames > 0) return static_cast<float>(double(Coefficient(Frame_)) * VBR_.Frames * 8 / rate);
    int bitRate = FrameBitRate(Frame_);
    if (bitRate == 0) return 0;
    return static_cast<float>(double(AudioEnd_ - AudioStart_) / bitRate / 1000 * 8);
}

bool TMPEGaudio::IsValid() const {
    return Frame_.Found && BitRate() >= 8 && BitRate() <= 448 && Duration() >= 0.1f;
}

} // namespace kelvora
