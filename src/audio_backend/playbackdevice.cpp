#include "audio_backend/playbackdevice.h"

#include "audio_backend/ondemandlibraries.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fftw3.h>

namespace kelvora {

namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

SDL_AudioFormat SdlFormat(SampleFormat format) {
    switch (format) {
    case SampleFormat::Int8:
        return AUDIO_U8;
    case SampleFormat::Int16:
        return AUDIO_S16SYS;
    case SampleFormat::Float32:
        return AUDIO_F32SYS;
    }
    return AUDIO_S16SYS;
}

// The largest block pulled from a channel in one read.
constexpr int kPullBytes = 19200;

} // namespace

void PlaybackDevice::StreamFree::operator()(_SDL_AudioStream* s) const { Sdl()->SDL_FreeAudioStream(s); }
void PlaybackDevice::PlanFree::operator()(fftwf_plan_s* p) const {
    std::lock_guard guard(PlannerLock());
    fftwf_destroy_plan(p);
}
void PlaybackDevice::FloatFree::operator()(float* p) const { fftwf_free(p); }

PlaybackDevice::PlaybackDevice() {
    fftIn_.reset(fftwf_alloc_real(kFftSize));
    fftOut_.reset(reinterpret_cast<float*>(fftwf_alloc_complex(kFftSize / 2 + 1)));
    {
        std::lock_guard guard(PlannerLock());
        plan_.reset(fftwf_plan_dft_r2c_1d(kFftSize, fftIn_.get(), reinterpret_cast<fftwf_complex*>(fftOut_.get()),
                                          FFTW_ESTIMATE));
    }
    for (int i = 0; i < kFftSize; ++i) window_[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / kFftSize));
}

PlaybackDevice::~PlaybackDevice() { Free(); }

