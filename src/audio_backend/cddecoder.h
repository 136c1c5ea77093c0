#pragma once
// Audio CD tracks named by a .cda stub, read through libcdio (a drive or a
// disc image) with cdparanoia's verified reads: 44100 Hz, 2 channels, 16 bits.
#include "audio_backend/decoder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {

// The fields of the 44-byte RIFF "CDDA" stub a desktop shows for a track.
struct CdaStub {
    int track = 0;
    uint32_t serial = 0;
    uint32_t startSector = 0;
    uint32_t sectors = 0;
};

class CdDecoder : public Decoder {
public:
    static constexpr int FramesPerSector = 588; // 2352 bytes of 16-bit stereo

    // Nothing when the bytes are not a well-formed stub.
    static std::optional<CdaStub> ParseStub(const std::string& bytes);

    // Null when the stub is malformed, the source cannot be opened, or the
    // disc has no audio track of the stub's number. `source` is a device,
    // a disc image (.cue/.bin, .toc, .nrg) or empty for the default drive.
    static std::unique_ptr<CdDecoder> Open(const std::filesystem::path& stub, const std::string& source);
    ~CdDecoder() override;

    int SampleRate() const override { return 44100; }
    int Channels() const override { return 2; }
    int OriginalBits() const override { return 16; }
    int64_t LengthFrames() const override { return sectors_ * FramesPerSector; }
    int64_t Read(float* out, int64_t frames) override;
    bool Seek(int64_t frame) override;

private:
    struct Reader;

    CdDecoder(std::unique_ptr<Reader> reader, int32_t firstSector, int64_t sectors);
    bool LoadSector(int64_t index);

    std::unique_ptr<Reader> reader_;
    int32_t firstSector_;
    int64_t sectors_;
    int64_t position_ = 0;
    int64_t loadedSector_ = -1; // index within the track of sector_
    std::vector<int16_t> sector_;
};

} // namespace kelvora
