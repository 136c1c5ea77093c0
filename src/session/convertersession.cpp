#include "session/convertersession.h"

#include "catalogue/decoderkind.h"
#include "catalogue/folderscan.h"
#include "conversion/effectschain.h"
#include "conversion/outputnaming.h"
#include "conversion/targetprofile.h"
#include "encoding/uitext.h"
#include "settings/outputformats.h"
#include "settings/settingsnormaliser.h"
#include "settings/userfolders.h"
#include "tags/saferewrite.h"
#include "tags/ttntfilestream.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

PipelineHooks SessionHooks(Settings& settings, EffectParameters& effects) {
    PipelineHooks hooks;
    hooks.ResolveTarget = [&settings](int format, const fs::path& out, TargetProfile& profile) {
        return ResolveTarget(settings, format, out, profile);
    };
    hooks.AttachEffects = EffectsHook(settings, effects);
    hooks.Dither = [&settings] { return static_cast<DitherKind>(std::clamp(settings.dithercom, 0, 2)); };
    hooks.AllowDamagedInput = [&settings] { return settings.callowdamaged; };
    return hooks;
}

bool IsTarget(int targetFormat) { return FindOutputFormat(targetFormat) != nullptr; }

} // namespace

ConverterSession::ConverterSession(ProgressHost& host, Settings settings, int barWidth)
    : host_(host), settings_(std::move(settings)),
      cueReader_(cueSheets_, ListImportHooks(
                                 list_,
                                 [this](const std::string& text) {
                                     ++cueFailures_;
                                     host_.ShowInformation(text);
                                 },
                                 [this](const std::string& text) {
                                     ++cueFailures_;
                                     host_.ShowError(text);
                                 })),
      tagSaver_(&cueSheets_), progress_(host, list_, state_, settings_), job_(progress_),
      hooks_([this] {
          PipelineHooks hooks = SessionHooks(settings_, effects_);
          hooks.TransferTags = [this](int format, const TAudioItem& entry, const fs::path& out) {
              const TagSaveResult saved = tagSaver_.TransferTags(settings_.ctag, format, entry, out);
              if (!saved.Ok) {
                  ++tagFailures_;
                  job_.Ui().Host().ShowError(saved.Message);
              }
          };
          return hooks;
      }()),
      pipeline_(state_, job_.Ui(), hooks_), modes_(state_, job_.Ui(), hooks_, settings_, barWidth),
      batch_(list_, settings_, state_, pipeline_, job_.Ui(), &modes_), join_(pipeline_), live_(effects_),
      player_(device_, list_, settings_, &modes_, &live_, [this] {
          if (playerWake_) playerWake_();
      }) {
    FileListHooks listHooks;
    ConnectCueImport(listHooks, cueReader_);
    // The code page for sheets that are not Unicode is the one set when the
    // sheet is read.
    for (auto* import : {&listHooks.ImportCueSheet, &listHooks.ImportEmbeddedCue})
        *import = [this, read = std::move(*import)](const fs::path& path) {
            cueReader_.SetCodePage(CodePageOfSetting(settings_.cuecharsetcom));
            read(path);
        };
    listHooks.RowsLocked = [this] { return job_.Running(); };
    listHooks.PlayerHasChannel = [this] { return player_.HasChannel(); };
    list_.SetHooks(std::move(listHooks));
    list_.SetEditModes(&modes_);
    scans_.SetReady([this] { PostFilesReady(); });
    job_.SetFilesReady([this] { ApplyAdds(); });
    player_.SetRequireOpenDevice(true);
    // Inside the batch's job: the CUE command runs on its thread.
    batch_.SetConvertToCue([this] {
        CueCommand command = CueCommandNow();
        last_.Cue = kelvora::ConverttoCUE(command, join_, job_.Ui());
    });
    batch_.SetPatternTags([this](const SheetEntry& entry, PatternFields& fields) { ReadPatternTags(entry, fields); });
    batch_.SetRunStarts([this](int targetFormat) {
        std::vector<TAudioItem> entries;
        for (size_t i = 0; i < list_.Count(); ++i)
            if (list_.Row(i).Checked && list_.Row(i).Item) entries.push_back(*list_.Row(i).Item);
        const auto grouping = static_cast<ReplayGainGrouping>(settings_.replaygainalbumcom);
        replayGain_.Begin(grouping, entries);
        if (!settings_.LoudnessTargetOn()) {
            loudness_.Stop();
            return;
        }
        // The first pass: every entry measured, as many at once as the batch converts.
        loudness_.Begin(settings_.LoudnessTargetLufs(), grouping);
        loudness_.Measure(entries, targetFormat, settings_.spinparallel, workerHooks_, state_, job_.Ui());
    });
    batch_.SetLogFolder(fs::path(WorkFolder()) / "logs");
    batch_.SetSheetTracks([this](const TAudioItem& entry) {
        if (!cueSheets_.Has(entry.SheetIndex)) return -1;
        const CueSheet& sheet = cueSheets_[entry.SheetIndex];
        if (sheet.SingleFile) return static_cast<int>(sheet.TrackCount);
        // A sheet of several files: the tracks whose FILE line names this one.
        const auto baseName = [](const std::string& name) { return name.substr(name.find_last_of("/\\") + 1); };
        const std::string file = fs::path(entry.FileName).filename().string();
        int tracks = 0;
        for (int i = 0; i < sheet.TrackCount && i < CueSheet::kMaxTracks; ++i)
            if (baseName(sheet.Tracks[static_cast<size_t>(i)].FileName) == file) ++tracks;
        return tracks;
    });
    // A batch worker has its own effect state and its own tag saver (the
    // saver keeps the tag objects of the file it works on).
    workerHooks_ = [this](EffectParameters& effects, ProgressHost& host) {
        PipelineHooks hooks = SessionHooks(settings_, effects);
        hooks.EntryGain = [this, &host](const TAudioItem& entry) {
            if (!loudness_.Active()) return 0.0;
            host.SetStatus(loudness_.Note(entry));
            const TargetGain gain = loudness_.GainOf(entry);
            return gain.known ? gain.gainDb : 0.0;
        };
        // The tags go into the output before it gets its name: it appears
        // whole, and is written once rather than copied again for them.
        auto saver = std::make_shared<TagSaver>(&cueSheets_);
        hooks.TransferTagsStaged = [this, saver, &host](int format, const TAudioItem& entry, const fs::path& work,
                                                        const fs::path& final) {
            const TagSaveResult saved = saver->TransferTagsStaged(settings_.ctag, format, entry, work, final);
            if (!saved.Ok) {
                ++tagFailures_;
                host.ShowError(saved.Message);
            }
            return saved.Ok;
        };
        if (settings_.creplaygain) {
            // Into an output under its hidden name, directly: it is checked after.
            auto write = [this, &host](const fs::path& work, const fs::path& final, const ReplayGainValues& values) {
                const SafeRewrite::WorkingCopyScope direct(work);
                if (std::string error; !WriteReplayGain(work, values, &error, final)) {
                    ++tagFailures_;
                    host.ShowError(WithReason(
                        Fill(UiText("Engine", "Cannot write the ReplayGain tags of \"%1\""), {final.string()}), error));
                    return false;
                }
                return true;
            };
            // The track values go in with the other tags; with albums an
            // output waits for its album's values and gets both at once.
            hooks.LoudnessMeasured = [this, &host, write](const TAudioItem& entry, LoudnessMeter& meter,
                                                          const fs::path& work, const fs::path& final) {
                const ReplayGainValues values = replayGain_.Track(entry, meter);
                if (!TakesReplayGain(final)) return true; // WAV, raw AAC: no tag to hold them
                if (values.Empty())
                    host.ShowInformation(Fill(UiText("Engine", "\"%1\" is silent throughout: it has no ReplayGain track gain"),
                                              {final.filename().string()}));
                return replayGain_.Holds(final) || values.Empty() || write(work, final, values);
            };
            hooks.HoldOutput = [this, write](const TAudioItem& entry, const fs::path& work, const fs::path& final,
                                             const PipelineHooks::PlaceHeld& place) {
                if (!replayGain_.Holds(final)) return false;
                replayGain_.Hold(entry, [write, work, final, place](const ReplayGainValues& values) {
                    place([&] { return write(work, final, values); });
                });
                return true;
            };
            hooks.EntryEnded = [this](const TAudioItem& entry, EntryOutcome, const fs::path&) {
                replayGain_.Ended(entry);
            };
        }
        return hooks;
    };
    batch_.SetWorkerHooks(workerHooks_);
}

