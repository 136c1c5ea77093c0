#pragma once
// What the cut and split drivers set up on the progress dialog before a run
// (the gauges, status bar and messages are the pipeline's ConversionUi), and
// the split editor they close. The progress dialog implements it;
// kelvora-cli needs none.
#include <string>

namespace kelvora {

class ModeDialog {
public:
    virtual ~ModeDialog() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetTotalMax(int maximum) = 0;
    virtual void ShowDialog() = 0; // shows the progress dialog if it is hidden
    virtual void CloseSplitEditor() {}
    // A run is going on: closing the dialog then counts as Cancel.
    virtual void SetRunning(bool) {}
};

} // namespace kelvora
