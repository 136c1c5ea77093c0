#include "conversion/batchdriver.h"

#include "catalogue/decoderkind.h"
#include "conversion/companions.h"
#include "conversion/desktoptrash.h"
#include "conversion/jobchannel.h"
#include "conversion/joindriver.h"
#include "conversion/outputnaming.h"
#include "conversion/runlog.h"
#include "conversion/runpaths.h"
#include "conversion/targetprofile.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

std::string BatchCaption(int targetFormat) {
    const OutputFormat* format = FindOutputFormat(targetFormat);
    if (!format) return {};
    return Fill(UiText("Engine", "Convert Audio Files to %1 Files"), {format->BatchName});
}

bool BatchResult::AllFinished() const {
    return Ended == End::RanOut &&
           std::all_of(Entries.begin(), Entries.end(),
                       [](const BatchEntryResult& e) {
                           return e.Outcome == EntryOutcome::Finished || e.Outcome == EntryOutcome::Skipped;
                       });
}

double EntryAudioSeconds(const TAudioItem& entry) {
    if (entry.EntryKind != EntryCueTrack) return std::max(entry.Duration, 0.0);
    if (entry.TrackLengthFrames >= 0) return static_cast<double>(entry.TrackLengthFrames) / 75.0;
    return std::max(0.0, entry.Duration - static_cast<double>(entry.TrackStartFrames) / 75.0);
}

BatchCounts BatchResult::Counts() const {
    BatchCounts counts;
    for (const BatchEntryResult& e : Entries) {
        switch (e.Outcome) {
        case EntryOutcome::Finished: ++counts.Converted; break;
        case EntryOutcome::Skipped: ++counts.Skipped; break;
        case EntryOutcome::Abandoned: ++counts.Failed; break;
        case EntryOutcome::Cancelled: ++counts.Cancelled; break;
        }
    }
    const int unreached = std::max(0, Checked - static_cast<int>(Entries.size()));
    (Ended == End::MissingFile || Ended == End::NoFolder ? counts.Failed : counts.Cancelled) += unreached;
    return counts;
}

std::string CountsText(const BatchCounts& counts) {
    std::string text = std::to_string(counts.Converted) + " converted, " + std::to_string(counts.Skipped) +
                       " skipped, " + std::to_string(counts.Failed) + " failed";
    if (counts.Cancelled > 0) text += ", " + std::to_string(counts.Cancelled) + " cancelled";
    return text;
}

namespace {

using Clock = std::chrono::steady_clock;

// The reason of an entry skipped because its output is there and done.
constexpr const char* kUpToDate = "the output is up to date";

// What a run does besides converting: its log, and what becomes of its sources.
struct RunAftercare {
    fs::path LogFolder;                              // empty: no log
    std::function<int(const TAudioItem&)> SheetTracks; // may be empty
    std::map<std::string, int> RowsOfFile;           // the list's rows that name each source
};

const char* ResultWord(EntryOutcome outcome) {
    switch (outcome) {
    case EntryOutcome::Finished: return RunLog::Converted;
    case EntryOutcome::Skipped: return RunLog::Skipped;
    case EntryOutcome::Cancelled: return RunLog::Cancelled;
    case EntryOutcome::Abandoned: break;
    }
    return RunLog::Failed;
}

// One run of the batch on the calling thread: hands the checked rows (as
// they were when it began) to the workers in list order as they become free,
// takes in what they report and keeps the progress dialog up to date.
class BatchRun {
public:
    BatchRun(std::vector<SheetEntry> rows, Settings& settings, ConversionState& state, ConversionUi& progress,
             int targetFormat, BatchWorkers& workers, JobChannel& mailbox, BatchResult& result, RunAftercare aftercare,
             const BatchDriver::PatternTags& patternTags)
        : rows_(std::move(rows)), settings_(settings), state_(state), progress_(progress), host_(progress.Host()),
          targetFormat_(targetFormat), workers_(workers), mailbox_(mailbox), result_(result),
          patternTags_(patternTags), aftercare_(std::move(aftercare)) {
        // No output of the run may land on a file the run still has to read.
        for (const SheetEntry& row : rows_) {
            paths_.AddSource(row.Item.FileName);
            audioTotal_ += EntryAudioSeconds(row.Item);
        }
        if (!aftercare_.LogFolder.empty())
            log_ = std::make_unique<RunLog>(aftercare_.LogFolder,
                                            std::string("Kelvora ") + KELVORA_VERSION + ": " + BatchCaption(targetFormat));
    }

