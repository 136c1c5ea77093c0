#include "conversion/splitdriver.h"

#include "conversion/outputnaming.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <filesystem>

namespace kelvora {

namespace fs = std::filesystem;

namespace {
PipelineHooks WithoutTagTransfer(PipelineHooks hooks) {
    hooks.TransferTags = nullptr;
    return hooks;
}
} // namespace

std::vector<std::pair<double, double>> SplitSegments(const TAudioItem& entry, const std::vector<int32_t>& points) {
    // Points count from the start of the file (the editor checks them against
    // the file's length); for a CUE track the first segment starts at the
    // track's start and the last ends at its end.
    double first = 0, last = -1;
    if (entry.EntryKind == EntryCueTrack) {
        first = static_cast<double>(entry.TrackStartFrames) / 75.0;
        if (entry.TrackLengthFrames >= 0)
            last = static_cast<double>(entry.TrackStartFrames + entry.TrackLengthFrames) / 75.0;
    }
    auto clamp = [&](double t) { return std::max(first, last < 0 ? t : std::min(t, last)); };
    std::vector<std::pair<double, double>> segments;
    double start = first;
    for (int32_t point : points) {
        const double end = clamp(point);
        segments.emplace_back(start, std::max(start, end));
        start = std::max(start, end);
    }
    segments.emplace_back(start, last);
    return segments;
}

SplitDriver::SplitDriver(ConversionState& state, ConversionUi& ui, PipelineHooks hooks, Settings& settings)
    : state_(state), ui_(ui), pipeline_(state, ui, WithoutTagTransfer(std::move(hooks))), settings_(settings) {
    // Cleared once for the run: a Cancel between two segments ends it.
    pipeline_.SetCancelClearedByCaller();
}

void SplitDriver::SplitAudio(const TAudioItem& entry) {
    splitEntry_ = &entry;
    editor_.ClearPoints();
}

void SplitDriver::EndSplitMode() {
    splitEntry_ = nullptr;
    editor_.ClearPoints();
}

bool SplitDriver::ConvertSplitCommand(int targetFormat) { return ConvertSplit(targetFormat, editor_.CheckedPoints()); }

bool SplitDriver::ConvertSplit(int targetFormat, const std::vector<int32_t>& points) {
    if (!splitEntry_) return false;
    const RunGuard run(ui_);
    if (!run.Held()) return false;
    outputs_.clear();
    state_.CancelRequested = false;
    const TAudioItem& entry = *splitEntry_;
    const int n = static_cast<int>(points.size());

    ui_.Host().CloseSplitEditor();
    state_.DoneCount = 0;
    state_.ProgressBase = 0;
    ui_.Host().SetStatus(UiText("Engine", "Converting"));
    ui_.SetFileCaption(FileCaption(fs::path(entry.FileName).filename().string()));
    ui_.SetTotalBar(0);
    ui_.SetTotalMax(100 * n + 100);
    ui_.SetCaption(UiText("Engine", "Convert and Split Audio Files"));
    ui_.ShowDialog();
    ui_.Host().StopPlayer();
    return ConvertSegments(entry, SplitSegments(entry, points), targetFormat);
}

bool SplitDriver::ConvertSegments(const TAudioItem& entry, const std::vector<std::pair<double, double>>& segments,
                                  int targetFormat) {
    for (size_t i = 0; i < segments.size(); ++i) {
        const OutputPathResult output =
            OutputPathFor("Track" + std::to_string(i + 1), targetFormat, settings_, state_.DoneCount, entry.FileName);
        if (!output.ok()) {
            if (!output.error.empty()) ui_.Host().ShowError(output.error);
            return false;
        }
        const EntryOutcome outcome =
            pipeline_.ConvertSegment(entry, fs::path(output.path), targetFormat, segments[i].first, segments[i].second);
        // A failed or cancelled segment ends the run.
        if (outcome != EntryOutcome::Finished) return false;
        outputs_.push_back(output.path);
    }
    return true;
}

} // namespace kelvora