ConverterSession::~ConverterSession() {
    // The scans' workers post to the job's channel: they go first.
    scans_.Cancel();
    // The device lets go of the channel it plays before anything it may
    // read (a list row's file, the effect parameters) goes away.
    player_.StopPlayback();
    live_.OnStop();
    device_.Free();
    list_.SetEditModes(nullptr);
}

// ---- the runs

bool ConverterSession::StartRun(std::function<void()> work) {
    if (job_.Running()) return false;
    state_.CancelRequested = false;
    last_ = {};
    progress_.BeginRun();
    return job_.Start(std::move(work), [this] {
        progress_.EndRun();
        // The scans held back while the rows were read go on.
        if (scans_.Running()) PostFilesReady();
        if (jobEnded_) jobEnded_();
    });
}

bool ConverterSession::Convert(int targetFormat) {
    if (job_.Running() || !IsTarget(targetFormat)) return false;
    if (modes_.CutModeOn() && modes_.HasSelection()) {
        const std::optional<SelectionRequest> request = modes_.Cut().Selection(targetFormat);
        return request && ConvertSelection(*request);
    }
    if (modes_.SplitModeOn() && modes_.SplitEntry()) return Split(targetFormat, modes_.Split().Editor().CheckedPoints());
    return StartRun([this, targetFormat] { last_.Batch = batch_.ConvertCommand(targetFormat); });
}

