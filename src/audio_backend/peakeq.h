#pragma once
// The peaking equaliser FX (our own biquad): any number of bands, each with a
// centre frequency, a bandwidth in octaves (or a Q when Q is not 0) and a gain
// in dB. Works on 8-bit, 16-bit and float data.
#include "audio_backend/effect.h"

#include <mutex>
#include <vector>

namespace kelvora {

constexpr uint32_t FxPeakEqType = 0x10004;

struct PeakEqParams {
    int band = 0;
    float bandwidth = 1.0f; // octaves
    float q = 0.0f;         // used instead of the bandwidth when not 0
    float centre = 1000.0f; // Hz
    float gain = 0.0f;      // dB
    int channel = -1;       // -1: all channels; else a mask, bit n for channel n
};

class PeakEq : public Effect {
public:
    // Sets (or adds) the band params.band; false for a negative band number.
    bool SetParameters(const PeakEqParams& params);
    bool GetParameters(PeakEqParams& params) const; // params.band selects the band
    void Process(void* buffer, uint32_t bytes, const ChannelInfo& info) override;

private:
    struct Band {
        PeakEqParams params;
        bool used = false;
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        int designedRate = 0;
        double z1[10]{}, z2[10]{};
    };
    void Design(Band& band, int rate);
    mutable std::mutex lock_;
    std::vector<Band> bands_;
};

} // namespace kelvora
