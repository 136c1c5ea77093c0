#include "conversion/joindriver.h"

#include "conversion/outputnaming.h"
#include "conversion/runpaths.h"
#include "encoding/uitext.h"

#include <cmath>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

JoinDriver::JoinDriver(Pipeline& pipeline) : pipeline_(pipeline) {}

std::unique_ptr<Channel> JoinDriver::OpenJoinSource(const TAudioItem& entry) {
    ConversionUi& ui = pipeline_.Ui();
    ui.SetFileCaption(FileCaption(fs::path(entry.FileName).filename().string()));
    std::unique_ptr<Channel> source = pipeline_.OpenSource(entry);
    if (!source) {
        // Not in the image: its share of the gauge goes with it.
        ++skipped_;
        ui.LowerTotalMax(100);
        ui.Host().ShowError(Pipeline::OpenFailure(entry));
        return nullptr;
    }
    currentIsTrack_ = entry.EntryKind == EntryCueTrack;
    const int64_t frameBytes = source->FrameBytes();
    const int rate = source->GetInfo().freq;
    if (currentIsTrack_) {
        Pipeline::CueTrackBounds(entry, *source, trackStart_, trackEnd_);
        source->SetPosition(trackStart_);
        source->SetSync(SyncType::Pos, trackEnd_, [](Channel& channel) { channel.End(); });
        JoinTrackLength = static_cast<double>((trackEnd_ - trackStart_) / frameBytes) / rate;
    } else {
        trackStart_ = 0;
        trackEnd_ = source->GetLength();
    }
    if (JoinIndex < seconds_.size()) {
        if (currentIsTrack_) seconds_[JoinIndex] = JoinTrackLength;
        else if (trackEnd_ > 0) seconds_[JoinIndex] = static_cast<double>(trackEnd_ / frameBytes) / rate;
        opened_[JoinIndex] = true;
    }
    current_ = source.get();
    return source;
}

std::unique_ptr<Channel> JoinDriver::OpenFromIndex() {
    for (; JoinIndex < JoinEntries->size(); ++JoinIndex) {
        if (auto source = OpenJoinSource((*JoinEntries)[JoinIndex].Item)) return source;
    }
    return nullptr;
}

void JoinDriver::JoinNext(MixerChannel& mixer) {
    ConversionState& state = pipeline_.State();
    ++JoinIndex;
    std::unique_ptr<Channel> source = OpenFromIndex();
    if (!source) {
        JoinIndex = JoinEntries->size() - 1;
        state.RangeEndReached = true;
        return;
    }
    // The gap comes before every entry after the first one in the image,
    // also after an entry that could not be opened.
    if (!mixer.AddChannel(std::move(source), flags::MixerDownmix | flags::StreamAutoFree, GapBytes)) {
        current_ = nullptr; // the refused source is gone already
        state.RangeEndReached = true;
        return;
    }
    mixer.SetPosition(0);
}

int64_t JoinDriver::ImageFramesAtMost(size_t first, int64_t gapFrames) {
    const int outRate = pipeline_.State().OutRate;
    int64_t counted = 0;  // frames at the output rate, exact
    double resampled = 0; // frames the mixer resamples, as many as they come to
    std::unique_ptr<Channel> opened;
    const Channel* source = current_;
    for (size_t i = first; i < JoinEntries->size(); ++i) {
        if (pipeline_.State().CancelRequested) return -1;
        const TAudioItem& entry = (*JoinEntries)[i].Item;
        // The tracks of one image are measured on one opening of it.
        const TAudioItem& before = (*JoinEntries)[i > 0 ? i - 1 : 0].Item;
        if (i != first && (entry.FileName != before.FileName || entry.Kind != before.Kind)) {
            if (!(opened = pipeline_.OpenSource(entry))) return -1;
            source = opened.get();
        }
        int64_t start = 0, end = source->GetLength();
        if (entry.EntryKind == EntryCueTrack) Pipeline::CueTrackBounds(entry, *source, start, end);
        const int frameBytes = source->FrameBytes();
        const int rate = source->GetInfo().freq;
        if (end < 0 || frameBytes <= 0 || rate <= 0) return -1;
        const int64_t frames = (end - start) / frameBytes;
        if (rate == outRate) counted += frames;
        else resampled += static_cast<double>(frames) * outRate / rate;
        if (i != first) counted += gapFrames;
    }
    return counted + (resampled > 0 ? FramesWithSlack(resampled, outRate) : 0);
}

