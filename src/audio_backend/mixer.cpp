#include "audio_backend/mixer.h"

#include "audio_backend/channellayout.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

namespace kelvora {

namespace {

struct SoxrDeleter {
    void operator()(soxr_t r) const { soxr_delete(r); }
};
using SoxrPtr = std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrDeleter>;

// Source frames asked for at a time when they go through our own buffers.
constexpr int64_t kChunkFrames = 4096;

// Brings interleaved frames from inChans to outChans channels: mono is
// duplicated, stereo averaged to mono, more channels downmixed.
void Remix(const float* in, int inChans, float* out, int outChans, int64_t frames,
           const std::vector<StereoWeights>& downmix) {
    if (inChans == outChans) {
        std::memcpy(out, in, static_cast<size_t>(frames * inChans) * sizeof(float));
        return;
    }
    for (int64_t f = 0; f < frames; ++f) {
        const float* i = in + f * inChans;
        float* o = out + f * outChans;
        float left, right;
        if (inChans == 1) {
            left = right = i[0];
        } else if (inChans == 2) {
            left = i[0];
            right = i[1];
        } else {
            left = right = 0;
            for (int c = 0; c < inChans; ++c) {
                left += i[c] * downmix[c].left;
                right += i[c] * downmix[c].right;
            }
        }
        if (outChans == 1) {
            o[0] = (left + right) * 0.5f;
            continue;
        }
        if (inChans <= 2) {
            o[0] = left;
            o[1] = right;
        } else {
            // More output channels than two: the matching channels as they
            // are, silence for the rest.
            for (int c = 0; c < outChans; ++c)
                o[c] = c < inChans ? i[c] : 0.0f;
            if (outChans == 2) {
                o[0] = left;
                o[1] = right;
            }
            continue;
        }
        for (int c = 2; c < outChans; ++c)
            o[c] = 0.0f;
    }
}

void ToFloat(const uint8_t* in, float* out, int64_t samples, SampleFormat format) {
    switch (format) {
    case SampleFormat::Float32:
        std::memcpy(out, in, static_cast<size_t>(samples) * sizeof(float));
        return;
    case SampleFormat::Int16:
        for (int64_t i = 0; i < samples; ++i) {
            int16_t v;
            std::memcpy(&v, in + 2 * i, sizeof v);
            out[i] = v / 32768.0f;
        }
        return;
    case SampleFormat::Int8:
        for (int64_t i = 0; i < samples; ++i)
            out[i] = (int(in[i]) - 128) / 128.0f;
        return;
    }
}

} // namespace

// The mixer's decoder: produces float frames at the mixer's rate and channel
// count from its sources, one after another.
class Mixer : public Decoder {
public:
    Mixer(int rate, int chans) : rate_(rate), chans_(chans) {}

    int SampleRate() const override { return rate_; }
    int Channels() const override { return chans_; }
    int OriginalBits() const override { return 0; }
    uint32_t ChannelMask() const override { return mask_; }
    int64_t LengthFrames() const override { return -1; }

    // A mixer has no timeline of its own to seek in: the call restarts the
    // position count (the channel keeps it) and the sources carry on from
    // where they are.
    bool Seek(int64_t) override { return true; }

    int64_t Read(float* out, int64_t frames) override;

    bool Add(std::unique_ptr<Channel> channel, int64_t gapFrames, int64_t limitFrames);
    Channel* Current() { return sources_.empty() ? nullptr : sources_.front().channel.get(); }

private:
    struct Source {
        std::unique_ptr<Channel> channel;
        int rate = 0;
        int chans = 0;
        SampleFormat format = SampleFormat::Float32;
        int64_t gapFrames = 0;
        int64_t framesLeft = -1; // output frames still to take; -1: all
        SoxrPtr resampler;       // null when the rates are equal
        std::vector<StereoWeights> downmix;
        std::vector<float> pending; // remixed input the resampler has not taken
        size_t pendingPos = 0;
        bool inputEnded = false;
    };

    int64_t Pull(Source& s, float* out, int64_t frames);
    int64_t Resample(Source& s, float* out, int64_t frames);
    void Retire();

