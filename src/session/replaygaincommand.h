#pragma once
// "Calculate ReplayGain": the list's checked files get ReplayGain tags in
// place, measured one after another with the progress dialog's gauges and
// Cancel; albums as the settings group them. Only the tags change.
#include "catalogue/filelist.h"
#include "conversion/conversionstate.h"
#include "conversion/conversionui.h"
#include "settings/settings.h"

#include <filesystem>
#include <vector>

namespace kelvora {

struct ReplayGainCommandResult {
    int Tagged = 0;  // files that got their values
    int Failed = 0;  // files that could not be measured or tagged
    bool Cancelled = false;
    bool Ran = false; // false: another run held the guard, or nothing was checked
};

// The files the command measures: the checked whole files, each once.
struct ReplayGainTargets {
    std::vector<std::filesystem::path> Files;
    int CueTracks = 0; // checked CUE tracks, which it leaves alone
};
ReplayGainTargets ReplayGainTargetsOf(const FileList& list);

ReplayGainCommandResult CalculateReplayGainCommand(const ReplayGainTargets& targets, const Settings& settings,
                                                   ConversionState& state, ConversionUi& progress);

} // namespace kelvora