bool ConverterSession::ConvertDefault() {
    if (const int target = settings_.DefaultTarget()) return Convert(target);
    return settings_.DefaultIsConvertToCue() && ConvertToCue();
}

bool ConverterSession::ConvertSelection(const SelectionRequest& request) {
    if (!IsTarget(request.TargetFormat)) return false;
    return StartRun([this, request] { last_.Batch = modes_.Cut().ConvertSelections(request); });
}

bool ConverterSession::Split(int targetFormat, const std::vector<int32_t>& points) {
    const TAudioItem* entry = modes_.SplitEntry();
    if (job_.Running() || !entry || !IsTarget(targetFormat)) return false;
    // The points as the split editor takes them.
    SplitEditor check;
    for (int32_t point : points)
        if (const std::string message = check.AddPoint(point, entry->Duration); !message.empty()) {
            host_.ShowError(message);
            return false;
        }
    return StartRun([this, targetFormat, points = check.CheckedPoints()] {
        SplitDriver& split = modes_.Split();
        last_.SplitComplete = split.ConvertSplit(targetFormat, points);
        last_.SplitOutputs = split.Outputs();
    });
}

int ConverterSession::SplitAudio(size_t row) {
    if (row >= list_.Count()) return -1;
    std::vector<bool> only(list_.Count(), false);
    only[row] = true;
    list_.SetHighlightedRows(only);
    return SplitAudio();
}

void ConverterSession::SetListDisplay(std::function<void(const std::string& text)> showCount,
                                      std::function<void(const CommandStates& states)> applyCommands) {
    FileListHooks& hooks = list_.Hooks();
    hooks.ShowCount = std::move(showCount);
    hooks.ApplyCommands = std::move(applyCommands);
}

bool ConverterSession::ApplySettings(const Settings& settings) {
    // A job's workers read the record while it runs.
    if (job_.Running()) return false;
    Settings next = settings;
    NormaliseSettings(next);
    settings_ = std::move(next);
    return true;
}

void ConverterSession::SetSeekBarSize(int width, int height) {
    player_.SetBarWidth(width);
    player_.SetBarHeight(height);
}

void ConverterSession::SetSplitTime(int hours, int minutes, int seconds) {
    SplitEditor& table = SplitEditing();
    table.hedit = hours;
    table.medit = minutes;
    table.sedit = seconds;
}

std::string ConverterSession::AddSplitPoint() {
    const TAudioItem* entry = modes_.SplitEntry();
    return entry ? SplitEditing().Add(entry->Duration) : std::string();
}

void ConverterSession::ReadPatternTags(const SheetEntry& entry, PatternFields& fields) {
    namingTags_.ReadFileInfo(entry.Item, TypeText(ExtensionOf(entry.Item.FileName)), entry.Caption);
    const PropertyFields& tags = namingTags_.Fields();
    fields.Artist = tags.Artist;
    fields.AlbumArtist = tags.AlbumArtist;
    fields.Album = tags.Album;
    fields.Title = tags.Title;
    fields.Year = tags.Year;
    fields.Genre = tags.GenreItem > 0 ? namingTags_.Genres().Item(tags.GenreItem) : std::string();
    fields.Composer = tags.Composer;
    if (tags.Track > 0) fields.Track = tags.Track;
    fields.TrackTotal = tags.TrackTotal;
    fields.Disc = tags.Disc;
    fields.DiscTotal = tags.DiscTotal;
}

