#include "audio_backend/channel.h"

#include "audio_backend/effect.h"
#include "audio_backend/encoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kelvora {

namespace {

bool IsPositionSync(SyncType type) { return type == SyncType::Pos || type == SyncType::MixtimePos; }
bool IsEndSync(SyncType type) { return type == SyncType::End || type == SyncType::MixtimeEnd; }

// Peak of one sample in the channel's format, on the 0..32768 scale.
uint32_t SamplePeak(const uint8_t* p, SampleFormat format) {
    switch (format) {
    case SampleFormat::Int8:
        return static_cast<uint32_t>(std::abs(int(*p) - 128)) * 256;
    case SampleFormat::Int16: {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<uint32_t>(std::abs(int(v)));
    }
    case SampleFormat::Float32: {
        float v;
        std::memcpy(&v, p, sizeof v);
        if (!(std::fabs(v) < 1.0f)) // also NaN
            return std::isnan(v) ? 0 : 32768;
        return static_cast<uint32_t>(std::lround(std::fabs(v) * 32768.0f));
    }
    }
    return 0;
}

} // namespace

void ConvertFromFloat(const float* in, void* out, int64_t samples, SampleFormat format) {
    switch (format) {
    case SampleFormat::Float32:
        if (static_cast<const void*>(in) != out)
            std::memmove(out, in, static_cast<size_t>(samples) * sizeof(float));
        return;
    case SampleFormat::Int16: {
        auto* o = static_cast<int16_t*>(out);
        int64_t i = 0;
#if defined(__SSE2__)
        // Eight at a time: the same rule as the loop below (cvtps rounds to
        // nearest, ties to even; NaN is masked to 0 first).
        const __m128 scale = _mm_set1_ps(32768.0f), low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
        for (; i + 8 <= samples; i += 8) {
            __m128 a = _mm_mul_ps(_mm_loadu_ps(in + i), scale);
            __m128 b = _mm_mul_ps(_mm_loadu_ps(in + i + 4), scale);
            a = _mm_min_ps(_mm_max_ps(_mm_and_ps(a, _mm_cmpord_ps(a, a)), low), high);
            b = _mm_min_ps(_mm_max_ps(_mm_and_ps(b, _mm_cmpord_ps(b, b)), low), high);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i),
                             _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
        }
#endif
        for (; i < samples; ++i) {
            float v = in[i] * 32768.0f;
            // The comparisons are written so that NaN falls through to 0.
            if (v >= 32767.0f)
                o[i] = 32767;
            else if (v <= -32768.0f)
                o[i] = -32768;
            else if (v == v)
                o[i] = static_cast<int16_t>(std::lrint(v));
            else
                o[i] = 0;
        }
        return;
    }
    case SampleFormat::Int8: {
        auto* o = static_cast<uint8_t*>(out);
        for (int64_t i = 0; i < samples; ++i) {
            float v = in[i] * 128.0f + 128.0f;
            if (v >= 255.0f)
                o[i] = 255;
            else if (v <= 0.0f)
                o[i] = 0;
            else if (v == v)
                o[i] = static_cast<uint8_t>(std::lrint(v));
            else
                o[i] = 128;
        }
        return;
    }
    }
}

Channel::Channel(std::unique_ptr<Decoder> decoder, uint32_t flags)
    : decoder_(std::move(decoder)), flags_(flags), format_(FormatOfFlags(flags)) {}

Channel::~Channel() { StopEncoders(); }

ChannelInfo Channel::GetInfo() const {
    std::lock_guard guard(lock_);
    ChannelInfo info;
    info.freq = decoder_->SampleRate();
    info.chans = decoder_->Channels();
    info.origres = decoder_->OriginalBits();
    info.codec = decoder_->CodecName();
    info.mask = decoder_->ChannelMask();
    info.format = format_;
    info.flags = flags_;
    return info;
}

int Channel::FrameBytes() const {
    std::lock_guard guard(lock_);
    return BytesPerSample(format_) * decoder_->Channels();
}

