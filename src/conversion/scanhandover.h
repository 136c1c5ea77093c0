#pragma once
// What the waveform scan hands to the GUI thread: its status-bar texts and,
// at the end, the command to stop the repaint timer and start playback.
// The calls come from the scan thread; an implementation passes them on to
// the GUI thread and returns at once (the scan never waits for the GUI).
#include <string>

namespace kelvora {

class ScanHandOver {
public:
    virtual ~ScanHandOver() = default;
    virtual void ScanStatus(const std::string& text) = 0; // status-bar panel 0
    virtual void ScanFinished() = 0; // stop the repaint timer, then the Play command
};

} // namespace kelvora
