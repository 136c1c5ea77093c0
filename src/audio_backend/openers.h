#pragma once
// The stream openers of the decoder kinds. Each returns null when its decoder
// cannot read the file (wrong format, damaged, missing).
#include "audio_backend/channel.h"

#include <filesystem>
#include <memory>

namespace kelvora {

// Families of files that FFmpeg decodes for us. An opener accepts only the
// codecs of its family, so that e.g. the MP4 opener refuses Apple Lossless
// (which the ALAC opener then takes) and the core opener refuses a FLAC file.
enum class FFmpegFamily {
    Core,     // WAV/AIFF PCM, float, A-law and µ-law, WAV ADPCM (IMA, MS, G.726),
              // MPEG layer 1/2/3, Ogg Vorbis (and Ogg Opus, FLAC, Speex)
    Wma,      // WMA 1/2, Pro, Lossless, Voice in ASF
    Flac,
    Ape,
    WavPack,
    Musepack, // SV7 and SV8
    Mp4,      // AAC (and other non-ALAC codecs) in an MP4 container
    RawAac,   // ADTS or ADIF AAC
    Ac3,
    Alac,     // Apple Lossless in an MP4/CAF container
    Speex,
    Tta,
    Adx,
    Aix,
    Opus,     // Ogg Opus
    Ogg,      // Ogg Vorbis, Opus, FLAC or Speex, by content
};

// factsOnly: the channel serves a probe (its facts; it is not read), so the
// decoder starts no threads of its own and reads what the header gives.
std::unique_ptr<Channel> StreamCreateFile(FFmpegFamily family, const std::filesystem::path& path,
                                          uint32_t flags, bool factsOnly = false);
// MIDI through FluidSynth with the default (or the stream's) sound font;
// rate 0 means 44100.
std::unique_ptr<Channel> MidiStreamCreateFile(const std::filesystem::path& path, uint32_t flags, int rate);
// Tracker modules through libopenmpt.
std::unique_ptr<Channel> MusicLoad(const std::filesystem::path& path, uint32_t flags);
// A .cda stub: the track is read from the CD drive, or from the disc image
// set by SetCdSource.
std::unique_ptr<Channel> CdStreamCreateFile(const std::filesystem::path& path, uint32_t flags);

// Where CD tracks are read from: a device path ("/dev/cdrom") or a disc image
// (.cue/.bin, .toc, .nrg). Empty: the default drive. The environment variable
// KELVORA_CD_SOURCE sets the initial value.
void SetCdSource(const std::string& source);
std::string CdSource();

} // namespace kelvora
