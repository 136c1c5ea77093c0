#pragma once
// One converter session: the engine objects behind the main window (and
// behind kelvora-cli), owned and wired in one place, constructed in the
// order they need each other and destroyed in reverse: the settings record,
// the effect parameters, the CUE sheet table, the conversion state, the file
// list with its CUE import and its background scans, the tag saver, the
// progress model, the job that runs conversions, the pipeline and its hooks,
// the cut and split modes, the batch and join drivers, the sound font, the
// playback device, the live effects and the player.
//
// The front ends reach the engine through the use cases below: the window
// from its commands, the console from its command line. Every run is a job:
// its use case returns at once; the window applies what it reports from its
// event loop (DrainJob, woken through SetJobWake), the console waits for it
// (WaitForJob).
//
// The window (or the console) is the ProgressHost; it must outlive the
// session.
#include "audio_backend/playbackdevice.h"
#include "catalogue/cuereader.h"
#include "catalogue/cuesheettable.h"
#include "catalogue/filelist.h"
#include "catalogue/scanqueue.h"
#include "catalogue/soundfontchoice.h"
#include "conversion/batchdriver.h"
#include "conversion/conversionstate.h"
#include "conversion/editmodedrivers.h"
#include "conversion/effectparameters.h"
#include "conversion/job.h"
#include "conversion/joindriver.h"
#include "conversion/liveeffects.h"
#include "conversion/pipeline.h"
#include "conversion/progressmodel.h"
#include "conversion/loudnesstarget.h"
#include "conversion/replaygainalbums.h"
#include "session/replaygaincommand.h"
#include "entrytags/tagsaver.h"
#include "playback/player.h"
#include "settings/settings.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// What the last job came to (the part its kind fills).
struct JobOutcome {
    BatchResult Batch;                     // Convert, ConvertSelection
    CueCommandResult Cue;                  // ConvertToCue, Join
    std::vector<std::string> SplitOutputs; // Split: the segments finished, in order
    bool SplitComplete = false;
    TagSaveResult Tags; // SaveTags
    ReplayGainCommandResult ReplayGain; // CalculateReplayGain
};

class ConverterSession {
public:
    // The width in pixel columns of the seek bar the cut-mode waveform is
    // drawn on.
    static constexpr int DefaultBarWidth = 661;

    explicit ConverterSession(ProgressHost& host, Settings settings = DefaultSettings(),
                              int barWidth = DefaultBarWidth);
    ~ConverterSession();
    ConverterSession(const ConverterSession&) = delete;
    ConverterSession& operator=(const ConverterSession&) = delete;

    // ---- the runs. Each starts a job and returns at once; false, and
    // nothing starts, while a job runs (or the request is not one).

    // The nine "Convert to" commands (TargetFormat 1..9): the batch of the
    // checked rows, or in cut mode the selection, in split mode the split.
    bool Convert(int targetFormat);
    // The list's "Convert": the default format's Convert, or ConvertToCue.
    bool ConvertDefault();
    // The request's stretch of each of its entries, each into its own output.
    bool ConvertSelection(const SelectionRequest& request);
    // The split entry into one output per segment between the points
    // (seconds from the start of the file). A point the split editor would
    // refuse is shown and nothing starts.
    bool Split(int targetFormat, const std::vector<int32_t>& points);
    // The checked rows joined into the image (its folder and name, without
    // extension; the format's is added) with its CUE sheet.
    bool Join(const std::filesystem::path& image, int format);
    // "Convert to CUE": the join, the file-list sheet with its batch, or the
    // split sheet, from the checked rows and the split mode.
    bool ConvertToCue();
    // The properties dialog's six values into the file through the tag
    // kind; saved runs on the owner's thread with the outcome (also in
    // LastJob().Tags). No progress dialog shows and the window stays enabled.
    // Cancel stops it unless it has changed the file: the file stays as it
    // was, no copy is left, and the outcome says Cancelled.
    bool SaveTags(int32_t tagKind, const std::filesystem::path& path, const PropertyFields& fields,
                  std::function<void(const TagSaveResult& result)> saved = {});
    // Cancel of the running job (the progress dialog's, a console's signal):
    // seen within a block; the check marks go.
    void Cancel();

