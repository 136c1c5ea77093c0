#pragma once
// A decoder for tests whose samples are computed from the frame index, so that
// positions and lengths can be checked exactly.
#include "audio_backend/decoder.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace synth {

class SyntheticDecoder : public kelvora::Decoder {
public:
    using Signal = std::function<float(int64_t frame, int channel)>;

    // Default signal: sample (frame, c) is frame * channels + c, exact in a
    // float up to 2^24.
    SyntheticDecoder(int rate, int channels, int64_t frames, Signal signal = {})
        : rate_(rate), channels_(channels), length_(frames), signal_(std::move(signal)) {
        if (!signal_)
            signal_ = [channels](int64_t f, int c) { return static_cast<float>(f * channels + c); };
    }
    ~SyntheticDecoder() override {
        if (destroyed_)
            *destroyed_ = true;
    }

    int SampleRate() const override { return rate_; }
    int Channels() const override { return channels_; }
    int OriginalBits() const override { return 16; }
    int64_t LengthFrames() const override { return length_; }

    int64_t Read(float* out, int64_t frames) override {
        if (failAt_ >= 0 && position_ >= failAt_)
            return -1;
        int64_t n = std::min(frames, length_ - position_);
        if (failAt_ >= 0)
            n = std::min(n, failAt_ - position_);
        for (int64_t f = 0; f < n; ++f)
            for (int c = 0; c < channels_; ++c)
                out[f * channels_ + c] = signal_(position_ + f, c);
        position_ += n;
        return n;
    }
    bool Seek(int64_t frame) override {
        if (frame < 0 || frame > length_)
            return false;
        position_ = frame;
        return true;
    }

    void Extend(int64_t frames) { length_ += frames; }
    void FailAt(int64_t frame) { failAt_ = frame; }
    void WatchDestruction(std::shared_ptr<bool> flag) { destroyed_ = std::move(flag); }
    int64_t Position() const { return position_; }

private:
    int rate_;
    int channels_;
    int64_t length_;
    Signal signal_;
    int64_t position_ = 0;
    int64_t failAt_ = -1;
    std::shared_ptr<bool> destroyed_;
};

} // namespace synth