int64_t Channel::GetLength() const {
    std::lock_guard guard(lock_);
    const int64_t frames = decoder_->LengthFrames();
    return frames < 0 ? -1 : frames * FrameBytes();
}

int64_t Channel::GetPosition() const {
    std::lock_guard guard(lock_);
    return positionFrames_ * FrameBytes();
}

bool Channel::SetPosition(int64_t bytes) {
    std::lock_guard guard(lock_);
    const int frameBytes = FrameBytes();
    if (bytes < 0 || frameBytes <= 0)
        return false;
    const int64_t frame = bytes / frameBytes;
    const int64_t length = decoder_->LengthFrames();
    if (length >= 0 && frame > length)
        return false;
    if (!decoder_->Seek(frame))
        return false;
    positionFrames_ = frame;
    ended_ = false;
    endSyncsFired_ = false;
    pendingError_ = false;
    for (auto& sync : syncs_)
        if (IsPositionSync(sync.type))
            sync.armed = sync.frame >= frame;
    return true;
}

double Channel::Bytes2Seconds(int64_t bytes) const {
    std::lock_guard guard(lock_);
    const int rate = decoder_->SampleRate();
    const int frameBytes = FrameBytes();
    if (rate <= 0 || frameBytes <= 0)
        return -1;
    // Whole frames first, then the remainder, so that a whole number of
    // frames converts without the rounding of one large division.
    const int64_t frames = bytes / frameBytes;
    return static_cast<double>(frames) / rate +
           static_cast<double>(bytes % frameBytes) / frameBytes / rate;
}

int64_t Channel::Seconds2Bytes(double seconds) const {
    std::lock_guard guard(lock_);
    const int rate = decoder_->SampleRate();
    if (!std::isfinite(seconds) || rate <= 0)
        return -1;
    const double frames = std::round(seconds * rate);
    const double limit = static_cast<double>(std::numeric_limits<int64_t>::max() / 64);
    return static_cast<int64_t>(std::clamp(frames, -limit, limit)) * FrameBytes();
}

void Channel::FireSyncsAt(int64_t frame) {
    // Callbacks may add or remove syncs, so each is looked up again by handle.
    std::vector<int> due;
    for (const auto& sync : syncs_)
        if (IsPositionSync(sync.type) && sync.armed && sync.frame <= frame)
            due.push_back(sync.handle);
    for (int handle : due) {
        auto it = std::find_if(syncs_.begin(), syncs_.end(), [&](const Sync& s) { return s.handle == handle; });
        if (it == syncs_.end() || !it->armed)
            continue;
        it->armed = false;
        SyncProc proc = it->proc;
        const int64_t before = positionFrames_;
        proc(*this);
        // A jump to the sync's own position re-arms it; it has fired there
        // already, and firing again would repeat the jump for ever.
        it = std::find_if(syncs_.begin(), syncs_.end(), [&](const Sync& s) { return s.handle == handle; });
        if (it != syncs_.end() && it->frame == positionFrames_)
            it->armed = false;
        if (ended_ || positionFrames_ != before)
            return; // the caller re-evaluates at the new position
    }
}

void Channel::FireEndSyncs() {
    if (endSyncsFired_)
        return;
    endSyncsFired_ = true;
    std::vector<int> due;
    for (const auto& sync : syncs_)
        if (IsEndSync(sync.type))
            due.push_back(sync.handle);
    for (int handle : due) {
        auto it = std::find_if(syncs_.begin(), syncs_.end(), [&](const Sync& s) { return s.handle == handle; });
        if (it == syncs_.end())
            continue;
        SyncProc proc = it->proc;
        proc(*this);
    }
}

