#pragma once
// The effects chain on a stream: which effects the settings switch on, the
// parameters each takes from its controls, and their registration as DSP
// stages (and the peaking equaliser FX) on a channel.
#include "audio_backend/channel.h"
#include "audio_backend/peakeq.h"
#include "conversion/conversionstate.h"
#include "conversion/dsproutines.h"
#include "conversion/effectparameters.h"
#include "settings/settings.h"

#include <array>
#include <functional>
#include <memory>

namespace kelvora {

constexpr int EqBandCount = 10;
// Centre frequencies (Hz) of the equaliser's bands 0..9.
constexpr std::array<float, EqBandCount> EqBandCentres{60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};

// The gain in dB of band 0..9: minus its slider eq1..eq10 position / 5, as
// for vertical sliders whose top (the minimum, -90) is the largest boost.
float EqBandGain(const Settings& settings, int band);

// Writes the shared parameters one effect takes from the controls when it is
// attached. The band-pass writes LowCut and HighCut, which the low-pass and
// high-pass also read.
void SetEffectParameters(DspKind kind, const Settings& settings, EffectParameters& params);

// Adds the routine of `kind` as a DSP stage of `channel` at priority 0; the
// stage reads `params`, which must outlive it, and keeps its own filter
// state from block to block. The handle, 0 on failure.
int AddEffectDsp(Channel& channel, DspKind kind, const EffectFormat& format, EffectParameters& params);

// A peaking equaliser with the ten bands set from the sliders (bandwidth one
// octave, all channels); the last band's record is kept in params.EqParams.
std::unique_ptr<PeakEq> MakeEqualiser(const Settings& settings, EffectParameters& params);

// The effects of a conversion, on its output stream, in this order: low-pass,
// high-pass, band-pass, equaliser, gain (when the slider is not 0),
// normaliser, each when switched on. A registration that fails is left out.
// The stages go away with the stream.
void AttachEffects(Channel& output, const EffectFormat& format, const Settings& settings, EffectParameters& params);

// The pipeline's hook for AttachEffects; settings and params are held by
// reference and must outlive the hook and the streams it attaches to.
std::function<void(Channel& output, const EffectFormat& format)> EffectsHook(const Settings& settings,
                                                                           EffectParameters& params);

// The effect format of the data a channel delivers.
EffectFormat EffectFormatOf(const ChannelInfo& info);

} // namespace kelvora
