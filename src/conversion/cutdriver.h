#pragma once
// Cut mode: one entry's waveform on the bar, a selection dragged over it in
// pixel columns, and the selection driver that converts the selected part,
// or everything but it, into one output file.
#include "conversion/batchdriver.h"
#include "conversion/cuewriter.h"
#include "conversion/pipeline.h"
#include "conversion/tscanthread.h"
#include "conversion/waveview.h"
#include "settings/settings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {

// The progress dialog's caption for a target: the batch's, but for AAC/MP4
// the cut driver's own wording; empty for an unknown code.
std::string SelectionCaption(int targetFormat);

// A stretch of entries to convert, each into an output of its own: the
// seconds [Start, End) from each entry's start (a CUE track's own start),
// or everything but them.
struct SelectionRequest {
    int TargetFormat = TargetWav;
    std::vector<SheetEntry> Entries;
    double Start = 0, End = 0;
    bool SelectedPart = true; // false: everything but the selection
};

class CutDriver {
public:
    CutDriver(ConversionState& state, ConversionUi& ui, PipelineHooks hooks, Settings& settings, int barWidth);
    ~CutDriver();

    // "Cut Audio" once the row is checked: the player stopped, cut mode on
    // for the entry, its waveform opened and the scan started; the scan's
    // texts and its final Play go to handOver. caption is the row's caption
    // (a CUE track's title names its output). entry stays in use while cut
    // mode holds it (a list row's item does: deleting the row ends the
    // mode). Returns the message to show when the file is missing or cannot
    // be opened; cut mode is then off.
    std::string CutAudio(const TAudioItem& entry, const std::string& caption, ScanHandOver& handOver);
    // Leaves cut mode: stops the scan and frees the waveform stream.
    void EndCutMode();
    bool CutMode() const { return waveEntry_ != nullptr; }
    const TAudioItem* WaveEntry() const { return waveEntry_; }

    // A finished drag between two pixel columns (in either order).
    void SetSelection(int64_t anchorColumn, int64_t column);
    // A new drag begins (or playback is paused).
    void ClearSelection() { SelectionReady = false; }
    int64_t SelectionStartBytes() const { return view_.ColumnBytes(SelectionStart); }
    int64_t SelectionEndBytes() const { return view_.ColumnBytes(SelectionEnd); }
    // ConvertCommand's first test: cut mode on and a selection made.
    bool HasSelection() const { return CutMode() && SelectionReady; }

    // Cut mode's selection as a request: the wave entry, the dragged
    // columns in seconds, the part the settings choose; none without a
    // selection.
    std::optional<SelectionRequest> Selection(int targetFormat) const;
    // The selection driver on Selection(targetFormat). True when an output
    // file was finished; false at once while another run holds the guard.
    bool ConvertSelectionCommand(int targetFormat);
    // Converts the request's stretch of every entry, under one run guard;
    // stops at a file that is missing or an output that cannot be named.
    BatchResult ConvertSelections(const SelectionRequest& request);

    WaveView& View() { return view_; }
    TScanThread* Scan() { return scan_.get(); }

    int64_t SelectionStart = 0, SelectionEnd = 0;
    bool SelectionReady = false;

private:
    ConversionState& state_;
    ConversionUi& ui_;
    Pipeline pipeline_;
    Settings& settings_;
    const TAudioItem* waveEntry_ = nullptr;
    std::string caption_;
    WaveView view_;
    std::unique_ptr<TScanThread> scan_; // declared after view_: stops before the stream goes
};

} // namespace kelvora