int JoinDriver::Percent() const {
    if (!current_) return 0;
    const int64_t pos = current_->GetPosition();
    if (currentIsTrack_) {
        if (trackEnd_ <= trackStart_) return 100;
        return static_cast<int>(std::trunc(static_cast<double>(pos - trackStart_) * 100.0 /
                                           static_cast<double>(trackEnd_ - trackStart_)));
    }
    if (trackEnd_ <= 0) return 0;
    return static_cast<int>(std::trunc(static_cast<double>(pos) / static_cast<double>(trackEnd_) * 100.0));
}

JoinOutcome JoinDriver::Pull() {
    ConversionState& state = pipeline_.State();
    ConversionUi& ui = pipeline_.Ui();
    const EntryOutcome outcome = pipeline_.PullBlocks(
        [&] {
            const int p = std::clamp(Percent(), 0, 100);
            ui.SetOneBar(p);
            // The entries joined so far; the image is whole only once it is closed and in place.
            ui.SetTotalBar(JoinedShare() + std::min(p, 99));
        },
        [&] { return state.RangeEndReached; });
    switch (outcome) {
    case EntryOutcome::Abandoned: return JoinOutcome::Failed;
    case EntryOutcome::Cancelled: return JoinOutcome::Cancelled;
    case EntryOutcome::Finished:
    case EntryOutcome::Skipped: break; // the pull loop skips nothing
    }
    return JoinOutcome::Finished;
}

JoinResult JoinDriver::Join(const std::vector<SheetEntry>& entries, const fs::path& image, int targetFormat,
                            double gapSeconds) {
    const RunGuard run(pipeline_.Ui());
    if (!run.Held()) return {};
    pipeline_.State().CancelRequested = false;
    return JoinHere(entries, image, targetFormat, gapSeconds);
}

JoinResult JoinDriver::JoinHere(const std::vector<SheetEntry>& entries, const fs::path& image, int targetFormat,
                                double gapSeconds) {
    ConversionState& state = pipeline_.State();
    ConversionUi& ui = pipeline_.Ui();
    JoinResult result;
    ui.Host().StopPlayer();
    state.ReleaseEntry();
    state.DoneCount = 0;
    state.ProgressBase = 0;
    state.RangeEndReached = false;
    ui.Host().SetStatus(UiText("Engine", "Converting"));
    ui.SetTotalMax(100 * static_cast<int>(entries.size()));
    ui.SetCaption(UiText("Engine", "Convert Audio Files to CUE Files"));
    ui.ShowDialog();

    JoinEntries = &entries;
    JoinIndex = 0;
    JoinTrackLength = 0;
    current_ = nullptr;
    opened_.assign(entries.size(), false);
    skipped_ = 0;
    seconds_.clear();
    for (const auto& e : entries) seconds_.push_back(EntryJoinSeconds(e.Item));

    // The image must not be one of the files it is made from: writing it
    // would destroy audio still to be read.
    for (const auto& e : entries) {
        std::error_code same;
        if (fs::equivalent(image, fs::path(e.Item.FileName), same)) {
            ui.LowerTotalMax(100);
            ui.Host().ShowError(UiText("Engine", "Couldn't use Encoder"));
            return result;
        }
    }

    std::unique_ptr<Channel> first = OpenFromIndex();
    if (!first) return result;
    if (!pipeline_.BeginOutput(image)) {
        ui.LowerTotalMax(100);
        ui.Host().ShowError(UiText("Engine", "Couldn't use Encoder"));
        return result;
    }
    const TAudioItem& firstItem = entries[JoinIndex].Item;
    TargetProfile profile;
    auto encoderFailed = [&] {
        pipeline_.Abandon();
        current_ = nullptr;
        ui.LowerTotalMax(100);
        ui.Host().ShowError(WithReason(UiText("Engine", "Couldn't use Encoder"), pipeline_.StartError()));
        return result;
    };
    if (!pipeline_.PrepareTarget(targetFormat, pipeline_.WorkPath(), profile)) return encoderFailed();
    if (!pipeline_.MakeOutputStream(std::move(first), firstItem, profile, true)) return encoderFailed();
    auto& mixer = static_cast<MixerChannel&>(*state.OutputStream);
    GapBytes = gapSeconds > 0 ? mixer.Seconds2Bytes(gapSeconds) : 0;
    mixer.SetSync(SyncType::MixtimeEnd, 0, [this](Channel& channel) { JoinNext(static_cast<MixerChannel&>(channel)); });
    // Only flac is told the length (it sizes its seek table and padding by it).
    const int64_t frames = FindOutputFormat(targetFormat)->Encoder == EncoderKind::Flac
                               ? ImageFramesAtMost(JoinIndex, GapBytes / std::max(mixer.FrameBytes(), 1))
                               : -1;
    if (!pipeline_.StartEncoder(pipeline_.WorkPath(), profile, frames)) return encoderFailed();
    pipeline_.AttachEffects();

    result.Outcome = Pull();
    current_ = nullptr;
    if (result.Outcome == JoinOutcome::Finished && !pipeline_.CloseOutput()) {
        // The encoder failed at the end, or the image could not be completed
        // (or a Cancel stopped it there).
        result.Outcome = pipeline_.ReportEncoderFailure(image) ? JoinOutcome::Failed : JoinOutcome::Cancelled;
    }
    if (std::string reason; result.Outcome == JoinOutcome::Finished && !pipeline_.CompleteOutput(profile, reason)) {
        // No reason: a Cancel came while the image was being checked.
        if (!reason.empty()) ui.Host().ShowError(WithReason(UiText("Engine", "Encoder Write Data Error"), reason));
        result.Outcome = reason.empty() ? JoinOutcome::Cancelled : JoinOutcome::Failed;
    }
    if (result.Outcome != JoinOutcome::Finished) {
        // A half-written image, failed or cancelled, never gets its name.
        pipeline_.Abandon();
        return result;
    }
    if (result.Outcome == JoinOutcome::Finished) {
        ui.SetOneBar(100);
        ui.SetTotalBar(JoinedShare() + 100);
    }
    if (state.OutputStream) state.OutputStream->SetState(ActiveState::Stopped);
    state.ReleaseEntry();
    // Entries a Cancel never reached are still listed with their own length;
    // those that could not be opened are not in the image.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!opened_[i] && i <= JoinIndex) continue;
        result.Joined.push_back(entries[i]);
        result.Seconds.push_back(seconds_[i]);
    }
    return result;
}

