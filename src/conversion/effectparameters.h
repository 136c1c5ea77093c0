#pragma once
// The one set of effect parameters of the program. The GUI thread writes them
// when an effect is attached or a control moves; the effect routines read
// them (and the normaliser updates its own gain) on whichever thread pulls
// the stream: the playback thread for the player. Every scalar is an atomic,
// so a slider move reaches a playing stream at the next chunk without a
// lock on the audio path.
#include "audio_backend/peakeq.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace kelvora {

class EffectParameters {
public:
    // Low-pass slider position, or the band-pass low edge in Hz.
    std::atomic<int32_t> LowCut{0};
    // High-pass slider position, or the band-pass high edge in Hz.
    std::atomic<int32_t> HighCut{0};
    std::atomic<float> GainFactor{1.0f};
    std::atomic<float> NormGain{1.0f};
    // Bytes processed since the last gain reduction; carries over re-attaching,
    // back to 0 when a file starts playing or an entry converting.
    std::atomic<int32_t> NormHoldCount{0};
    // The bytes of 10 ms of the stream, recomputed for every chunk.
    std::atomic<int32_t> NormHoldBytes{0};
    std::atomic<float> NormMaxGain{100.0f};
    // Gain rise per second of audio, in thousandths.
    std::atomic<int32_t> NormRise{1000};
    std::atomic<double> NormLevel{0.94};

    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<double>::is_always_lock_free);

    // The equaliser record last handed to the peaking equaliser. Only the
    // threads that attach effects touch it, never the audio path.
    PeakEqParams EqParams() const {
        std::lock_guard guard(eqLock_);
        return eqParams_;
    }
    void SetEqParams(const PeakEqParams& params) {
        std::lock_guard guard(eqLock_);
        eqParams_ = params;
    }

private:
    mutable std::mutex eqLock_;
    PeakEqParams eqParams_;
};

} // namespace kelvora
