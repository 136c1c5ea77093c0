#pragma once
// Loudness of a stream as EBU R128 measures it (ITU-R BS.1770-4 K-weighting
// with the absolute and relative gates), with its sample peak and its true
// peak (4x oversampled), through libebur128. A meter is fed interleaved float
// frames; meters of several tracks together give the album's loudness, gated
// over all of their blocks as if the tracks were one stream.
#include "audio_backend/sampleformat.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <ebur128.h>

namespace kelvora {

struct LoudnessResult {
    bool valid = false;           // false: no block passed the gates (silence) or nothing was fed
    double integratedLufs = 0;    // integrated loudness, LUFS
    double samplePeak = 0;        // largest sample magnitude, linear (1.0 = full scale)
    double truePeak = 0;          // largest inter-sample magnitude, linear (0 when not measured)
};

class LoudnessMeter {
public:
    // channelMask: the speakers of the channels as a WAVE channel mask; 0
    // takes the usual order (L R C LFE Ls Rs, the LFE not counted).
    // truePeak: the 4x oversampled peak is measured too (it costs about as
    // much as the loudness itself); without it Result's truePeak is 0.
    LoudnessMeter(int channels, int sampleRate, uint32_t channelMask = 0, bool truePeak = true);
    ~LoudnessMeter();
    LoudnessMeter(LoudnessMeter&&) noexcept;
    LoudnessMeter& operator=(LoudnessMeter&&) noexcept;

    bool IsValid() const { return state_ != nullptr; }
    int Channels() const { return channels_; }
    int SampleRate() const { return rate_; }
    bool MeasuresTruePeak() const { return truePeak_; }

    void Add(const float* interleaved, int64_t frames);
    // Interleaved integers of `bits` (8 unsigned, 16, 24 in 3 bytes
    // little-endian, or 32).
    void AddPcm(const void* data, size_t bytes, int bits);
    // A channel's block in its sample format.
    void AddSamples(const void* data, size_t bytes, SampleFormat format);

    LoudnessResult Result() const;
    // The loudness of the meters' streams one after the other, and their peaks.
    static LoudnessResult Combined(const std::vector<const LoudnessMeter*>& meters);

private:
    ebur128_state* state_ = nullptr;
    // Peaks count every channel, the LFE too, which the loudness leaves out:
    // a channel the loudness does not weigh makes a second state for them.
    ebur128_state* peaks_ = nullptr;
    int channels_ = 0;
    int rate_ = 0;
    bool truePeak_ = true;
    std::vector<float> scratch_;
};

} // namespace kelvora