    void Run() {
        for (;;) {
            for (JobEvent& fact : mailbox_.Take(wait_)) Take(std::move(fact));
            // Until the next report the thread only waits; it looks at Cancel
            // at least this often.
            wait_ = std::chrono::milliseconds(10);
            // Cancel comes from another thread at any moment: it is looked at
            // before each row starts. The workers have seen it too.
            if (state_.CancelRequested) dispatching_ = false;
            Retire();
            while (dispatching_ && InFlight() < workers_.Count() && !state_.CancelRequested && Dispatch()) Retire();
            // The rows the run stopped before end now, as far as the hooks
            // care (an album waiting for them is over).
            if (!dispatching_ && !unreachedTold_) {
                unreachedTold_ = true;
                for (size_t row = row_; row < rows_.size(); ++row) workers_.Unreached(rows_[row].Item);
            }
            ShowProgress();
            if (slots_.empty() && !dispatching_) break;
        }
        if (!endMessage_.empty()) {
            Log(RunLog::Failed, stopSource_, {}, endMessage_, 0);
            host_.ShowError(endMessage_);
            result_.Ended = end_;
        }
        TrashSources();
        EndLog();
    }

private:
    struct Slot {
        std::string Source, Output, Name;
        size_t Row = 0;
        double Seconds = 0; // of audio
        Clock::time_point Began;
        double Took = 0; // seconds
        int Percent = 0;
        bool Done = false, Lowered = false, Cd = false;
        // Skipped with an output that stands for it: it counts as finished
        // (its share of the gauge, the track number of naming rule 1).
        bool Kept = false;
        bool Converted = false; // its worker is free; its output is still being checked and named
        EntryOutcome Outcome = EntryOutcome::Abandoned;
        std::vector<JobEvent> Messages; // shown when the entry's turn comes
        bool MayFinish() const { return !Done || Outcome == EntryOutcome::Finished || Kept; }
    };

