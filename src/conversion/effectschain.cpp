#include "conversion/effectschain.h"

#include <cmath>

namespace kelvora {

float EqBandGain(const Settings& s, int band) {
    if (band < 0 || band >= EqBandCount) return 0;
    // The slider's top end is its minimum and the loudest: -90 is +18 dB.
    return static_cast<float>(-s.EqBand(band)) / 5.0f;
}

void SetEffectParameters(DspKind kind, const Settings& s, EffectParameters& p) {
    switch (kind) {
    case DspKind::LowPass: p.LowCut = s.barlowcut; break;
    case DspKind::HighPass: p.HighCut = s.barhighcut; break;
    case DspKind::BandPass:
        p.LowCut = s.barbandlowcut;
        p.HighCut = s.barbandhighcut;
        break;
    case DspKind::Gain: p.GainFactor = static_cast<float>(std::pow(10.0, -s.bargain * 0.05)); break;
    case DspKind::Normaliser:
        p.NormGain = 1.0f;
        p.NormRise = 1000;
        p.NormMaxGain = 100000 / 1000.0f;
        p.NormLevel = s.spinnorm / 100.0;
        break;
    }
}

int AddEffectDsp(Channel& channel, DspKind kind, const EffectFormat& format, EffectParameters& params) {
    // The stage owns its filter state: from rest when the stage is made,
    // then carried from block to block of the stream.
    return channel.SetDSP(
        [kind, format, &params, state = DspState(format.EffectChans)](void* buffer, uint32_t bytes) mutable {
            RunDsp(kind, buffer, bytes, format, params, state);
        },
        0);
}

std::unique_ptr<PeakEq> MakeEqualiser(const Settings& settings, EffectParameters& params) {
    auto eq = std::make_unique<PeakEq>();
    PeakEqParams band;
    band.bandwidth = 1.0f;
    band.q = 0.0f;
    band.channel = -1;
    for (int n = 0; n < EqBandCount; ++n) {
        band.band = n;
        band.centre = EqBandCentres[n];
        band.gain = EqBandGain(settings, n);
        eq->SetParameters(band);
    }
    params.SetEqParams(band);
    return eq;
}

void AttachEffects(Channel& output, const EffectFormat& format, const Settings& s, EffectParameters& params) {
    auto add = [&](DspKind kind) {
        SetEffectParameters(kind, s, params);
        AddEffectDsp(output, kind, format, params);
    };
    if (s.clowpass) add(DspKind::LowPass);
    if (s.chighpass) add(DspKind::HighPass);
    if (s.cbandpass) add(DspKind::BandPass);
    if (s.ceq) output.SetFX(MakeEqualiser(s, params), 0);
    if (s.bargain != 0) add(DspKind::Gain);
    if (s.AdaptiveNormaliserOn()) add(DspKind::Normaliser);
}

std::function<void(Channel&, const EffectFormat&)> EffectsHook(const Settings& settings, EffectParameters& params) {
    return [&settings, &params](Channel& output, const EffectFormat& format) {
        AttachEffects(output, format, settings, params);
    };
}

EffectFormat EffectFormatOf(const ChannelInfo& info) {
    const int bits = info.format == SampleFormat::Int8 ? 8 : info.format == SampleFormat::Int16 ? 16 : 32;
    return {bits, info.freq, info.chans};
}

} // namespace kelvora
