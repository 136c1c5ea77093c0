#pragma once
// Split mode: one entry, the split editor's points, and the split driver that
// writes one output file per segment between the checked points.
#include "conversion/pipeline.h"
#include "conversion/spliteditor.h"
#include "settings/settings.h"

#include <string>
#include <utility>
#include <vector>

namespace kelvora {

// The segments of an entry split at points (seconds from the start of the
// file, ascending), as [start, end) in seconds of the file; end -1 runs to
// the end of the file. n points give n + 1 segments; a CUE-track entry's
// segments are kept within its track. No point: the whole entry.
std::vector<std::pair<double, double>> SplitSegments(const TAudioItem& entry, const std::vector<int32_t>& points);

class SplitDriver {
public:
    // Segments get no tag transfer: hooks.TransferTags is not used.
    SplitDriver(ConversionState& state, ConversionUi& ui, PipelineHooks hooks, Settings& settings);

    // "Split Audio" once the row is checked (the window starts playing it and
    // shows the editor): the entry becomes the split entry, every point is
    // cleared, split mode is on. entry stays in use while split mode holds
    // it (a list row's item does: deleting the row ends the mode).
    void SplitAudio(const TAudioItem& entry);
    // Leaves split mode and clears the table (the window closes the editor).
    void EndSplitMode();
    bool SplitMode() const { return splitEntry_ != nullptr; }
    const TAudioItem* SplitEntry() const { return splitEntry_; }

    SplitEditor& Editor() { return editor_; }
    const SplitEditor& Editor() const { return editor_; }

    // The split driver. True when every segment was finished; a failure or
    // Cancel ends the run, and the segments written before it stay. False
    // at once while another run holds the guard.
    bool ConvertSplitCommand(int targetFormat);
    // The same at the given points (seconds from the start of the file,
    // ascending) instead of the editor's checked ones.
    bool ConvertSplit(int targetFormat, const std::vector<int32_t>& points);
    // The files the last run finished, in segment order.
    const std::vector<std::string>& Outputs() const { return outputs_; }

private:
    bool ConvertSegments(const TAudioItem& entry, const std::vector<std::pair<double, double>>& segments,
                         int targetFormat);

    ConversionState& state_;
    ConversionUi& ui_;
    Pipeline pipeline_;
    Settings& settings_;
    SplitEditor editor_;
    const TAudioItem* splitEntry_ = nullptr;
    std::vector<std::string> outputs_;
};

} // namespace kelvora
