#pragma once
// The probe that admits a file into the list: opens it once with the decoder
// of its extension to learn the kind, length and stream format, and the
// column texts built from what it found.
#include "audio_backend/channel.h"
#include "catalogue/taudioitem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace kelvora {

struct ProbeResult {
    DecoderKind Kind = 0;
    double Duration = 0;
    int32_t SampleRate = 0;
    int32_t Channels = 0;
    int32_t Bits = 0;
    std::string Codec; // where the file's type leaves it open (a WAV's A-law, an Ogg stream's Opus)
};

class FileProbe {
public:
    // ext: the extension from the file's name, dot included (any case).
    // Anything but a regular file (a FIFO, a device, a folder) is refused
    // at once, without being opened. Safe to use one probe per thread.
    // A failed length or format query leaves the probe channel open until
    // the next probe frees it.
    [[nodiscard]] bool ProbeFile(const std::string& ext, const std::filesystem::path& path, ProbeResult& result);
    bool HasOpenChannel() const { return channel_ != nullptr; }

private:
    std::unique_ptr<Channel> channel_;
};

// "Cannot open FILE: REASON" (the system's reason) when the file cannot be
// opened for reading; empty when it can.
std::string UnreadableReason(const std::filesystem::path& file);

// The record of a whole-file row for a probed file.
TAudioItem WholeFileItem(const std::string& fileName, const ProbeResult& probed);

// "Size" texts: FormatSize by the whole 64-bit size; FileSizeText of a file
// on disk (empty when it cannot be found); CdTrackSizeText for a CD track, the
// size of the audio it stands for.
std::string FormatSize(int64_t bytes);
std::string FileSizeText(const std::filesystem::path& path);
std::string CdTrackSizeText(double duration);
// The "Length" text, "hh:nn:ss" (hours modulo 24).
std::string LengthText(double seconds);
// The "File Information" text; a codec, when named, follows as ",Codec:NAME".
std::string InfoText(int32_t sampleRate, int32_t channels, int32_t bits, const std::string& codec = {});
// Size text of a probed file: CdTrackSizeText for kind 7, else FileSizeText.
std::string SizeTextFor(DecoderKind kind, double duration, const std::filesystem::path& path);

} // namespace kelvora
