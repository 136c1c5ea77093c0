#pragma once
// The Convert commands: the pre-checks, then every checked entry of the file
// list in list order through the pipeline, named by the output naming rule,
// with the progress dialog's caption, gauges and file text. Completion is
// the progress dialog's business (its timer sees the total gauge full).
#include "catalogue/editmodes.h"
#include "catalogue/filelist.h"
#include "conversion/pipeline.h"
#include "conversion/progressmodel.h"
#include "settings/settings.h"

#include <functional>
#include <string>
#include <vector>

namespace kelvora {

// The progress dialog's caption for a batch of a target; empty for an unknown code.
std::string BatchCaption(int targetFormat);

struct BatchEntryResult {
    std::string Source;
    std::string Output;
    EntryOutcome Outcome = EntryOutcome::Abandoned;
};

struct BatchResult {
    enum class End {
        NotStarted,  // unknown target, a pre-check failed, or another run is going on
        HandedOver,  // the cut, split or CUE driver ran instead
        RanOut,      // every entry was visited
        MissingFile, // "Not Find ": the rest was not converted
        NoFolder,    // the output folder could not be made
    };
    End Ended = End::NotStarted;
    std::vector<BatchEntryResult> Entries; // the checked entries reached, in order
    // True when the batch ran out and every entry it reached was finished.
    bool AllFinished() const;
};

class BatchDriver {
public:
    // The pipeline writes into `progress` (its ConversionUi) and works on
    // `state`. modes may be null (no cut or split mode).
    BatchDriver(FileList& list, Settings& settings, ConversionState& state, Pipeline& pipeline,
                ProgressModel& progress, EditModes* modes = nullptr);

    // "Convert to CUE" (the join or file-list sheet), run by Convert1Click.
    void SetConvertToCue(std::function<void()> convertToCue) { convertToCue_ = std::move(convertToCue); }

    // The command behind the nine "Convert to" entries, TargetFormat 1..9.
    BatchResult ConvertCommand(int targetFormat);
    // "Convert" of the list's context menu: the default-format choice,
    // index 0..8 for the nine targets, 9 for "Convert to CUE".
    BatchResult Convert1Click();

private:
    FileList& list_;
    Settings& settings_;
    ConversionState& state_;
    Pipeline& pipeline_;
    ProgressModel& progress_;
    EditModes* modes_;
    std::function<void()> convertToCue_;
};

} // namespace kelvora
