#pragma once
// What the pipeline needs from the window around it: the two progress gauges
// of the progress dialog, the status bar, message boxes, and a message pump
// that keeps the interface alive (and lets Cancel be seen) between blocks.
// The progress dialog implements it; kelvora-cli has a console version.
#include <string>

namespace kelvora {

class ConversionUi {
public:
    virtual ~ConversionUi() = default;
    virtual void SetOneBar(int percent) = 0;   // the current entry
    virtual void SetTotalBar(int position) = 0; // the whole batch, 100 per entry
    virtual void LowerTotalMax(int amount) = 0; // an entry produced nothing
    virtual void SetStatus(const std::string& text) = 0; // status bar panel 0
    virtual void SetFileCaption(const std::string&) {}    // "Convert File:" + name
    virtual void ShowError(const std::string& message) = 0;
    virtual void PumpMessages() {}
    virtual void StopPlayer() {}
};

} // namespace kelvora