std::string ConverterSession::PreviewOutputName() {
    if (const std::string error = OutputPatternError(settings_.enamepattern); !error.empty()) return error;
    const std::vector<SheetEntry> checked = CheckedEntries(list_);
    if (checked.empty()) return UiText("Engine", "Add and check a file to see the name it gets.");
    const SheetEntry& first = checked.front();
    const EntryOutputName named = EntryOutput(first.Item, first.Caption, settings_, [&](PatternFields& fields) {
        ReadPatternTags(first, fields);
    });
    const int target = settings_.DefaultTarget() ? settings_.DefaultTarget() : static_cast<int>(TargetMp3);
    std::string name = named.Place.Subfolder.empty() ? "" : named.Place.Subfolder + "/";
    name += named.Place.BareName ? named.NameBase : fs::path(named.NameBase).stem().string();
    return Fill(UiText("Engine", "\"%1\" becomes %2"),
                {fs::path(first.Item.FileName).filename().string(), name + TargetExtension(settings_, target)});
}

CueCommand ConverterSession::CueCommandNow() {
    CueCommand command;
    command.settings = &settings_;
    command.Checked = CheckedEntries(list_);
    command.Tags = [this](const SheetEntry& entry) {
        tagSaver_.ReadFileInfo(entry.Item, TypeText(ExtensionOf(entry.Item.FileName)), entry.Caption);
        return EntryTags{tagSaver_.Fields().Title, tagSaver_.Fields().Artist};
    };
    const SplitDriver& split = modes_.Split();
    command.SplitMode = split.SplitMode();
    if (command.SplitMode && split.SplitEntry()) {
        command.SplitFile = split.SplitEntry()->FileName;
        for (int32_t point : split.Editor().CheckedPoints()) command.SplitPoints.push_back(point);
    }
    command.RunBatch = [this](int format) {
        last_.Batch = batch_.ConvertCommand(format);
        return last_.Batch.AllFinished();
    };
    return command;
}

bool ConverterSession::ConvertToCue() {
    if (job_.Running()) return false;
    // Taken here: the job reads a copy, never the list.
    auto command = std::make_shared<CueCommand>(CueCommandNow());
    return StartRun([this, command] { last_.Cue = kelvora::ConverttoCUE(*command, join_, job_.Ui()); });
}

bool ConverterSession::Join(const fs::path& image, int format) {
    if (job_.Running() || !IsTarget(format)) return false;
    // The join of the checked rows as "Convert to CUE" makes it, into the
    // image named here.
    auto command = std::make_shared<CueCommand>(CueCommandNow());
    auto joinSettings = std::make_shared<Settings>(settings_);
    joinSettings->efolder = image.parent_path().string();
    joinSettings->ecuename = image.filename().string();
    joinSettings->SetCueImageTarget(format);
    joinSettings->ccuemfile = false;
    NormaliseSettings(*joinSettings);
    command->settings = joinSettings.get();
    command->SplitMode = false;
    return StartRun([this, command, joinSettings] { last_.Cue = kelvora::ConverttoCUE(*command, join_, job_.Ui()); });
}

bool ConverterSession::SaveTags(int32_t tagKind, const fs::path& path, const PropertyFields& fields,
                                std::function<void(const TagSaveResult& result)> saved) {
    if (job_.Running()) return false;
    tagSaver_.Fields() = fields;
    last_ = {};
    state_.CancelRequested = false;
    savingTags_ = true;
    return job_.Start(
        [this, tagKind, path] {
            SaveCancel cancel(state_.CancelRequested);
            last_.Tags = tagSaver_.SaveTags(tagKind, path);
            if (!last_.Tags.Ok && SaveCancel::Now()) last_.Tags = TagSaveResult{false, {}, {}, true};
        },
        [this, saved = std::move(saved)] {
            savingTags_ = false;
            if (saved) saved(last_.Tags);
            if (jobEnded_) jobEnded_();
        });
}

void ConverterSession::Cancel() {
    if (!job_.Running() || state_.CancelRequested) return;
    // A tag save has no progress dialog and leaves the check marks alone.
    if (savingTags_)
        state_.CancelRequested = true;
    else
        progress_.Cancel();
}

void ConverterSession::SetLiveFilterValues(DspKind kind, const Settings& settings) {
    switch (kind) {
    case DspKind::LowPass: live_.ApplyLowPassLive(settings); break;
    case DspKind::HighPass: live_.ApplyHighPassLive(settings); break;
    case DspKind::BandPass: live_.ApplyBandPassLive(settings); break;
    default: break;
    }
}

