#pragma once
// The effects on the player's channel, switched and tuned while it plays.
// Holds the handle of each DSP kind and of the equaliser so that each can be
// removed or replaced; an effect is never on the channel twice. Every call
// does nothing while no channel is playing. Called on the GUI thread; the
// channel serialises the stage changes against its playback thread.
#include "audio_backend/channel.h"
#include "conversion/conversionstate.h"
#include "conversion/dsproutines.h"
#include "conversion/effectparameters.h"
#include "settings/settings.h"

#include <string>

namespace kelvora {

// The outcome of a live change the window shows: ok, or the message of an
// error box.
struct [[nodiscard]] LiveEffectResult {
    bool ok = true;
    std::string message;
};

class LiveEffects {
public:
    // `params` must outlive every channel this object attaches to.
    explicit LiveEffects(EffectParameters& params) : params_(params) {}

    // A file starts playing on `channel`: equaliser, gain, band-pass,
    // high-pass, low-pass and normaliser, as the settings say, each made
    // anew from rest. The routines are told the channel's own sample format;
    // their state then carries over from block to block until the next file. A failed normaliser gives
    // "Cannot set dsp!" and playback goes on without it.
    LiveEffectResult OnFileStart(Channel& channel, const Settings& settings);
    // The channel stops (before it is freed): later calls do nothing.
    void OnStop();
    Channel* Playing() const { return channel_; }

    // The gain follows the equaliser's switch: with `ceq` on it is put
    // (back) with the slider's factor; with `ceq` off nothing changes.
    void ApplyGainLive(const Settings& settings);
    LiveEffectResult ApplyNormaliserLive(const Settings& settings);
    // Each filter is put (back) with its slider values when its switch is
    // on, and removed when it is off.
    void ApplyLowPassLive(const Settings& settings);
    void ApplyHighPassLive(const Settings& settings);
    void ApplyBandPassLive(const Settings& settings);
    void ApplyEqualiserLive(const Settings& settings);
    // A switch of that kind was ticked or unticked.
    LiveEffectResult ToggleFilterLive(DspKind kind, const Settings& settings);
    // Sets the gain of band 0..9 of the equaliser on the channel, if any.
    void SetEqBandLive(int band, float gainDb);
    // The normaliser's level (spin box, percent) while it is on the channel.
    void SetNormLevelLive(int spinnorm);

    int DspHandle(DspKind kind) const { return handles_[static_cast<int>(kind)]; }
    int EqHandle() const { return eqHandle_; }

private:
    // Without `on`, removes the kept stage of `kind`; with it, sets its
    // parameters and adds the stage unless it is on already (a stage kept
    // keeps its filter state). False when a new stage could not be added.
    bool Put(DspKind kind, bool on, const Settings& settings);

    EffectParameters& params_;
    Channel* channel_ = nullptr;
    EffectFormat format_;
    int handles_[6]{}; // by DspKind number
    int eqHandle_ = 0;
};

} // namespace kelvora