    static bool Converting(const Slot& s) { return !s.Done && !s.Converted; }
    // The entries that keep a worker busy.
    int InFlight() const { return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), Converting)); }
    // Starts the next checked row; false when none can start now.
    bool Dispatch() {
        if (row_ >= rows_.size()) return dispatching_ = false;
        const SheetEntry& row = rows_[row_];
        const TAudioItem& entry = row.Item;
        std::error_code ec;
        if (!fs::exists(entry.FileName, ec)) {
            stopSource_ = entry.FileName;
            return Stop(BatchResult::End::MissingFile, Fill(UiText("Engine", "Not Find %1"), {entry.FileName}));
        }
        // The track number of naming rule 1 counts the entries under way as
        // finished, as the names of a sequential run would.
        const int ahead = finished_ + static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                                                     [](const Slot& s) { return s.MayFinish(); }));
        const EntryOutputName named = EntryOutput(entry, row.Caption, settings_, [&](PatternFields& fields) {
            if (patternTags_) patternTags_(row, fields);
        });
        // A CD drive reads one track at a time: its tracks wait for each other.
        const bool cd = entry.Kind == kinds::CdTrack;
        if (cd && std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.Cd && !s.Done; })) return false;
        // Two entries never share an output, and none writes over a source.
        const OutputPathResult output =
            OutputPathFor(named.NameBase, targetFormat_, settings_, ahead, entry.FileName,
                          [this](const std::string& path) { return paths_.Taken(path); }, named.Place);
        if (!output.error.empty()) {
            stopSource_ = entry.FileName;
            return Stop(BatchResult::End::NoFolder, output.error);
        }
        if (!output.path.empty()) paths_.AddOutput(output.path);
        ++row_;

        Slot slot;
        slot.Source = entry.FileName;
        slot.Output = output.path;
        slot.Name = fs::path(entry.FileName).filename().string();
        slot.Cd = cd;
        slot.Row = row_ - 1;
        slot.Seconds = EntryAudioSeconds(entry);
        slot.Began = Clock::now();
        const int id = firstSlot_ + static_cast<int>(slots_.size());
        if (output.path.empty()) {
            // An MPC or AAC extension choice outside its list names no file.
            slot.Done = true;
            workers_.Unreached(entry);
            JobEvent message;
            message.What = JobEvent::Kind::Error;
            message.Slot = id;
            message.Text = Fill(UiText("Engine", "Couldn't use%1 Encoder"), {TargetLabel(targetFormat_)});
            slot.Messages.push_back(std::move(message));
        }
        const bool start = !slot.Done;
        slots_.push_back(std::move(slot));
        ShowFileCaption(true);
        progress_.ShowDialog();
        progress_.EntryStarted(id, entry.FileName);
        if (start) {
            host_.StopPlayer();
            workers_.Start({id, entry, fs::path(output.path), targetFormat_, settings_.SkipsDoneOutputs()});
        }
        return true;
    }

    bool Stop(BatchResult::End end, std::string message) {
        end_ = end;
        endMessage_ = std::move(message);
        return dispatching_ = false;
    }

    void Take(JobEvent fact) {
        Slot& slot = slots_[static_cast<size_t>(fact.Slot - firstSlot_)];
        switch (fact.What) {
        case JobEvent::Kind::EntryPercent: slot.Percent = fact.Value; break;
        case JobEvent::Kind::EntryConverted: slot.Converted = true; break;
        case JobEvent::Kind::EntryEnded:
            slot.Done = true;
            slot.Outcome = fact.Outcome;
            slot.Took = std::chrono::duration<double>(Clock::now() - slot.Began).count();
            slot.Kept = fact.Outcome == EntryOutcome::Skipped && !fact.Text.empty();
            // Another process may have taken the name meanwhile: the file got the next number.
            if (!fact.Text.empty()) slot.Output = std::move(fact.Text);
            break;
        case JobEvent::Kind::EntryLowered: slot.Lowered = true; [[fallthrough]];
        default: slot.Messages.push_back(std::move(fact)); break;
        }
    }

    // Ends the entries at the front that are over: their messages, their
    // share of the gauges and their results, in list order.
    void Retire() {
        while (!slots_.empty() && slots_.front().Done) {
            Slot& slot = slots_.front();
            // Its messages are about it, whichever entries run meanwhile: the
            // dialog (and the console's message prefix) names it alone.
            const bool tells =
                std::any_of(slot.Messages.begin(), slot.Messages.end(), [](const JobEvent& m) { return m.IsMessage(); });
            if (const std::string text = FileCaption(slot.Name); tells && fileText_ != text) progress_.SetFileCaption(fileText_ = text);
            std::string reason;
            for (const JobEvent& m : slot.Messages) {
                // What the entry said goes into its line of the log, its notes
                // (a downmix, the loudness target's gain) as well.
                if (m.IsMessage() || m.What == JobEvent::Kind::Status) reason += (reason.empty() ? "" : "; ") + m.Text;
                if (m.What == JobEvent::Kind::Error) troubled_ = true;
                switch (m.What) {
                case JobEvent::Kind::EntryLowered: progress_.LowerTotalMax(m.Value); break;
                case JobEvent::Kind::Error: host_.ShowError(m.Text); break;
                case JobEvent::Kind::Information: host_.ShowInformation(m.Text); break;
                case JobEvent::Kind::Status: host_.SetStatus(m.Text); break;
                default: break;
                }
            }
            // An entry that produced nothing gives its share back, whatever
            // the failure, so that the total gauge can still reach its maximum.
            if (slot.Outcome == EntryOutcome::Abandoned && !slot.Lowered) progress_.LowerTotalMax(100);
            if (slot.Outcome == EntryOutcome::Finished || slot.Kept) {
                ++finished_;
                state_.DoneCount = finished_;
                state_.ProgressBase = finished_ * 100;
            }
            if (slot.Outcome == EntryOutcome::Finished) {
                audioDone_ += slot.Seconds;
                if (settings_.ccopycompanions)
                    for (const std::string& failure : companions_.OutputPlaced(slot.Source, slot.Output)) {
                        host_.ShowError(failure);
                        reason += (reason.empty() ? "" : "; ") + failure;
                        troubled_ = true;
                    }
            } else {
                audioTotal_ -= slot.Seconds;
            }
            if (slot.Outcome == EntryOutcome::Abandoned) troubled_ = true;
            if (slot.Kept && reason.empty()) reason = kUpToDate;
            const bool made = slot.Outcome == EntryOutcome::Finished || slot.Kept;
            counts_[ResultWord(slot.Outcome)] += 1;
            Log(ResultWord(slot.Outcome), slot.Source, made ? slot.Output : "", reason, slot.Took);
            ended_.push_back({slot.Row, slot.Outcome});
            lastPercent_ = slot.Percent;
            progress_.EntryEnded(firstSlot_, slot.Outcome, made ? slot.Output : "");
            result_.Entries.push_back({slot.Source, slot.Output, slot.Outcome, std::move(reason)});
            slots_.pop_front();
            ++firstSlot_;
        }
    }

    // The oldest entry being converted (not one whose output is only being
    // checked and named), and how many more are converted beside it.
    void ShowFileCaption(bool always) {
        // Once cancelled the line keeps saying so while the workers stop.
        if (state_.CancelRequested) return;
        auto oldest = std::find_if(slots_.begin(), slots_.end(), Converting);
        if (oldest == slots_.end() && !always) return;
        if (oldest == slots_.end()) oldest = std::prev(slots_.end());
        const int more = InFlight() - (Converting(*oldest) ? 1 : 0);
        std::string text = FileCaption(oldest->Name);
        if (more > 0) text += Fill(UiText("Engine", " +%1 more"), {std::to_string(more)});
        if (text != fileText_) progress_.SetFileCaption(fileText_ = text);
    }

    void ShowProgress() {
        // An entry counts whole once it is retired (its tags written): the
        // dialog's timer must not see the gauge full while one still works.
        int total = finished_ * 100;
        for (const Slot& s : slots_)
            if (s.MayFinish()) total += std::min(s.Percent, 99);
        // The oldest entry being converted; between entries, the last one's end.
        const auto oldest = std::find_if(slots_.begin(), slots_.end(), Converting);
        const int one = oldest != slots_.end() ? oldest->Percent : lastPercent_;
        if (one != oneBar_) progress_.SetOneBar(oneBar_ = one);
        if (total != shownTotal_) {
            shownTotal_ = total;
            progress_.SetTotalBar(total);
        }
        ShowAudioProgress();
        ShowFileCaption(false);
    }

    // The audio converted and still to convert, for the time left.
    void ShowAudioProgress() {
        double done = audioDone_, total = audioTotal_;
        for (const Slot& s : slots_) {
            if (!s.Done)
                done += s.Seconds * std::min(s.Percent, 99) / 100.0;
            else if (s.Outcome == EntryOutcome::Finished)
                done += s.Seconds;
            else
                total -= s.Seconds;
        }
        total = std::max(total, 0.0);
        if (std::abs(done - shownDone_) < 0.05 && std::abs(total - shownAudioTotal_) < 0.05) return;
        shownDone_ = done;
        shownAudioTotal_ = total;
        progress_.SetAudioProgress(done, total);
    }

    void Log(const std::string& result, const std::string& source, const std::string& output, const std::string& reason,
             double seconds) {
        if (log_) log_->Entry(result, source, output, reason, seconds);
    }

    // A source goes to the trash when every entry the run made of it passed,
    // every row of the list that names it was among them, and for a CUE
    // image every track of its sheet in it.
    void TrashSources() {
        if (!settings_.ctrashsources) return;
        struct Tally {
            int Finished = 0;
            bool Other = false;
            std::set<int32_t> Tracks;
            int SheetTracks = -1;
        };
        std::map<std::string, Tally> tallies;
        std::vector<std::string> order;
        for (const auto& [row, outcome] : ended_) {
            const TAudioItem& entry = rows_[row].Item;
            auto [it, first] = tallies.try_emplace(entry.FileName);
            if (first) order.push_back(entry.FileName);
            Tally& tally = it->second;
            if (outcome != EntryOutcome::Finished) {
                tally.Other = true;
                continue;
            }
            ++tally.Finished;
            if (entry.EntryKind == EntryCueTrack) {
                if (entry.SheetTrack >= 0) tally.Tracks.insert(entry.SheetTrack);
                if (tally.SheetTracks < 0 && aftercare_.SheetTracks) tally.SheetTracks = aftercare_.SheetTracks(entry);
            }
        }
        // An entry the run did not reach (Cancel, a missing file) keeps its source.
        std::vector<bool> reached(rows_.size(), false);
        for (const auto& ended : ended_) reached[ended.first] = true;
        for (size_t row = 0; row < rows_.size(); ++row)
            if (!reached[row])
                if (auto it = tallies.find(rows_[row].Item.FileName); it != tallies.end()) it->second.Other = true;
        for (const std::string& source : order) {
            const Tally& tally = tallies[source];
            const auto rows = aftercare_.RowsOfFile.find(source);
            const int listed = rows == aftercare_.RowsOfFile.end() ? 1 : rows->second;
            if (tally.Other || tally.Finished < listed) continue;
            if (tally.SheetTracks > 0 && static_cast<int>(tally.Tracks.size()) < tally.SheetTracks) continue;
            const TrashResult trashed = MoveToTrash(source);
            if (trashed.Ok) {
                Log(RunLog::Trashed, source, trashed.Trashed.string(), {}, 0);
            } else {
                troubled_ = true;
                Log(RunLog::Kept, source, {}, trashed.Message, 0);
                host_.ShowError(trashed.Message);
            }
        }
    }

    void EndLog() {
        if (!log_) return;
        std::string counts;
        for (const char* word : {RunLog::Converted, RunLog::Skipped, RunLog::Failed, RunLog::Cancelled}) {
            const int n = counts_[word] + (word == std::string(RunLog::Failed) && !stopSource_.empty() ? 1 : 0);
            if (n == 0 && word == std::string(RunLog::Cancelled)) continue;
            counts += (counts.empty() ? "" : ", ") + std::to_string(n) + " " + word;
        }
        if (state_.CancelRequested) counts += "; the user cancelled the run";
        else if (end_ != BatchResult::End::RanOut) counts += "; the run stopped: " + endMessage_;
        log_->Line("Ended: " + counts);
        if (!log_->Path().empty()) progress_.RunLogged(log_->Path().string(), troubled_ || !stopSource_.empty());
    }

    const std::vector<SheetEntry> rows_;
    Settings& settings_;
    ConversionState& state_;
    ConversionUi& progress_;
    ProgressHost& host_;
    const int targetFormat_;
    BatchWorkers& workers_;
    JobChannel& mailbox_;
    BatchResult& result_;
    const BatchDriver::PatternTags& patternTags_;

    RunPaths paths_;
    std::deque<Slot> slots_; // the entries started and not yet retired, in list order
    int firstSlot_ = 0;      // the number of slots_.front()
    size_t row_ = 0;
    int finished_ = 0;
    int shownTotal_ = 0, lastPercent_ = 0, oneBar_ = -1;
    std::string fileText_; // what the dialog's file line shows
    bool dispatching_ = true;
    bool unreachedTold_ = false; // the rows after row_ have been given to workers_.Unreached
    BatchResult::End end_ = BatchResult::End::RanOut;
    std::string endMessage_;
    std::string stopSource_; // the entry the run stopped at
    std::chrono::milliseconds wait_{0};

    RunAftercare aftercare_;
    std::unique_ptr<RunLog> log_;
    CompanionCopier companions_;
    std::vector<std::pair<size_t, EntryOutcome>> ended_; // rows_ index, in list order
    std::map<std::string, int> counts_;                  // by result word
    double audioTotal_ = 0, audioDone_ = 0, shownDone_ = -1, shownAudioTotal_ = -1;
    bool troubled_ = false; // an entry failed or an error was shown
};

} // namespace