    // A job runs: no second one starts, the list's rows stay as they are.
    bool Running() const { return job_.Running(); }
    // The owner's thread: applies what the job reported so far (never waits).
    void DrainJob() { job_.Drain(); }
    // The owner's thread: until the job has ended; idle runs every 10 ms at most.
    void WaitForJob(const std::function<void()>& idle = {}) { job_.Wait(idle); }
    // Runs on a job's thread when it has something to report: the window
    // queues a call of DrainJob. Set before a job starts.
    void SetJobWake(std::function<void()> wake) { job_.SetWake(std::move(wake)); }
    // Every event a job reports, as it is applied (entry events included).
    void SetJobObserver(std::function<void(const JobEvent&)> observer) { job_.SetObserver(std::move(observer)); }
    // Runs on the owner's thread after each job has ended and been applied.
    void SetJobEnded(std::function<void()> ended) { jobEnded_ = std::move(ended); }
    const JobOutcome& LastJob() const { return last_; }
    // Where each batch writes its log: the working folder's logs/ unless
    // set otherwise (empty: no log).
    void SetLogFolder(const std::filesystem::path& folder) { batch_.SetLogFolder(folder); }

    // ---- adding files. The Add dialog's files, a folder, a drop and the
    // command line's files and folders are probed on worker threads and
    // applied, in the order the commands came, on the owner's thread as the
    // job channel brings their results (DrainJob; the console: FinishAdds),
    // a few hundred rows at a pass; none while a job reads the rows.
    void AddFiles(const std::vector<std::string>& paths);
    void AddFolder(const std::string& folder);
    void AddDrop(const std::vector<std::string>& paths);
    // Files and folders of a command line, in their order: a run of files
    // as Add adds them, a folder as Add Folder. report (may be empty) hears
    // of each file that is missing or not supported, as it is applied.
    using AddReport = std::function<void(const std::string& file, AddOutcome outcome)>;
    void AddCommandLine(const std::vector<std::string>& paths, const AddReport& report = {});
    // The owner's thread: applies every add under way, waiting for its
    // workers, until the last has ended.
    void FinishAdds();
    // Stops every add under way; the rows applied stay.
    void CancelAdds();
    // Runs on the owner's thread after each pass that applied rows, and
    // once Adding() has become false.
    void SetAddsChanged(std::function<void()> changed) { addsChanged_ = std::move(changed); }
    bool Adding() const { return scans_.Running(); }
    std::string AddingText() const { return scans_.StatusText(); }

    // ---- the progress dialog's buttons, close box and clock (Progress()
    // holds what it shows)
    void ProgressOk() { progress_.OkClick(); }
    void ProgressCancel() { progress_.CancelClick(); }
    void ProgressOpenLog() { progress_.OpenLogClick(); }
    // The close box (and the main window's): Cancel while a run holds the
    // guard, else a plain close.
    void ProgressClose() { progress_.CloseBoxClick(); }
    void ProgressTick() { progress_.Tick(); }

    // ---- the options' effects on the entry playing (nothing while none
    // plays), from the settings given
    // A filter's (or the normaliser's) switch: the stage goes on or off.
    LiveEffectResult ToggleLiveFilter(DspKind kind, const Settings& settings) {
        return live_.ToggleFilterLive(kind, settings);
    }
    // A filter's sliders: the stage takes them while its switch is on.
    void SetLiveFilterValues(DspKind kind, const Settings& settings);
    void SetLiveNormLevel(int spinnorm) { live_.SetNormLevelLive(spinnorm); }
    void SetLiveEqBand(int band, float gainDb) { live_.SetEqBandLive(band, gainDb); }
    // The equaliser's switch with its bands; the gain slider.
    void SetLiveEqualiser(const Settings& settings) { live_.ApplyEqualiserLive(settings); }
    void SetLiveGain(const Settings& settings) { live_.ApplyGainLive(settings); }

    // ---- the modes
    // "Cut Audio" and "Split Audio" on the selected row (see EditModeDrivers).
    // The player stops; the waveform scan reports to handOver (and its finish
    // goes to CutScanFinished).
    std::string CutAudio(ScanHandOver& handOver) { return player_.CutAudio1Click(handOver); }
    int SplitAudio() { return modes_.SplitAudio1Click(list_); }
    // Split Audio on a row: it becomes the selected one first.
    int SplitAudio(size_t row);
    // Each mode ends: cut mode's waveform and selection go, split mode's
    // entry and table go (and the split editor closes).
    void LeaveCutMode() { modes_.LeaveCutMode(); }
    void LeaveSplitMode() { modes_.LeaveSplitMode(); }