int64_t Channel::ReadFrames(float* out, int64_t frames) {
    const int chans = decoder_->Channels();
    int64_t done = 0;
    while (!ended_) {
        const int64_t before = positionFrames_;
        FireSyncsAt(positionFrames_);
        if (ended_)
            break;
        if (positionFrames_ != before)
            continue; // jumped: syncs at the new position are due first
        if (done >= frames)
            break;

        int64_t chunk = frames - done;
        for (const auto& sync : syncs_)
            if (IsPositionSync(sync.type) && sync.armed && sync.frame > positionFrames_)
                chunk = std::min(chunk, sync.frame - positionFrames_);

        const int64_t n = decoder_->Read(out + done * chans, chunk);
        if (n < 0) {
            ended_ = true;
            if (done == 0)
                return -1;
            pendingError_ = true; // reported by the next read
            break;
        }
        if (n == 0) {
            if (!endSyncsFired_) {
                // A callback may give the decoder more to deliver (a mixer's
                // next source); then the stream goes on in this read.
                FireEndSyncs();
                continue;
            }
            ended_ = true;
            break;
        }
        endSyncsFired_ = false;
        positionFrames_ += n;
        done += n;
    }
    return done;
}

void Channel::RunStages(void* buffer, uint32_t bytes) {
    if (stages_.empty())
        return;
    const ChannelInfo info = GetInfo();
    for (auto& stage : stages_) {
        if (stage.dsp)
            stage.dsp(buffer, bytes);
        else if (stage.fx)
            stage.fx->Process(buffer, bytes, info);
    }
}

int64_t Channel::Deliver(void* buffer, int64_t frames, bool feedEncoders) {
    const int chans = decoder_->Channels();
    float* target;
    if (format_ == SampleFormat::Float32) {
        target = static_cast<float*>(buffer);
    } else {
        const size_t need = static_cast<size_t>(frames * chans);
        if (scratch_.size() < need)
            scratch_.resize(need);
        target = scratch_.data();
    }
    const int64_t n = ReadFrames(target, frames);
    if (n <= 0)
        return n;
    if (format_ != SampleFormat::Float32)
        ConvertFromFloat(target, buffer, n * chans, format_);
    const auto bytes = static_cast<uint32_t>(n * FrameBytes());
    RunStages(buffer, bytes);
    if (feedEncoders && !encoders_.empty()) {
        const ChannelInfo info = GetInfo();
        for (auto& encoder : encoders_)
            encoder->Consume(buffer, bytes, info);
    }
    return n;
}

int64_t Channel::GetData(void* buffer, uint32_t bytes) {
    std::lock_guard guard(lock_);
    if (pendingError_) {
        pendingError_ = false;
        return -1;
    }
    const int frameBytes = FrameBytes();
    if (!buffer || frameBytes <= 0)
        return -1;
    const int64_t frames = bytes / frameBytes;
    if (frames == 0)
        return 0;
    const int64_t n = Deliver(buffer, frames, true);
    return n < 0 ? -1 : n * frameBytes;
}

ActiveState Channel::IsActive() const {
    std::lock_guard guard(lock_);
    return ended_ ? ActiveState::Stopped : state_;
}

void Channel::SetState(ActiveState state) {
    std::lock_guard guard(lock_);
    state_ = state;
}

uint32_t Channel::GetLevel() {
    std::lock_guard guard(lock_);
    const int chans = decoder_->Channels();
    const int frameBytes = FrameBytes();
    const int rate = decoder_->SampleRate();
    if (chans <= 0 || rate <= 0 || pendingError_)
        return 0xFFFFFFFF;
    const int64_t frames = std::max(1, rate / 50); // 20 ms
    const size_t need = static_cast<size_t>(frames * frameBytes);
    if (levelBuffer_.size() < need)
        levelBuffer_.resize(need);
    const int64_t n = Deliver(levelBuffer_.data(), frames, true);
    if (n <= 0)
        return 0xFFFFFFFF;
    const int sampleBytes = BytesPerSample(format_);
    uint32_t left = 0, right = 0;
    const uint8_t* p = levelBuffer_.data();
    for (int64_t f = 0; f < n; ++f) {
        for (int c = 0; c < chans; ++c, p += sampleBytes) {
            const uint32_t v = SamplePeak(p, format_);
            uint32_t& side = (c % 2 == 0) ? left : right;
            side = std::max(side, v);
        }
    }
    if (chans == 1)
        right = left;
    return left | (right << 16);
}

