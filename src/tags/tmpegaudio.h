#pragma once
// MPEG audio (layers I to III, MPEG 1, 2 and 2.5) stream facts: the first
// frame header, a Xing or VBRI header in it, and the figures derived from
// them. Owns the ID3v1, ID3v2 and APE tag objects of an MP3 file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tags/tapetag.h"
#include "tags/tid3v1.h"
#include "tags/tid3v2.h"

namespace kelvora {

class TMPEGaudio {
public:
    static constexpr int kBufferSize = 3458;
    static constexpr int kSearchLimit = 1730; // frame starts tried per buffer

    struct VBRData {
        bool Found = false;
        std::string ID; // "Xing" or "VBRI"
        int32_t Frames = 0;
        int32_t Bytes = 0;
    };

    struct FrameData {
        bool Found = false;
        int32_t Position = 0;
        uint16_t Size = 0;
        uint8_t VersionID = 1;    // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
        uint8_t LayerID = 0;      // 1 Layer III, 2 Layer II, 3 Layer I
        uint8_t BitRateID = 0;
        uint8_t SampleRateID = 3;
        uint8_t PaddingBit = 0;
        uint8_t ModeID = 4;       // 0 stereo, 1 joint, 2 dual, 3 mono, 4 unknown
    };

    TMPEGaudio();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);

    static bool IsFrameHeader(const unsigned char* b);
    static FrameData DecodeHeader(const unsigned char* b);
    static int FrameBitRate(const FrameData& frame);   // kbit/s from the table
    static int FrameSampleRate(const FrameData& frame); // Hz
    static int Coefficient(const FrameData& frame);
    static int Padding(const FrameData& frame);
    static int FrameLength(const FrameData& frame);
    // Searches one buffer (offsets 0 to 1729); Position is relative to it.
    static bool FindFrame(std::string_view buffer, FrameData& frame, VBRData& vbr);

    uint16_t BitRate() const;
    uint16_t SampleRate() const;
    std::string ChannelMode() const;
    float Duration() const;
    bool IsValid() const;

    int32_t FileLength() const { return FileLength_; }
    const VBRData& VBR() const { return VBR_; }
    const FrameData& Frame() const { return Frame_; }
    int64_t AudioStart() const { return AudioStart_; }
    int64_t AudioEnd() const { return AudioEnd_; }

    TID3v1 ID3v1;
    TID3v2 ID3v2;
    TAPETag APEtag;

private:
    int32_t FileLength_ = 0;
    VBRData VBR_;
    FrameData Frame_;
    int64_t AudioStart_ = 0;
    int64_t AudioEnd_ = 0;
};

} // namespace kelvora
