#pragma once
// The Convert commands: the pre-checks, then every checked entry of the file
// list in list order, named by the output naming rule, with the progress
// dialog's caption, gauges and file text. Up to spinparallel entries are
// converted at once, each on a worker thread through a pipeline of its own;
// the calling thread names the entries in list order before they start,
// shows what the workers report and passes Cancel on. Each
// entry's messages are shown, and its result listed, in list order. With
// one worker the run is the sequential one. Completion is the progress
// dialog's business (its timer sees the total gauge full).
#include "catalogue/editmodes.h"
#include "catalogue/filelist.h"
#include "conversion/batchworkers.h"
#include "conversion/pipeline.h"
#include "conversion/conversionui.h"
#include "conversion/cuewriter.h"
#include "conversion/outputpattern.h"
#include "settings/settings.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelvora {

// The progress dialog's caption for a batch of a target; empty for an unknown code.
std::string BatchCaption(int targetFormat);
// The seconds of audio an entry holds: a CUE track's own stretch, else the whole file.
double EntryAudioSeconds(const TAudioItem& entry);

struct BatchEntryResult {
    std::string Source;
    // The file made, or the name it was to have; for an entry skipped as
    // done, the output that was already there and stands for it.
    std::string Output;
    EntryOutcome Outcome = EntryOutcome::Abandoned;
    // Why it ended so: its messages (a failure's reason, why an empty track
    // was skipped), or "the output is up to date" for a done output.
    std::string Reason;
};

// How a batch's checked entries ended; together they count every checked
// entry, those the batch never reached included.
struct BatchCounts {
    int Converted = 0;
    int Skipped = 0;
    int Failed = 0;    // abandoned, or not reached after a missing file or folder
    int Cancelled = 0; // cancelled, or not reached after Cancel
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
    int Checked = 0;                       // the checked entries when it began
    BatchCounts Counts() const;
    // True when the batch ran out and every entry it reached was finished
    // (or skipped as empty).
    bool AllFinished() const;
};

// "3 converted, 1 skipped, 0 failed" (and ", 2 cancelled" when any were).
std::string CountsText(const BatchCounts& counts);

class BatchDriver {
public:
    // The pipeline writes into `progress` (its ConversionUi) and works on
    // `state`. modes may be null (no cut or split mode).
    BatchDriver(FileList& list, Settings& settings, ConversionState& state, Pipeline& pipeline,
                ConversionUi& progress, EditModes* modes = nullptr);

    // The hooks of each worker's pipeline. Unset, the workers use the
    // pipeline's own hooks, which must then hold no state of an entry.
    void SetWorkerHooks(WorkerHooksMaker makeHooks) { makeHooks_ = std::move(makeHooks); }

    // "Convert to CUE" (the join or file-list sheet), run by Convert1Click.
    void SetConvertToCue(std::function<void()> convertToCue) { convertToCue_ = std::move(convertToCue); }
    // Reads an entry's tags into the fields of the naming pattern (on the
    // batch's thread, as each entry is named). Unset, a pattern sees only
    // what the entry itself gives (EntryPatternFields).
    using PatternTags = std::function<void(const SheetEntry& entry, PatternFields& fields)>;
    void SetPatternTags(PatternTags tags) { patternTags_ = std::move(tags); }
    // Called as a run starts, once its checked entries are known, before its workers.
    // It may stop the run before it starts by setting the state's CancelRequested.
    void SetRunStarts(std::function<void(int targetFormat)> runStarts) { runStarts_ = std::move(runStarts); }
    // Where each run writes its log (RunLog); empty: no log.
    void SetLogFolder(std::filesystem::path folder) { logFolder_ = std::move(folder); }
    // The number of tracks a CUE track's sheet has in the track's file: an
    // image goes to the trash only once every one of them was converted.
    void SetSheetTracks(std::function<int(const TAudioItem&)> tracks) { sheetTracks_ = std::move(tracks); }

    // The command behind the "Convert to" entries (a TargetFormats code).
    BatchResult ConvertCommand(int targetFormat);
    // "Convert" of the list's context menu: the default-format choice,
    // index 0..8 for the first nine targets, 9 for "Convert to CUE", then
    // 10 for Opus and 11 for ALAC (their own codes).
    BatchResult Convert1Click();

private:
    FileList& list_;
    Settings& settings_;
    ConversionState& state_;
    Pipeline& pipeline_;
    ConversionUi& progress_;
    EditModes* modes_;
    std::function<void()> convertToCue_;
    std::function<void(int targetFormat)> runStarts_;
    PatternTags patternTags_;
    std::function<int(const TAudioItem&)> sheetTracks_;
    std::filesystem::path logFolder_;
    WorkerHooksMaker makeHooks_;
};

} // namespace kelvora