std::vector<SheetEntry> CheckedEntries(const FileList& list) {
    std::vector<SheetEntry> entries;
    for (size_t i = 0; i < list.Count(); ++i) {
        const FileRow& row = list.Row(i);
        if (row.Checked && row.Item) entries.push_back({*row.Item, row.Caption});
    }
    return entries;
}

CueCommandResult ConverttoCUE(CueCommand& command, JoinDriver& driver, ConversionUi& ui) {
    Settings& settings = *command.settings;
    CueCommandResult result;
    if (ui.Running()) return result;
    auto written = [&](const SheetWriteResult& sheet) {
        if (!sheet.ok()) {
            ui.Host().ShowError(sheet.error);
            result.Complete = false;
        } else {
            result.Sheet = sheet.path;
        }
        return result;
    };
    if (command.SplitMode) {
        result.Complete = true;
        return written(WriteSplitSheet(command.SplitFile, command.SplitPoints));
    }
    if (command.Checked.empty()) {
        ui.Host().ShowInformation(UiText("Engine", "Please select audio files to convert!"));
        return result;
    }
    const int format = settings.CueImageTarget();
    if (settings.ccuemfile) {
        result.Complete = true;
        written(WriteFileListSheet(command.Checked, settings, command.Tags));
        if (result.Sheet.empty()) return result;
        // The sheet lists the batch's outputs: it is complete only when they all are.
        if (command.RunBatch && !command.RunBatch(format)) result.Complete = false;
        return result;
    }
    if (const std::string error = CueImageNameError(settings); !error.empty()) {
        ui.Host().ShowError(error);
        return result;
    }
    // The image steps around the files it is made from.
    RunPaths sources;
    for (const SheetEntry& entry : command.Checked) sources.AddSource(entry.Item.FileName);
    const OutputPathResult image = OutputPathFor(settings.ecuename, format, settings, 0, {},
                                                 [&sources](const std::string& path) { return sources.Taken(path); });
    if (!image.ok()) {
        ui.Host().ShowError(image.error.empty() ? Fill(UiText("Engine", "Cannot create %1"), {settings.efolder}) : image.error);
        return result;
    }
    const JoinResult joined =
        driver.Join(command.Checked, image.path, format, settings.ccuegrap ? settings.ecuegrap : 0);
    if (joined.Outcome != JoinOutcome::Finished) return result;
    result.Image = image.path;
    result.Complete = joined.Outcome == JoinOutcome::Finished && joined.Joined.size() == command.Checked.size();
    return written(WriteJoinSheet(image.path, joined.Joined, settings, command.Tags, joined.Seconds));
}

} // namespace kelvora
