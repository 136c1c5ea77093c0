#pragma once
// Cut mode's view of one entry: the decoding stream opened for the waveform,
// how many of its bytes make one column of the waveform bar, a CUE track's
// bounds in it, the level arrays the scan fills, and the stop flag that the
// end-of-track sync raises.
#include "audio_backend/channel.h"
#include "catalogue/taudioitem.h"
#include "conversion/levelstore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kelvora {

class WaveView {
public:
    explicit WaveView(int barWidth);

    // Opens the entry for the waveform: a WaveView channel of its file,
    // positioned at a CUE track's start with a sync at its end, and
    // BytesPerPixel for the bar. Empty on success, else the message to show
    // ("Not Find " + path, "Error creating stream!"); the view is then closed.
    // Open and Close must not run while a scan works on the view.
    std::string Open(const TAudioItem& entry);
    void Close();
    bool IsOpen() const { return WaveChannel != nullptr; }
    int BarWidth() const { return Levels.Width(); }

    // A pixel column of the bar as a byte position in WaveChannel, counted
    // from the entry's start (a CUE track's own start).
    int64_t ColumnBytes(int64_t column) const;
    // The same position in seconds.
    double ColumnSeconds(int64_t column) const;

    std::unique_ptr<Channel> WaveChannel;
    bool IsCueTrack = false;
    int64_t TrackStartBytes = 0;
    int64_t TrackEndBytes = 0;
    // At least the bytes of 0.02 s, so a reading advances one column at most.
    uint32_t BytesPerPixel = 0;
    std::atomic<bool> ScanStop{false};
    LevelStore Levels;
};

} // namespace kelvora
