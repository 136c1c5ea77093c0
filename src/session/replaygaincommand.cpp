#include "session/replaygaincommand.h"

#include "encoding/uitext.h"
#include "entrytags/replaygainfiles.h"

#include <filesystem>
#include <set>

namespace kelvora {

namespace fs = std::filesystem;

ReplayGainTargets ReplayGainTargetsOf(const FileList& list) {
    ReplayGainTargets targets;
    // Whole files only: the tracks of a CUE image share one file and its tag.
    std::set<std::string> seen;
    for (size_t i = 0; i < list.Count(); ++i) {
        const FileRow& row = list.Row(i);
        if (!row.Checked || !row.Item) continue;
        if (row.Item->EntryKind == EntryCueTrack) {
            ++targets.CueTracks;
            continue;
        }
        if (seen.insert(row.Item->FileName).second) targets.Files.emplace_back(row.Item->FileName);
    }
    return targets;
}

ReplayGainCommandResult CalculateReplayGainCommand(const ReplayGainTargets& targets, const Settings& settings,
                                                   ConversionState& state, ConversionUi& progress) {
    ReplayGainCommandResult result;
    const RunGuard run(progress);
    if (!run.Held()) return result;
    ProgressHost& host = progress.Host();
    const std::vector<fs::path>& files = targets.Files;
    const int cueTracks = targets.CueTracks;
    if (files.empty()) {
        host.ShowInformation(cueTracks > 0 ? UiText("Engine", "The tracks of a CUE image share its file: ReplayGain tags go into "
                                                       "the files of a conversion (Write ReplayGain tags)")
                                           : UiText("Engine", "Please select audio files to calculate ReplayGain for!"));
        return result;
    }
    result.Ran = true;
    state.CancelRequested = false;
    host.SetStatus(UiText("Engine", "Calculating ReplayGain"));
    progress.SetCaption(UiText("Engine", "Calculate ReplayGain"));
    progress.SetTotalMax(100 * static_cast<int>(files.size()));
    progress.SetTotalBar(0);
    progress.ShowDialog();
    ReplayGainFileHooks hooks;
    size_t shown = files.size();
    hooks.Progress = [&](size_t index, size_t, int percent) {
        if (index != shown) {
            shown = index;
            progress.SetFileCaption(UiText("Engine", "ReplayGain:") + files[index].filename().string());
        }
        progress.SetOneBar(percent);
        progress.SetTotalBar(static_cast<int>(index) * 100 + std::min(percent, 99));
    };
    hooks.Cancelled = [&state] { return state.CancelRequested.load(); };
    const auto grouping = static_cast<ReplayGainGrouping>(settings.replaygainalbumcom);
    for (const ReplayGainFileOutcome& outcome : CalculateReplayGain(files, grouping, hooks)) {
        if (outcome.Ok) {
            ++result.Tagged;
            if (!outcome.Message.empty()) host.ShowInformation(outcome.Message);
        } else if (!outcome.Message.empty() && outcome.Message != "Cancelled") {
            ++result.Failed;
            host.ShowError(outcome.Message);
        }
    }
    result.Cancelled = state.CancelRequested.load();
    if (result.Cancelled) {
        host.SetStatus(UiText("Engine", "User Cancel Converting"));
        return result;
    }
    progress.SetOneBar(100);
    progress.SetTotalBar(100 * static_cast<int>(files.size()));
    host.SetStatus(Fill(UiText("Engine", "ReplayGain tags written to %1 of %2 files"),
                        {std::to_string(result.Tagged), std::to_string(files.size())}));
    return result;
}

} // namespace kelvora
