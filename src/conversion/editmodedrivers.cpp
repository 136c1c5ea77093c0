#include "conversion/editmodedrivers.h"

namespace kelvora {

EditModeDrivers::EditModeDrivers(ConversionState& state, ConversionUi& ui, PipelineHooks hooks, Settings& settings,
                                 int barWidth)
    : ui_(ui), cut_(state, ui, hooks, settings, barWidth), split_(state, ui, hooks, settings) {}

int EditModeDrivers::CheckSelectedRow(FileList& list) {
    const int row = list.SelectedIndex();
    if (row < 0) return -1;
    if (!list.Row(static_cast<size_t>(row)).Checked) {
        list.SetChecked(static_cast<size_t>(row), true);
        list.ListClicked();
    }
    return row;
}

std::string EditModeDrivers::CutAudio1Click(FileList& list, ScanHandOver& handOver) {
    const int row = CheckSelectedRow(list);
    if (row < 0) return {};
    // One mode at a time: a split table left behind would otherwise be
    // converted by the next Convert instead of the selection.
    if (SplitModeOn()) LeaveSplitMode();
    const FileRow& selected = list.Row(static_cast<size_t>(row));
    return cut_.CutAudio(*selected.Item, selected.Caption, handOver);
}

int EditModeDrivers::SplitAudio1Click(FileList& list) {
    const int row = CheckSelectedRow(list);
    if (row < 0) return row;
    // Leaving cut mode forgets its selection, which Convert would run first.
    if (CutModeOn()) LeaveCutMode();
    split_.SplitAudio(*list.Row(static_cast<size_t>(row)).Item);
    return row;
}

void EditModeDrivers::LeaveSplitMode() {
    split_.EndSplitMode();
    ui_.Host().CloseSplitEditor();
}

} // namespace kelvora
