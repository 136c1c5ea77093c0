#pragma once
// The default output device (SDL2 audio) playing one channel at a time, and
// the spectrum of what it last sent to the device.
#include "audio_backend/channel.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct _SDL_AudioStream;
struct fftwf_plan_s;

namespace kelvora {

class PlaybackDevice {
public:
    static constexpr int kFftSize = 1024;
    static constexpr int kFftBins = kFftSize / 2;

    PlaybackDevice();
    ~PlaybackDevice();
    PlaybackDevice(const PlaybackDevice&) = delete;
    PlaybackDevice& operator=(const PlaybackDevice&) = delete;

    // Opens the default device for 16-bit stereo at `rate`; SDL converts to
    // whatever the hardware takes. False with the reason in *error.
    bool Init(int rate = 44100, std::string* error = nullptr);
    // Stops playback and closes the device. Safe to call twice.
    void Free();
    bool IsOpen() const { return device_ != 0; }
    int Rate() const { return rate_; }
    int Channels() const { return kChannels; }

    // Plays `channel` from its position (from the start with `restart`),
    // converted to the device's rate and channels. The device borrows the
    // channel: the owner keeps it alive until Stop, Free or the next Play,
    // after which the device never touches it again. The channel's syncs
    // run on the audio thread as the data is read; an end handler may call
    // Stop or Play there (Stop then cuts the block being read), but must
    // leave freeing the channel to its own thread.
    bool Play(Channel& channel, bool restart = false);
    bool Pause();
    bool Resume();
    void Stop();
    // Moves the playing channel to `bytes` and drops the audio converted
    // ahead of the old position.
    bool SetPosition(int64_t bytes);

    // Playing until the channel has ended and its last audio has gone to the
    // device; Paused; Stopped when nothing plays.
    ActiveState State() const;
    Channel* Current() const;

    // kFftBins magnitudes (0..1, a full-scale sine gives 1 in its bin) of a
    // 1024-point Hann-windowed FFT over the 1024 frames, mixed to mono, that
    // end where the device is heard now (see LatencySeconds).
    std::array<float, kFftBins> GetFFT() const;

    // How far what is heard lags behind the playing channel's read
    // position: the converted audio waiting in the stream plus the part of
    // the device's buffer that has not been played yet (estimated from the
    // time since the device took it). 0 when nothing plays. Without an open
    // device (Render called by hand) a rendered block counts as heard.
    double LatencySeconds() const;
    // Frames of the device's own buffer, 0 while it is closed.
    int BufferFrames() const { return bufferFrames_; }
    // The clock that tells how much of the latest block has been played;
    // given one, a block rendered by hand is heard at the device's rate too.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void SetClock(Clock clock);

    // Fills `bytes` bytes of device output (16-bit stereo at Rate()): what
    // the device's callback runs. Silence when nothing plays or paused.
    void Render(uint8_t* out, int bytes);

private:
    static constexpr int kChannels = 2;
    struct StreamFree {
        void operator()(_SDL_AudioStream* s) const;
    };
    struct PlanFree {
        void operator()(fftwf_plan_s* p) const;
    };
    struct FloatFree {
        void operator()(float* p) const;
    };

    static void Callback(void* self, uint8_t* out, int bytes);
    void Detach(ActiveState channelState);
    void KeepForFft(const int16_t* frames, int count);
    // Frames of the latest rendered block that are still to be heard; under lock_.
    int PendingFrames() const;

    uint32_t device_ = 0;
    int rate_ = 44100;
    int bufferFrames_ = 0;

    // Held by the audio thread while it renders, and by every call that
    // changes what plays: once Stop has returned the channel is free.
    // Recursive so that a sync running inside a render may call Stop or Play.
    mutable std::recursive_mutex lock_;
    Channel* channel_ = nullptr;
    std::unique_ptr<_SDL_AudioStream, StreamFree> stream_;
    std::vector<uint8_t> pull_;
    bool paused_ = false;
    bool ended_ = false;   // the channel delivered its last data
    bool drained_ = false; // ... and all of it has gone to the device
    int renderedFrames_ = 0; // frames of the channel's audio in the latest block
    std::chrono::steady_clock::time_point renderedAt_{};
    Clock clock_;

    mutable std::mutex fftLock_;
    // Ring of mono frames sent to the device, long enough to reach back
    // over a whole device buffer.
    static constexpr int kHistory = 8 * kFftSize;
    std::array<float, kHistory> history_{};
    int historyAt_ = 0;
    std::unique_ptr<float, FloatFree> fftIn_;
    std::unique_ptr<float, FloatFree> fftOut_; // interleaved complex
    std::unique_ptr<fftwf_plan_s, PlanFree> plan_;
    std::array<float, kFftSize> window_{};
};

} // namespace kelvora
