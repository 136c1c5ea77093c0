#pragma once
// The cut and split modes behind the file list and the Convert commands:
// owns the two drivers, answers the list's and the batch's questions about
// the modes, and carries out "Cut Audio" and "Split Audio" on the list's
// selected row.
#include "catalogue/editmodes.h"
#include "catalogue/filelist.h"
#include "conversion/cutdriver.h"
#include "conversion/splitdriver.h"

namespace kelvora {

class EditModeDrivers : public EditModes {
public:
    // ui is the progress dialog (its host also closes the split editor).
    EditModeDrivers(ConversionState& state, ConversionUi& ui, PipelineHooks hooks, Settings& settings, int barWidth);

    // "Cut Audio": nothing without a selected row; an unchecked row is
    // checked first and split mode is left. Returns the message to show,
    // empty when none.
    std::string CutAudio1Click(FileList& list, ScanHandOver& handOver);
    // "Split Audio": the selected row (checked first) becomes the split
    // entry with an empty table, and cut mode is left. Returns its index, which the window plays
    // before it shows the split editor; -1 when there is no selected row.
    int SplitAudio1Click(FileList& list);

    CutDriver& Cut() { return cut_; }
    const CutDriver& Cut() const { return cut_; }
    SplitDriver& Split() { return split_; }
    const SplitDriver& Split() const { return split_; }

    bool CutModeOn() const override { return cut_.CutMode(); }
    const TAudioItem* CutEntry() const override { return cut_.WaveEntry(); }
    bool HasSelection() const override { return cut_.HasSelection(); }
    void LeaveCutMode() override { cut_.EndCutMode(); }
    bool SplitModeOn() const override { return split_.SplitMode(); }
    const TAudioItem* SplitEntry() const override { return split_.SplitEntry(); }
    void LeaveSplitMode() override;
    void ConvertSelection(int targetFormat) override { cut_.ConvertSelectionCommand(targetFormat); }
    void ConvertSplit(int targetFormat) override { split_.ConvertSplitCommand(targetFormat); }

private:
    // The selected row, checked (with the list's recount) if it was not; -1 for none.
    static int CheckSelectedRow(FileList& list);

    ConversionUi& ui_;
    CutDriver cut_;
    SplitDriver split_;
};

} // namespace kelvora