    // ---- the player (see Player; Player() reads what it shows): the Play,
    // Pause and Stop commands, the seek bar's mouse and size, the analyser,
    // the 33 ms tick and the end of an entry
    // The list's selected row; a row.
    PlayerResult Play() { return player_.PlayCommand(); }
    PlayerResult PlayRow(int row) { return player_.PlayEntry(row); }
    void PauseResume() { player_.PauseResume(); }
    void StopPlayback() { player_.StopPlayback(); }
    // "Split Audio" with the split entry playing; the result opens the editor.
    PlayerResult SplitAudioAndPlay() { return player_.SplitAudio1Click(); }
    // Cut mode's waveform scan has finished: its entry plays.
    PlayerResult CutScanFinished() { return player_.ScanFinished(); }
    // The end notice the audio thread posted, if any: the play mode's action.
    PlayerResult DeliverPlayerEnd() { return player_.DeliverEnd(); }
    // The console: waits at most timeout for the end notice; true when one came.
    bool WaitForPlayerEnd(std::chrono::milliseconds timeout) { return player_.Mailbox().WaitForEnd(timeout); }
    // One analyser frame and the play cursor; true when they need repainting.
    bool PlayerTick() { return player_.Tick(); }
    void SetSeekBarSize(int width, int height);
    // Mouse on the seek bar at pixel column x; true when it needs repainting.
    bool SeekBarMouseDown(MouseButton button, int64_t x) { return player_.MouseDown(button, x); }
    bool SeekBarMouseMove(int64_t x) { return player_.MouseMove(x); }
    bool SeekBarMouseUp() { return player_.MouseUp(); }
    bool SeekBarMouseLeave() { return player_.MouseLeave(); }
    // A click on the analyser switches its style.
    void AnalyserClick() { player_.AnalyserClick(); }
    // The analyser paints over the background its widget captured.
    void SetAnalyserBackground() { player_.Spectrum().SetBackground(true); }

    // ---- the split editor's commands on split mode's table (see
    // SplitEditor; SplitTable() reads it)
    // On show: Edit disabled, the spin boxes at 0.
    void ShowSplitEditor() { SplitEditing().Show(); }
    // The spin boxes' time.
    void SetSplitTime(int hours, int minutes, int seconds);
    // Add: the spin boxes' time becomes a point of the split entry. The
    // message to show when it cannot; empty when it was added, the time is 0
    // or there is no split entry.
    std::string AddSplitPoint();
    // Edit: the remembered row takes the spin boxes' time.
    void EditSplitPoint() { SplitEditing().Edit(); }
    // Delete of the selected row (-1: none).
    void DeleteSplitPoint(int row) { SplitEditing().Delete(row); }
    // A click on a row (-1: one that selects nothing).
    void SelectSplitPoint(int row) { SplitEditing().ClickRow(row); }
    void CheckSplitPoint(int row, bool checked) { SplitEditing().SetChecked(row, checked); }
    const SplitEditor& SplitTable() const { return modes_.Split().Editor(); }

    // ---- the parts, to read
    const Settings& CurrentSettings() const { return settings_; }
    const FileList& List() const { return list_; }
    const ProgressModel& Progress() const { return progress_; }
    const EditModeDrivers& Modes() const { return modes_; }
    const TagSaver& Tags() const { return tagSaver_; }
    const kelvora::Player& Player() const { return player_; }
    const EffectParameters& Effects() const { return effects_; }
    const SoundFontChoice& SoundFont() const { return soundFont_; }
    const PipelineHooks& Hooks() const { return hooks_; }
    const LiveEffects& Live() const { return live_; }
    const PlaybackDevice& Device() const { return device_; }

    // ---- the settings (CurrentSettings() reads them): the one record every
    // part reads at the moment of use becomes settings, brought within the
    // rules between keys (NormaliseSettings). The options dialog applies
    // each change as it is made, the window a loaded file and its output
    // folder. False, and nothing changes, while a job runs.
    bool ApplySettings(const Settings& settings);

    // ---- the list's commands (List() reads the rows); the list refuses
    // every change of its rows while a job reads them
    // Delete (the selected rows), Clear, the selection commands, Up and Down.
    void DeleteRows() { list_.Delete(); }
    void ClearList() { list_.ClearFileList(); }
    void SelectAll() { list_.SelectAll(); }
    void SelectNone() { list_.SelectNone(); }
    void InvertSelection() { list_.InvertSelection(); }
    void MoveRowUp() { list_.ItemUp(); }
    void MoveRowDown() { list_.ItemDown(); }
    // A drag inside the list dropped over row target (-1: below the last).
    void DragRows(int target) { list_.DragDrop(target); }
    // A view's clicks: a row's check mark, its selection, the selection as a
    // whole and the focused row (-1: none); ListClicked then recounts.
    void SetRowChecked(size_t row, bool checked) { list_.SetChecked(row, checked); }
    void SetRowSelected(size_t row, bool selected) { list_.SetHighlighted(row, selected); }
    void SetSelectedRows(const std::vector<bool>& rows) { list_.SetHighlightedRows(rows); }
    void SetFocusedRow(int row) { list_.SetFocused(row); }
    void ListClicked() { list_.ListClicked(); }
    // The commands' states from the rows, the modes and the player, handed
    // to the list's display too.
    CommandStates UpdateListCommands() { return list_.UpdateCommands(); }
    // The list's display: its item model follows the row events, the window
    // shows the count and applies the commands' states (empty: none).
    void SetListEvents(FileListEvents events) { list_.SetEvents(std::move(events)); }
    void SetListDisplay(std::function<void(const std::string& text)> showCount,
                        std::function<void(const CommandStates& states)> applyCommands);

