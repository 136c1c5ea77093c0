#pragma once
// "Calculate ReplayGain": the list's checked files get ReplayGain tags in
// place, measured one after another with the progress dialog's gauges and
// Cancel; albums as the settings group them. Only the tags change.
#include "catalogue/filelist.h"
#include "conversion/conversionstate.h"
#include "conversion/progressmodel.h"
#include "settings/settings.h"

namespace kelvora {

struct ReplayGainCommandResult {
    int Tagged = 0;  // files that got their values
    int Failed = 0;  // files that could not be measured or tagged
    bool Cancelled = false;
    bool Ran = false; // false: another run held the guard, or nothing was checked
};

ReplayGainCommandResult CalculateReplayGainCommand(FileList& list, const Settings& settings, ConversionState& state,
                                                   ProgressModel& progress);

} // namespace kelvora
