#include "audio_backend/loudnessmeter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvora {

namespace {

// The speaker of the n-th set bit of a WAVE channel mask, as libebur128 weights it.
int SpeakerForMaskBit(int bit) {
    switch (bit) {
    case 0: return EBUR128_LEFT;
    case 1: return EBUR128_RIGHT;
    case 2: return EBUR128_CENTER;
    case 3: return EBUR128_UNUSED;        // low frequency
    case 4: return EBUR128_LEFT_SURROUND;  // back left
    case 5: return EBUR128_RIGHT_SURROUND; // back right
    case 9: return EBUR128_LEFT_SURROUND;  // side left
    case 10: return EBUR128_RIGHT_SURROUND; // side right
    default: return EBUR128_UNUSED;
    }
}

} // namespace

LoudnessMeter::LoudnessMeter(int channels, int sampleRate, uint32_t channelMask, bool truePeak)
    : channels_(channels), rate_(sampleRate), truePeak_(truePeak) {
    if (channels <= 0 || sampleRate <= 0) return;
    const auto count = static_cast<unsigned>(channels);
    const auto rate = static_cast<unsigned long>(sampleRate);
    const int peakModes = EBUR128_MODE_SAMPLE_PEAK | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0);
    state_ = ebur128_init(count, rate, EBUR128_MODE_I | peakModes);
    if (!state_) return;
    // libebur128's own order: L R C, the LFE (unused) and the surrounds from six channels on.
    bool unused = channels >= 6;
    if (channelMask != 0 && channels >= 3) {
        unused = false;
        int channel = 0;
        for (int bit = 0; bit < 32 && channel < channels; ++bit)
            if (channelMask & (1u << bit)) {
                const int speaker = SpeakerForMaskBit(bit);
                unused = unused || speaker == EBUR128_UNUSED;
                ebur128_set_channel(state_, static_cast<unsigned>(channel++), speaker);
            }
    }
    if (!unused) return;
    peaks_ = ebur128_init(count, rate, peakModes);
    if (peaks_)
        for (unsigned c = 0; c < count; ++c) ebur128_set_channel(peaks_, c, EBUR128_LEFT);
}

LoudnessMeter::~LoudnessMeter() {
    if (state_) ebur128_destroy(&state_);
    if (peaks_) ebur128_destroy(&peaks_);
}

LoudnessMeter::LoudnessMeter(LoudnessMeter&& other) noexcept
    : state_(other.state_), peaks_(other.peaks_), channels_(other.channels_), rate_(other.rate_),
      truePeak_(other.truePeak_) {
    other.state_ = nullptr;
    other.peaks_ = nullptr;
}

LoudnessMeter& LoudnessMeter::operator=(LoudnessMeter&& other) noexcept {
    if (this != &other) {
        if (state_) ebur128_destroy(&state_);
        if (peaks_) ebur128_destroy(&peaks_);
        state_ = other.state_;
        peaks_ = other.peaks_;
        channels_ = other.channels_;
        rate_ = other.rate_;
        truePeak_ = other.truePeak_;
        other.state_ = nullptr;
        other.peaks_ = nullptr;
    }
    return *this;
}

void LoudnessMeter::Add(const float* interleaved, int64_t frames) {
    if (!state_ || frames <= 0) return;
    ebur128_add_frames_float(state_, interleaved, static_cast<size_t>(frames));
    if (peaks_) ebur128_add_frames_float(peaks_, interleaved, static_cast<size_t>(frames));
}

void LoudnessMeter::AddPcm(const void* data, size_t bytes, int bits) {
    if (!state_) return;
    const int width = bits / 8;
    if (width < 1 || width > 4) return;
    const size_t samples = bytes / static_cast<size_t>(width);
    const size_t frames = samples / static_cast<size_t>(channels_);
    scratch_.resize(frames * static_cast<size_t>(channels_));
    const auto* in = static_cast<const unsigned char*>(data);
    const double scale = 1.0 / std::ldexp(1.0, bits - 1);
    for (size_t i = 0; i < scratch_.size(); ++i, in += width) {
        int32_t value = 0;
        if (width == 1) {
            value = static_cast<int32_t>(in[0]) - 128;
        } else if (width == 2) {
            int16_t v;
            std::memcpy(&v, in, 2);
            value = v;
        } else if (width == 3) {
            value = static_cast<int32_t>(static_cast<uint32_t>(in[0]) << 8 | static_cast<uint32_t>(in[1]) << 16 |
                                         static_cast<uint32_t>(in[2]) << 24) >> 8;
        } else {
            std::memcpy(&value, in, 4);
        }
        scratch_[i] = static_cast<float>(value * scale);
    }
    Add(scratch_.data(), static_cast<int64_t>(frames));
}

void LoudnessMeter::AddSamples(const void* data, size_t bytes, SampleFormat format) {
    if (format == SampleFormat::Float32) {
        Add(static_cast<const float*>(data), static_cast<int64_t>(bytes / sizeof(float) / std::max(channels_, 1)));
        return;
    }
    AddPcm(data, bytes, format == SampleFormat::Int8 ? 8 : 16);
}

namespace {

LoudnessResult Measure(const std::vector<const LoudnessMeter*>& meters, const std::vector<ebur128_state*>& states,
                       const std::vector<ebur128_state*>& peaks) {
    LoudnessResult result;
    if (states.empty()) return result;
    double loudness = -HUGE_VAL;
    if (ebur128_loudness_global_multiple(const_cast<ebur128_state**>(states.data()), states.size(), &loudness) !=
        EBUR128_SUCCESS)
        return result;
    for (size_t m = 0; m < states.size(); ++m) {
        for (int c = 0; c < meters[m]->Channels(); ++c) {
            double peak = 0;
            if (ebur128_sample_peak(peaks[m], static_cast<unsigned>(c), &peak) == EBUR128_SUCCESS)
                result.samplePeak = std::max(result.samplePeak, peak);
            if (meters[m]->MeasuresTruePeak() && ebur128_true_peak(peaks[m], static_cast<unsigned>(c), &peak) == EBUR128_SUCCESS)
                result.truePeak = std::max(result.truePeak, peak);
        }
    }
    result.valid = std::isfinite(loudness);
    result.integratedLufs = result.valid ? loudness : 0;
    return result;
}

} // namespace

LoudnessResult LoudnessMeter::Result() const {
    if (!state_) return {};
    return Measure({this}, {state_}, {peaks_ ? peaks_ : state_});
}

LoudnessResult LoudnessMeter::Combined(const std::vector<const LoudnessMeter*>& meters) {
    std::vector<const LoudnessMeter*> used;
    std::vector<ebur128_state*> states, peaks;
    for (const LoudnessMeter* meter : meters)
        if (meter && meter->state_) {
            used.push_back(meter);
            states.push_back(meter->state_);
            peaks.push_back(meter->peaks_ ? meter->peaks_ : meter->state_);
        }
    return Measure(used, states, peaks);
}

} // namespace kelvora