    // ---- the player's wake
    // What the player runs on the audio thread when an entry ends: the
    // owner queues a call of DeliverPlayerEnd() on its own thread. Set
    // before anything plays.
    void SetPlayerWake(std::function<void()> wake) { playerWake_ = std::move(wake); }

    // ---- the properties dialog's reads (and the console's tags command)
    // The entry's tags into Tags().Fields(); the text of its file facts.
    std::string ReadTags(const TAudioItem& entry, std::string_view typeText) {
        return tagSaver_.ReadFileInfo(entry, typeText);
    }
    // The same, with what the dialog's general page shows of the row.
    GeneralPageFields ReadProperties(const TAudioItem& entry, const RowTexts& row) {
        return tagSaver_.GeneralPage(entry, row);
    }
    // The genre list's item for a text, which joins the list when it is new.
    int GenreIndex(std::string_view genre) { return tagSaver_.Genres().IndexOf(genre); }

    // What the naming rule, the pattern and the mirrored folders make of
    // the first checked entry's name, under the output folder, for the
    // default format (the options dialog's preview); or why the pattern
    // cannot name files.
    std::string PreviewOutputName();

    // "Calculate ReplayGain": the checked files get their tags in place, as a
    // job (LastJob().ReplayGain); false when a run is going on.
    bool CalculateReplayGain();

    // Opens the default playback device at 44100 Hz; the reason when it
    // cannot be opened (playback then stays off, conversion works).
    [[nodiscard]] std::string InitPlayback();
    // The sound font for MIDI: the one the settings name, else the system's
    // default, loaded when the first MIDI stream opens.
    void LoadSoundFont();
    // A sound font chosen in the options: loaded now, it becomes the font of
    // new MIDI streams and of the one playing. A font that cannot be loaded
    // leaves the current one in use; false then.
    bool SetSoundFont(const std::filesystem::path& font) { return soundFont_.SetSoundFont(font, player_.PlayChannel()); }

    // Counts of failures reported to the host since construction: tag
    // transfers after a conversion, and CUE sheets that could not be read.
    int TagFailures() const { return tagFailures_; }
    int CueFailures() const { return cueFailures_; }

private:
    friend struct SessionTestSeam; // tests and benchmarks: the parts a stand-in sound card drives

    // Starts work as a job that shows the progress dialog.
    bool StartRun(std::function<void()> work);
    // A scan's workers: one FilesReady on the job channel until it is taken.
    void PostFilesReady();
    // The owner's thread: a pass of the scans' results into the list.
    void ApplyAdds();
    CueCommand CueCommandNow();
    SplitEditor& SplitEditing() { return modes_.Split().Editor(); }
    // The tags of an entry into the fields of the naming pattern.
    void ReadPatternTags(const SheetEntry& entry, PatternFields& fields);

    ProgressHost& host_;
    Settings settings_;
    EffectParameters effects_;
    CueSheetTable cueSheets_;
    ConversionState state_;
    FileList list_;
    CueReader cueReader_;
    ScanQueue scans_;
    TagSaver tagSaver_;
    TagSaver namingTags_{&cueSheets_}; // read by the batch's naming and the preview
    ReplayGainAlbums replayGain_;
    LoudnessTarget loudness_;
    WorkerHooksMaker workerHooks_; // the hooks of a batch worker's pipeline
    ProgressModel progress_;
    Job job_;
    PipelineHooks hooks_;
    Pipeline pipeline_;
    EditModeDrivers modes_;
    BatchDriver batch_;
    JoinDriver join_;
    SoundFontChoice soundFont_;
    PlaybackDevice device_;
    LiveEffects live_;
    std::function<void()> playerWake_;
    kelvora::Player player_;
    std::function<void()> jobEnded_;
    JobOutcome last_;
    std::atomic<int> tagFailures_{0}; // counted by the batch's workers too
    int cueFailures_ = 0;
    bool soundFontLoaded_ = false;
    bool savingTags_ = false; // the job is a tag save
    std::atomic<bool> filesReadyPosted_{false};
    std::function<void()> addsChanged_;
};

} // namespace kelvora