bool PlaybackDevice::Init(int rate, std::string* error) {
    Free();
    if (rate <= 0) rate = 44100;
    // The library opens here; every other use comes after a device or a
    // stream was made through it.
    if (std::string why; !Sdl(&why)) {
        if (error) *error = UiText("Engine", "Cannot start the sound system. ") + why;
        return false;
    }
    if (Sdl()->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = UiText("Engine", "Cannot start the sound system. ") + Sdl()->SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = 1024;
    want.callback = &PlaybackDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the hardware's format itself.
    const SDL_AudioDeviceID id = Sdl()->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        if (error) *error = UiText("Engine", "Cannot open the sound device. ") + Sdl()->SDL_GetError();
        Sdl()->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_ = rate;
    bufferFrames_ = have.samples;
    device_ = id;
    Sdl()->SDL_PauseAudioDevice(device_, 0);
    return true;
}

void PlaybackDevice::Free() {
    Stop();
    if (device_ == 0) return;
    // Not under lock_: closing waits for the audio thread, which takes it.
    Sdl()->SDL_CloseAudioDevice(device_);
    device_ = 0;
    bufferFrames_ = 0;
    Sdl()->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void PlaybackDevice::Callback(void* self, uint8_t* out, int bytes) {
    static_cast<PlaybackDevice*>(self)->Render(out, bytes);
}

bool PlaybackDevice::Play(Channel& channel, bool restart) {
    std::lock_guard guard(lock_);
    if (channel_ && channel_ != &channel) Detach(ActiveState::Stopped);
    if (restart && !channel.SetPosition(0)) return false;
    const ChannelInfo info = channel.GetInfo();
    if (info.freq <= 0 || info.chans <= 0 || !Sdl()) return false;
    if (channel_ != &channel || restart || ended_) {
        stream_.reset(Sdl()->SDL_NewAudioStream(SdlFormat(info.format), uint8_t(info.chans), info.freq, AUDIO_S16SYS,
                                         kChannels, rate_));
        if (!stream_) {
            channel_ = nullptr;
            return false;
        }
        pull_.resize(kPullBytes);
        ended_ = drained_ = false;
    }
    channel_ = &channel;
    paused_ = false;
    channel.SetState(ActiveState::Playing);
    return true;
}

bool PlaybackDevice::Pause() {
    std::lock_guard guard(lock_);
    if (!channel_ || drained_) return false;
    paused_ = true;
    channel_->SetState(ActiveState::Paused);
    return true;
}

bool PlaybackDevice::Resume() {
    std::lock_guard guard(lock_);
    if (!channel_ || !paused_) return false;
    paused_ = false;
    channel_->SetState(ActiveState::Playing);
    return true;
}

void PlaybackDevice::Stop() {
    std::lock_guard guard(lock_);
    if (channel_) Detach(ActiveState::Stopped);
    std::lock_guard fft(fftLock_);
    history_.fill(0);
}

void PlaybackDevice::Detach(ActiveState channelState) {
    channel_->SetState(channelState);
    channel_ = nullptr;
    stream_.reset();
    paused_ = ended_ = drained_ = false;
    renderedFrames_ = 0;
}

bool PlaybackDevice::SetPosition(int64_t bytes) {
    std::lock_guard guard(lock_);
    if (!channel_ || !channel_->SetPosition(bytes)) return false;
    Sdl()->SDL_AudioStreamClear(stream_.get());
    ended_ = drained_ = false;
    // What is still heard of the old position no longer counts: the cursor
    // and the analyser move to the new one at once.
    renderedFrames_ = 0;
    return true;
}

ActiveState PlaybackDevice::State() const {
    std::lock_guard guard(lock_);
    if (!channel_ || drained_) return ActiveState::Stopped;
    return paused_ ? ActiveState::Paused : ActiveState::Playing;
}

Channel* PlaybackDevice::Current() const {
    std::lock_guard guard(lock_);
    return channel_;
}

void PlaybackDevice::Render(uint8_t* out, int bytes) {
    std::lock_guard guard(lock_);
    constexpr int frameBytes = kChannels * 2;
    if (bytes <= 0) return;
    int done = 0;
    const bool live = channel_ && !paused_ && !drained_;
    while (live && channel_ && done < bytes) {
        const int available = Sdl()->SDL_AudioStreamAvailable(stream_.get());
        if (available > 0) {
            const int want = std::min(available, bytes - done);
            const int got = Sdl()->SDL_AudioStreamGet(stream_.get(), out + done, want - want % frameBytes);
            if (got <= 0) break;
            done += got;
            continue;
        }
        if (ended_) {
            drained_ = true;
            break;
        }
        const ChannelInfo info = channel_->GetInfo();
        const int channelFrame = channel_->FrameBytes();
        // Enough source frames for the rest of this block, never less than one.
        const int64_t deviceFrames = (bytes - done) / frameBytes;
        const int64_t sourceFrames = deviceFrames * info.freq / rate_ + 1;
        const int64_t pull = std::clamp<int64_t>(sourceFrames * channelFrame, channelFrame,
                                                 kPullBytes - kPullBytes % channelFrame);
        Channel* reading = channel_;
        int64_t n = reading->GetData(pull_.data(), uint32_t(pull));
        if (channel_ != reading) break; // a sync stopped or replaced it
        if (n > 0) {
            if (Sdl()->SDL_AudioStreamPut(stream_.get(), pull_.data(), int(n)) != 0) n = -1;
        }
        if (n <= 0) {
            ended_ = true;
            Sdl()->SDL_AudioStreamFlush(stream_.get());
        }
    }
    if (done < bytes) std::memset(out + done, 0, size_t(bytes - done));
    renderedFrames_ = live ? done / frameBytes : 0;
    renderedAt_ = clock_ ? clock_() : std::chrono::steady_clock::now();
    if (live) KeepForFft(reinterpret_cast<const int16_t*>(out), bytes / frameBytes);
}

void PlaybackDevice::SetClock(Clock clock) {
    std::lock_guard guard(lock_);
    clock_ = std::move(clock);
}

int PlaybackDevice::PendingFrames() const {
    if ((device_ == 0 && !clock_) || renderedFrames_ <= 0) return 0;
    // The device took the block when Render returned and plays it from then
    // on (SDL asks for the next block as the previous one starts to play).
    const auto now = clock_ ? clock_() : std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - renderedAt_).count();
    const int64_t played = static_cast<int64_t>(elapsed * rate_);
    return static_cast<int>(std::max<int64_t>(0, renderedFrames_ - played));
}

double PlaybackDevice::LatencySeconds() const {
    std::lock_guard guard(lock_);
    if (!channel_ || !stream_) return 0;
    const int waiting = Sdl()->SDL_AudioStreamAvailable(stream_.get()) / (kChannels * 2);
    return double(waiting + PendingFrames()) / rate_;
}

void PlaybackDevice::KeepForFft(const int16_t* frames, int count) {
    std::lock_guard guard(fftLock_);
    for (int i = std::max(0, count - kHistory); i < count; ++i) {
        float sum = 0;
        for (int c = 0; c < kChannels; ++c) sum += frames[i * kChannels + c];
        history_[historyAt_] = sum / (kChannels * 32768.0f);
        historyAt_ = (historyAt_ + 1) % kHistory;
    }
}

std::array<float, PlaybackDevice::kFftBins> PlaybackDevice::GetFFT() const {
    std::array<float, kFftBins> bins{};
    int lag = 0;
    {
        std::lock_guard guard(lock_);
        lag = std::min(PendingFrames(), kHistory - kFftSize);
    }
    std::lock_guard guard(fftLock_);
    float* in = fftIn_.get();
    // The window ends `lag` frames before the newest frame sent.
    const int first = historyAt_ - lag - kFftSize + 2 * kHistory;
    for (int i = 0; i < kFftSize; ++i) in[i] = history_[(first + i) % kHistory] * window_[i];
    fftwf_execute(plan_.get());
    // The Hann window's sum is kFftSize / 2; a sine of amplitude 1 centred in
    // a bin gives |X| = kFftSize / 4 there.
    const float* out = fftOut_.get();
    for (int k = 0; k < kFftBins; ++k) {
        const float magnitude = std::hypot(out[2 * k], out[2 * k + 1]) / (kFftSize / 4.0f);
        bins[k] = std::min(magnitude, 1.0f);
    }
    return bins;
}

} // namespace kelvora
