#pragma once
// The normaliser's loudness-target mode: one fixed gain per track (or per
// album) that brings its integrated loudness (EBU R128) to the target,
// lowered where the true peak would otherwise pass the ceiling. Nothing
// limits or compresses the audio: the gain is simply smaller, and the log
// says so. The gains come from a first pass that decodes every entry of the
// run through the same stream its conversion gives the encoder (mixer and
// effects, no encoder), on as many threads as the batch converts with.
#include "audio_backend/loudnessmeter.h"
#include "catalogue/taudioitem.h"
#include "conversion/batchworkers.h"
#include "conversion/conversionui.h"
#include "conversion/replaygainalbums.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kelvora {

struct TargetGain {
    bool known = false;     // false: silent, or not measured: no gain
    double lufs = 0;        // the track's (or album's) integrated loudness
    double wantedDb = 0;    // the gain that reaches the target
    double gainDb = 0;      // the gain applied
    double peakDbtp = 0;    // the true peak after the gain
    bool Lowered() const { return gainDb < wantedDb - 0.005; }
};

// The true peak no output passes, in dBTP. The gain aims 0.1 dB below it:
// two true-peak meters differ by about that much.
constexpr double kTargetCeilingDbtp = -1.0;
constexpr double kTargetPeakMargin = 0.1;

// The gain that brings `measured` to `targetLufs`, lowered so that its true
// peak stays at or under the ceiling (less the margin).
TargetGain GainToTarget(const LoudnessResult& measured, double targetLufs);

class LoudnessTarget {
public:
    // A run with the target, one gain per track or per album as grouped;
    // Stop: a run without it.
    void Begin(double targetLufs, ReplayGainGrouping grouping);
    void Stop();
    bool Active() const;

    // The first pass over `entries` for a conversion to `targetFormat`:
    // `threads` pipelines made with makeHooks measure them, the progress
    // dialog says so. `seed` gives the output format the pipelines start
    // from and its CancelRequested stops them. False when cancelled.
    bool Measure(const std::vector<TAudioItem>& entries, int targetFormat, int threads,
                 const WorkerHooksMaker& makeHooks, const ConversionState& seed, ConversionUi& progress);

    TargetGain GainOf(const TAudioItem& entry) const;
    // The line the log shows for an entry's gain.
    std::string Note(const TAudioItem& entry) const;

private:
    mutable std::mutex lock_;
    bool active_ = false;
    double target_ = -18;
    ReplayGainGrouping grouping_ = ReplayGainGrouping::TrackOnly;
    std::map<std::string, TargetGain> gains_; // by ReplayGainAlbums::EntryId
};

} // namespace kelvora
