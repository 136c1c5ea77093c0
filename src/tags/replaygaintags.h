#pragma once
// ReplayGain 2.0 values (reference -18 LUFS) in a file's own tag: Vorbis
// comments (FLAC, Ogg Vorbis, Speex), R128_TRACK_GAIN and R128_ALBUM_GAIN
// for Opus (reference -23 LUFS, no peaks), APEv2 (Monkey's Audio, WavPack, Musepack), ID3v2
// TXXX frames (MP3), MP4 freeform atoms under com.apple.iTunes, and WMA
// attributes. Other tags and the audio stay as they are. A file under its
// final name is changed through a safe rewrite (a copy that replaces it
// whole); a conversion's output under its hidden name directly.
#include <filesystem>
#include <optional>
#include <string>

#include "audio_backend/loudnessmeter.h"

namespace kelvora {

struct ReplayGainValues {
    std::optional<double> TrackGain, TrackPeak, AlbumGain, AlbumPeak; // dB, linear
    bool Empty() const { return !TrackGain && !TrackPeak && !AlbumGain && !AlbumPeak; }
};

inline constexpr double kReplayGainReferenceLufs = -18.0;
// The reference of Opus's R128 gains.
inline constexpr double kR128ReferenceLufs = -23.0;

// The gain that brings a loudness to the reference, in dB.
double ReplayGainOf(double integratedLufs);
// "-6.54 dB" and "0.988547", as the tags hold them.
std::string GainText(double dB);
std::string PeakText(double linear);
// "Track gain -6.54 dB, peak 0.988547; album gain ..." (empty when none is set).
std::string ReplayGainSummary(const ReplayGainValues& values);

// Track values from a measurement (nothing for silence).
void SetTrackValues(ReplayGainValues& values, const LoudnessResult& result);
void SetAlbumValues(ReplayGainValues& values, const LoudnessResult& result);

// Writes the values that are set (a value not set is left as the file has
// it). False with the reason when the file's kind takes no ReplayGain tag
// or writing failed; the file is then unchanged. `named`: the name that
// tells the file's kind when `path` is a hidden work file without it.
[[nodiscard]] bool WriteReplayGain(const std::filesystem::path& path, const ReplayGainValues& values,
                                   std::string* error = nullptr, const std::filesystem::path& named = {});
// Whether files of this name's kind take ReplayGain tags here.
bool TakesReplayGain(const std::filesystem::path& path);
// The values the file's tag holds (none when it has none or cannot be read).
ReplayGainValues ReadReplayGain(const std::filesystem::path& path);

} // namespace kelvora