BatchDriver::BatchDriver(FileList& list, Settings& settings, ConversionState& state, Pipeline& pipeline,
                         ConversionUi& progress, EditModes* modes)
    : list_(list), settings_(settings), state_(state), pipeline_(pipeline), progress_(progress), modes_(modes) {}

BatchResult BatchDriver::Convert1Click() {
    if (const int target = settings_.DefaultTarget()) return ConvertCommand(target);
    BatchResult result;
    if (settings_.DefaultIsConvertToCue() && convertToCue_) {
        convertToCue_();
        result.Ended = BatchResult::End::HandedOver;
    }
    return result;
}

BatchResult BatchDriver::ConvertCommand(int targetFormat) {
    BatchResult result;
    if (!FindOutputFormat(targetFormat) || progress_.Running()) return result;
    // A mode's driver takes the run guard itself.
    if (modes_ && modes_->CutModeOn() && modes_->HasSelection()) {
        modes_->ConvertSelection(targetFormat);
        result.Ended = BatchResult::End::HandedOver;
        return result;
    }
    if (modes_ && modes_->SplitModeOn() && modes_->SplitEntry()) {
        modes_->ConvertSplit(targetFormat);
        result.Ended = BatchResult::End::HandedOver;
        return result;
    }
    const RunGuard run(progress_);
    if (!run.Held()) return result;
    ProgressHost& host = progress_.Host();
    if (list_.Empty()) {
        host.ShowInformation(UiText("Engine", "Please add audio file to list!"));
        return result;
    }
    const int32_t checked = list_.RecountChecked();
    if (checked == 0) {
        host.ShowInformation(UiText("Engine", "Please select audio files to convert!"));
        return result;
    }
    std::error_code ec;
    if (!fs::is_directory(settings_.efolder, ec) && !ForceFolders(settings_.efolder)) {
        host.ShowError(Fill(UiText("Engine", "Cannot create %1"), {settings_.efolder}));
        result.Ended = BatchResult::End::NoFolder;
        return result;
    }

    state_.DoneCount = 0;
    state_.ProgressBase = 0;
    state_.CancelRequested = false;
    host.SetStatus(UiText("Engine", "Converting"));
    progress_.SetTotalBar(0);
    progress_.SetTotalMax(100 * checked);
    progress_.SetCaption(BatchCaption(targetFormat));
    result.Ended = BatchResult::End::RanOut;
    result.Checked = checked;

    if (runStarts_) {
        runStarts_(targetFormat);
        // A first pass may have shown its own caption.
        progress_.SetCaption(BatchCaption(targetFormat));
    }
    const int workerCount = std::clamp(settings_.spinparallel, 1, std::max(checked, 1));
    const WorkerHooksMaker ownHooks = [this](EffectParameters&, ProgressHost&) { return pipeline_.Hooks(); };
    JobChannel mailbox;
    BatchWorkers workers(workerCount, makeHooks_ ? makeHooks_ : ownHooks, state_, mailbox);
    RunAftercare aftercare;
    aftercare.LogFolder = logFolder_;
    aftercare.SheetTracks = sheetTracks_;
    for (size_t i = 0; i < list_.Count(); ++i)
        if (const TAudioItem* item = list_.Row(i).Item.get()) aftercare.RowsOfFile[item->FileName] += 1;
    BatchRun(CheckedEntries(list_), settings_, state_, progress_, targetFormat, workers, mailbox, result,
             std::move(aftercare), patternTags_)
        .Run();
    return result;
}

} // namespace kelvora