// ---- adding files

void ConverterSession::AddFiles(const std::vector<std::string>& paths) { scans_.Start(FileSources(paths)); }
void ConverterSession::AddFolder(const std::string& folder) { scans_.Start(FolderSources(folder)); }
void ConverterSession::AddDrop(const std::vector<std::string>& paths) { scans_.Start(DropSources(paths)); }

void ConverterSession::PostFilesReady() {
    if (filesReadyPosted_.exchange(true)) return;
    JobEvent ready;
    ready.What = JobEvent::Kind::FilesReady;
    job_.Channel().Post(std::move(ready));
}

void ConverterSession::ApplyAdds() {
    filesReadyPosted_ = false;
    if (!scans_.Running()) return;
    // A few hundred rows a pass keep the owner's loop free between passes;
    // a full pass leaves results behind, which the next pass takes.
    constexpr size_t kPass = 400;
    const size_t applied = scans_.Drain(list_, kPass);
    if (applied == kPass) PostFilesReady();
    if (addsChanged_ && (applied > 0 || !scans_.Running())) addsChanged_();
}

void ConverterSession::CancelAdds() {
    if (!scans_.Running()) return;
    scans_.Cancel();
    list_.UpdateCommands();
    if (addsChanged_) addsChanged_();
}

void ConverterSession::AddCommandLine(const std::vector<std::string>& files, const AddReport& report) {
    // Each path is looked at once, here on the calling thread: its absolute
    // form, and whether it is a folder.
    std::error_code ec;
    std::vector<std::string> paths;
    std::vector<char> folders;
    paths.reserve(files.size());
    folders.reserve(files.size());
    // The sound font serves MIDI files only, and loading it takes a moment
    // (and every core for a while): a list without them goes without it. A
    // CUE sheet may name MIDI files, and a folder may hold them.
    bool midi = false;
    for (const auto& file : files) {
        paths.push_back(fs::absolute(file, ec).lexically_normal().string());
        folders.push_back(fs::is_directory(paths.back(), ec));
        const std::string ext = ExtensionOf(file);
        midi = midi || folders.back() || KindOfExtension(ext) == kinds::Midi || UpperCase(ext) == ".CUE";
    }
    if (midi && !soundFontLoaded_) LoadSoundFont();

    // Each run of files is one scan, probed on every core and applied in its
    // order as Add applies the chosen files; a folder is scanned as Add
    // Folder scans it. The scans are applied one after another, as DrainAdds
    // takes them.
    std::vector<std::string> run; // absolute paths of the files in a row
    auto named = std::make_shared<std::vector<std::string>>(); // the same as given, for the report
    const auto addRun = [&] {
        if (run.empty()) return;
        // A thread costs about as much to start as a few probes take: a
        // short run of files goes to fewer of them.
        const auto workers = static_cast<unsigned>(std::clamp<size_t>((run.size() + 7) / 8, 1, UsableCores()));
        std::function<void(AddOutcome)> applied;
        if (report)
            applied = [report, named, at = size_t(0)](AddOutcome outcome) mutable {
                const std::string& file = (*named)[at++];
                if (outcome == AddOutcome::Missing || outcome == AddOutcome::Refused) report(file, outcome);
            };
        scans_.Start(FileSources(run), std::move(applied), workers);
        run.clear();
        named = std::make_shared<std::vector<std::string>>();
    };
    for (size_t i = 0; i < files.size(); ++i) {
        if (folders[i]) {
            addRun();
            scans_.Start(FolderSources(paths[i])); // as Add Folder
            continue;
        }
        run.push_back(std::move(paths[i]));
        named->push_back(files[i]);
    }
    addRun();
}

void ConverterSession::FinishAdds() { scans_.RunToEnd(list_); }

bool ConverterSession::CalculateReplayGain() {
    if (job_.Running()) return false;
    // Taken here: the job reads a copy, never the list.
    auto targets = std::make_shared<ReplayGainTargets>(ReplayGainTargetsOf(list_));
    return StartRun([this, targets] {
        last_.ReplayGain = CalculateReplayGainCommand(*targets, settings_, state_, job_.Ui());
    });
}

std::string ConverterSession::InitPlayback() {
    std::string error;
    if (device_.Init(44100, &error)) return {};
    return error.empty() ? UiText("Engine", "Cannot start default Playback device!") : error;
}

void ConverterSession::LoadSoundFont() {
    soundFontLoaded_ = true;
    soundFont_.InitLater(settings_.esf2);
}

} // namespace kelvora
