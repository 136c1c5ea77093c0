#pragma once
// The pipeline's one state record, reused for every entry.
#include "audio_backend/channel.h"
#include "audio_backend/commandline.h"
#include "audio_backend/encoder.h"
#include "audio_backend/opusfileencoder.h"
#include "audio_backend/wmaencoder.h"
#include "settings/outputformats.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kelvora {

// The sample format the effect routines are told they get (32 means float).
struct EffectFormat {
    int EffectBits = 32;
    int EffectRate = 44100;
    int EffectChans = 2;
};

// Everything a target needs, resolved from the settings for one output file.
enum class StoredCheck { None, Flac, WavPack };

struct TargetProfile {
    int TargetFormat = TargetWav;
    int OutRate = 44100;
    int OutBits = 16;
    int OutChans = 2;
    std::string Label;       // for "Couldn't use" + label + " Encoder"; empty for APE
    CommandLine Command;     // program targets
    uint32_t WmaFlags = 0;   // WMA: codec, sample format and VBR flags
    uint32_t WmaBitrate = 0; // WMA: bits per second, or the VBR quality
    OpusParams Opus;         // Opus: bit rate, its mode, complexity, application
    bool Overwrite = true;   // a finished output may replace an older file of its name
    bool VerifyPcm = false;  // a lossless output is decoded whole and compared with its input
    // Instead of that decode: the encoder stores the MD5 of its input, which
    // is compared with ours, and the file's frames are walked without decoding.
    StoredCheck Stored = StoredCheck::None;
};

struct ConversionState {
    std::unique_ptr<Channel> Output; // owns OutputStream (a mixer owns its source)
    Channel* SourceStream = nullptr;
    Channel* OutputStream = nullptr;
    Encoder* encoder = nullptr;      // owned by OutputStream
    std::unique_ptr<kelvora::WmaEncoder> WmaEncoder;
    int OutRate = 44100, OutBits = 16, OutChans = 2;
    int EffectBits = 32, EffectRate = 44100, EffectChans = 2;
    bool IsCueTrack = false;
    int64_t RangeStart = 0, RangeEnd = 0;
    // Set by the progress dialog on the GUI thread; a batch's workers read it.
    std::atomic<bool> CancelRequested{false};
    bool RangeEndReached = false;
    int32_t DoneCount = 0;
    int32_t ProgressBase = 0;

    EffectFormat Effects() const { return {EffectBits, EffectRate, EffectChans}; }
    // Releases the streams and encoders of the current entry.
    void ReleaseEntry();
};

} // namespace kelvora
