#include "conversion/liveeffects.h"

#include "conversion/effectschain.h"
#include "encoding/uitext.h"

#include <utility>

namespace kelvora {

LiveEffectResult LiveEffects::OnFileStart(Channel& channel, const Settings& s) {
    if (channel_ != &channel) {
        // Handles are numbered per channel: those of another channel mean nothing here.
        OnStop();
        channel_ = &channel;
    }
    format_ = EffectFormatOf(channel.GetInfo());
    // A new file: every stage starts from rest, its filters' state and the
    // normaliser's gain and hold too.
    for (int& handle : handles_)
        if (handle) channel.RemoveDSP(std::exchange(handle, 0));
    params_.NormHoldCount.store(0, std::memory_order_relaxed);
    ApplyEqualiserLive(s);
    ApplyGainLive(s);
    ApplyBandPassLive(s);
    ApplyHighPassLive(s);
    ApplyLowPassLive(s);
    return ApplyNormaliserLive(s);
}

void LiveEffects::OnStop() {
    channel_ = nullptr;
    for (int& h : handles_) h = 0;
    eqHandle_ = 0;
}

bool LiveEffects::Put(DspKind kind, bool on, const Settings& s) {
    if (!channel_) return true;
    int& handle = handles_[static_cast<int>(kind)];
    if (!on) {
        if (handle) channel_->RemoveDSP(handle);
        handle = 0;
        return true;
    }
    // A stage already on keeps its state: the routine reads the new values
    // at its next chunk. The normaliser's running gain is its state.
    if (handle && kind == DspKind::Normaliser) {
        params_.NormLevel = s.spinnorm / 100.0;
        return true;
    }
    SetEffectParameters(kind, s, params_);
    if (!handle) handle = AddEffectDsp(*channel_, kind, format_, params_);
    return handle != 0;
}

void LiveEffects::ApplyGainLive(const Settings& s) {
    if (s.ceq) Put(DspKind::Gain, true, s);
}

LiveEffectResult LiveEffects::ApplyNormaliserLive(const Settings& s) {
    if (!channel_) return {};
    if (!Put(DspKind::Normaliser, s.AdaptiveNormaliserOn(), s)) return {false, UiText("Engine", "Cannot set dsp!")};
    return {};
}

void LiveEffects::ApplyLowPassLive(const Settings& s) { Put(DspKind::LowPass, s.clowpass, s); }
void LiveEffects::ApplyHighPassLive(const Settings& s) { Put(DspKind::HighPass, s.chighpass, s); }
void LiveEffects::ApplyBandPassLive(const Settings& s) { Put(DspKind::BandPass, s.cbandpass, s); }

void LiveEffects::ApplyEqualiserLive(const Settings& s) {
    if (!channel_) return;
    if (eqHandle_) channel_->RemoveFX(eqHandle_);
    eqHandle_ = s.ceq ? channel_->SetFX(MakeEqualiser(s, params_), 0) : 0;
}

LiveEffectResult LiveEffects::ToggleFilterLive(DspKind kind, const Settings& s) {
    switch (kind) {
    case DspKind::HighPass: ApplyHighPassLive(s); break;
    case DspKind::LowPass: ApplyLowPassLive(s); break;
    case DspKind::BandPass: ApplyBandPassLive(s); break;
    case DspKind::Gain: ApplyGainLive(s); break;
    case DspKind::Normaliser: return ApplyNormaliserLive(s);
    }
    return {};
}

void LiveEffects::SetEqBandLive(int band, float gainDb) {
    if (!channel_ || !eqHandle_) return;
    auto* eq = dynamic_cast<PeakEq*>(channel_->GetFX(eqHandle_));
    if (!eq) return;
    PeakEqParams p = params_.EqParams();
    p.band = band;
    if (!eq->GetParameters(p)) return;
    p.gain = gainDb;
    if (eq->SetParameters(p)) params_.SetEqParams(p);
}

void LiveEffects::SetNormLevelLive(int spinnorm) {
    if (channel_ && DspHandle(DspKind::Normaliser)) params_.NormLevel = spinnorm / 100.0;
}

} // namespace kelvora