    int rate_;
    int chans_;
    uint32_t mask_ = 0; // the first source's speakers when it has the mixer's channel count
    std::deque<Source> sources_;
    // The source that ended last stays alive until the next one ends, so
    // that a caller still holding it (for its position) is never left with
    // a freed channel; the mixer frees it in the end.
    std::unique_ptr<Channel> finished_;
    std::vector<uint8_t> raw_;
    std::vector<float> staged_;
    bool errorPending_ = false;
};

bool Mixer::Add(std::unique_ptr<Channel> channel, int64_t gapFrames, int64_t limitFrames) {
    const ChannelInfo info = channel->GetInfo();
    if (info.freq <= 0 || info.chans <= 0)
        return false;
    Source s;
    s.rate = info.freq;
    s.chans = info.chans;
    s.format = info.format;
    s.gapFrames = std::max<int64_t>(0, gapFrames);
    s.framesLeft = limitFrames > 0 ? limitFrames : -1;
    s.downmix = StereoDownmix(info.mask, s.chans);
    if (sources_.empty() && !finished_ && s.chans == chans_) mask_ = info.mask;
    if (s.rate != rate_) {
        soxr_error_t error = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        s.resampler.reset(soxr_create(s.rate, rate_, static_cast<unsigned>(chans_), &error, &io, &quality, nullptr));
        if (error || !s.resampler)
            return false;
    }
    s.channel = std::move(channel);
    sources_.push_back(std::move(s));
    return true;
}

void Mixer::Retire() {
    finished_ = std::move(sources_.front().channel);
    sources_.pop_front();
}

// Reads up to `frames` source frames, remixed to the mixer's channels.
// Returns the frames, 0 at the source's end, -1 on its decoding error.
int64_t Mixer::Pull(Source& s, float* out, int64_t frames) {
    const int sourceFrameBytes = BytesPerSample(s.format) * s.chans;
    if (s.chans == chans_ && s.format == SampleFormat::Float32) {
        // Straight into place: nothing touches the samples.
        frames = std::min<int64_t>(frames, std::numeric_limits<uint32_t>::max() / sourceFrameBytes);
        const int64_t bytes = s.channel->GetData(out, static_cast<uint32_t>(frames * sourceFrameBytes));
        return bytes < 0 ? -1 : bytes / sourceFrameBytes;
    }
    frames = std::min(frames, kChunkFrames);
    raw_.resize(std::max(raw_.size(), static_cast<size_t>(frames * sourceFrameBytes)));
    const int64_t bytes = s.channel->GetData(raw_.data(), static_cast<uint32_t>(frames * sourceFrameBytes));
    if (bytes <= 0)
        return bytes < 0 ? -1 : 0;
    const int64_t got = bytes / sourceFrameBytes;
    float* source = out;
    if (s.chans != chans_) {
        staged_.resize(std::max(staged_.size(), static_cast<size_t>(got * s.chans)));
        source = staged_.data();
    }
    ToFloat(raw_.data(), source, got * s.chans, s.format);
    if (source != out)
        Remix(source, s.chans, out, chans_, got, s.downmix);
    return got;
}

int64_t Mixer::Resample(Source& s, float* out, int64_t frames) {
    for (;;) {
        const size_t available = (s.pending.size() - s.pendingPos) / chans_;
        if (available == 0 && !s.inputEnded) {
            s.pending.resize(static_cast<size_t>(kChunkFrames * chans_));
            s.pendingPos = 0;
            const int64_t got = Pull(s, s.pending.data(), kChunkFrames);
            if (got < 0)
                return -1;
            s.pending.resize(static_cast<size_t>(got * chans_));
            if (got == 0)
                s.inputEnded = true;
            continue;
        }
        size_t done = 0, made = 0;
        soxr_error_t error;
        if (available > 0) {
            error = soxr_process(s.resampler.get(), s.pending.data() + s.pendingPos, available, &done, out,
                                 static_cast<size_t>(frames), &made);
            s.pendingPos += done * chans_;
        } else {
            // No more input: drain what the filter still holds.
            error = soxr_process(s.resampler.get(), nullptr, 0, nullptr, out, static_cast<size_t>(frames), &made);
            if (!error && made == 0)
                return 0;
        }
        if (error || (available > 0 && done == 0 && made == 0))
            return -1; // the resampler refuses to move on: end the source rather than spin
        if (made > 0)
            return static_cast<int64_t>(made);
    }
}

int64_t Mixer::Read(float* out, int64_t frames) {
    if (errorPending_) {
        errorPending_ = false;
        return -1;
    }
    int64_t produced = 0;
    while (produced < frames && !sources_.empty()) {
        Source& s = sources_.front();
        float* dst = out + produced * chans_;
        int64_t want = frames - produced;
        if (s.gapFrames > 0) {
            const int64_t n = std::min(want, s.gapFrames);
            std::fill(dst, dst + n * chans_, 0.0f);
            s.gapFrames -= n;
            produced += n;
            continue;
        }
        if (s.framesLeft == 0) {
            Retire();
            continue;
        }
        if (s.framesLeft > 0)
            want = std::min(want, s.framesLeft);
        const int64_t n = s.resampler ? Resample(s, dst, want) : Pull(s, dst, want);
        if (n < 0) {
            Retire();
            if (produced == 0)
                return -1;
            errorPending_ = true;
            break;
        }
        if (n == 0) {
            Retire();
            continue;
        }
        produced += n;
        if (s.framesLeft > 0)
            s.framesLeft -= n;
    }
    return produced;
}

std::unique_ptr<MixerChannel> MixerChannel::Create(int rate, int chans, uint32_t flags) {
    if (rate <= 0 || rate > 1000000 || chans < 1 || chans > 32)
        return nullptr;
    return std::unique_ptr<MixerChannel>(new MixerChannel(std::make_unique<Mixer>(rate, chans), flags));
}

MixerChannel::MixerChannel(std::unique_ptr<Mixer> mixer, uint32_t flags)
    : Channel(std::move(mixer), flags), mixer_(static_cast<Mixer*>(&GetDecoder())) {}

bool MixerChannel::AddChannel(std::unique_ptr<Channel> source, uint32_t, int64_t delayBytes, int64_t lengthBytes) {
    std::lock_guard guard(lock_);
    if (!source || delayBytes < 0 || lengthBytes < 0)
        return false;
    const int frameBytes = FrameBytes();
    if (!mixer_->Add(std::move(source), delayBytes / frameBytes, lengthBytes / frameBytes))
        return false;
    // A mixer that ran out of sources goes on with the new one.
    if (ended_ && !pendingError_) {
        ended_ = false;
        endSyncsFired_ = false;
    }
    return true;
}

Channel* MixerChannel::CurrentSource() {
    std::lock_guard guard(lock_);
    return mixer_->Current();
}

} // namespace kelvora