int Channel::SetSync(SyncType type, int64_t position, SyncProc proc) {
    std::lock_guard guard(lock_);
    if (!proc)
        return 0;
    Sync sync{nextHandle_, type, 0, true, std::move(proc)};
    if (IsPositionSync(type)) {
        const int frameBytes = FrameBytes();
        if (position < 0 || frameBytes <= 0)
            return 0;
        // The position is reached once every byte before it has been read.
        sync.frame = (position + frameBytes - 1) / frameBytes;
        sync.armed = sync.frame >= positionFrames_;
    } else if (!IsEndSync(type)) {
        return 0;
    }
    syncs_.push_back(std::move(sync));
    return nextHandle_++;
}

bool Channel::RemoveSync(int handle) {
    std::lock_guard guard(lock_);
    auto it = std::find_if(syncs_.begin(), syncs_.end(), [&](const Sync& s) { return s.handle == handle; });
    if (it == syncs_.end())
        return false;
    syncs_.erase(it);
    return true;
}

namespace {
// Higher priority first; equal priorities keep the order they were added in.
template <typename Stages, typename Stage>
int InsertStage(Stages& stages, Stage stage) {
    auto at = std::find_if(stages.begin(), stages.end(), [&](const auto& s) { return s.priority < stage.priority; });
    const int handle = stage.handle;
    stages.insert(at, std::move(stage));
    return handle;
}

// DSP and FX handles share one numbering; each call finds only its own kind.
template <typename Stages>
auto FindStage(Stages& stages, int handle, bool fx) {
    return std::find_if(stages.begin(), stages.end(), [&](const auto& s) {
        return s.handle == handle && (fx ? s.fx != nullptr : static_cast<bool>(s.dsp));
    });
}

template <typename Stages>
bool EraseStage(Stages& stages, int handle, bool fx) {
    auto it = FindStage(stages, handle, fx);
    if (it == stages.end())
        return false;
    stages.erase(it);
    return true;
}
} // namespace

int Channel::SetDSP(DspProc proc, int priority) {
    std::lock_guard guard(lock_);
    if (!proc)
        return 0;
    return InsertStage(stages_, Stage{nextHandle_++, priority, std::move(proc), nullptr});
}

bool Channel::RemoveDSP(int handle) {
    std::lock_guard guard(lock_);
    return EraseStage(stages_, handle, false);
}

int Channel::SetFX(std::unique_ptr<Effect> effect, int priority) {
    std::lock_guard guard(lock_);
    if (!effect)
        return 0;
    return InsertStage(stages_, Stage{nextHandle_++, priority, nullptr, std::move(effect)});
}

bool Channel::HasStages() const {
    std::lock_guard guard(lock_);
    return !stages_.empty();
}

Effect* Channel::GetFX(int handle) {
    std::lock_guard guard(lock_);
    auto it = FindStage(stages_, handle, true);
    return it == stages_.end() ? nullptr : it->fx.get();
}

bool Channel::RemoveFX(int handle) {
    std::lock_guard guard(lock_);
    return EraseStage(stages_, handle, true);
}

void Channel::End() {
    std::lock_guard guard(lock_);
    if (ended_)
        return;
    ended_ = true;
    FireEndSyncs();
}

Encoder* Channel::AttachEncoder(std::unique_ptr<Encoder> encoder) {
    std::lock_guard guard(lock_);
    if (!encoder)
        return nullptr;
    encoders_.push_back(std::move(encoder));
    return encoders_.back().get();
}

void Channel::StopEncoders() {
    std::lock_guard guard(lock_);
    for (auto& encoder : encoders_)
        encoder->Stop();
    encoders_.clear();
}

} // namespace kelvora
