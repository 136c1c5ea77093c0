#pragma once
// What the seek bar shows at one moment, computed by the player so that the
// widget only paints it: a black strip; in cut mode the waveform, one column
// of levels per pixel, with the selection on a white background; then the
// markers (vertical lines with their labels) in drawing order. Colours are
// 0xRRGGBB.
#include <cstdint>
#include <string>
#include <vector>

namespace kelvora {

namespace seekcolours {
constexpr uint32_t Background = 0x000000;
constexpr uint32_t WaveUpper = 0x00FF00;  // lime, above the middle
constexpr uint32_t WaveLower = 0xFF0000;  // red, below the middle
constexpr uint32_t WavePlayed = 0xFFFF00; // yellow, up to the play cursor
constexpr uint32_t SelectionBack = 0xFFFFFF;
constexpr uint32_t SelectionWave = 0x000080; // navy
constexpr uint32_t PlayCursor = 0xFFFFFF;
constexpr uint32_t SelectionStart = 0xFF8000; // orange
constexpr uint32_t SelectionEnd = 0xFF80C0;   // pink
constexpr uint32_t SplitLine = 0xFFFF00;
constexpr uint32_t SplitNumber = 0xFF0000;
} // namespace seekcolours

enum class MarkerType { PlayCursor, SelectionStart, SelectionEnd, Split };

// A full-height line at Column with a bold label at (LabelX, 0).
struct SeekMarker {
    MarkerType Type = MarkerType::PlayCursor;
    int64_t Column = 0;
    uint32_t LineColour = 0;
    std::string Label;
    int64_t LabelX = 0;
    uint32_t LabelColour = 0;
};

// One waveform column: a line from (column, Height / 2) up by Up pixels and
// one from (column, Height / 2 + 2) down by Down pixels.
struct WaveColumn {
    int Up = 0, Down = 0;
    uint32_t UpColour = 0, DownColour = 0;
};

struct SeekBarScene {
    int Width = 0, Height = 0;
    // Otherwise the strip shows its plain panel: no channel and no cut mode.
    bool ShowImage = false;
    // Cut mode: one entry per column of the waveform (at most Width).
    std::vector<WaveColumn> Waveform;
    // A selection being dragged or made: columns Start..End on white.
    bool HasSelection = false;
    int64_t SelectionStart = 0, SelectionEnd = 0;
    std::vector<SeekMarker> Markers;
};

// Label texts: the play cursor's "hh:nn:ss", the selection markers' "nn:ss"
// and from one hour on "hh:nn:ss", of whole seconds.
std::string CursorLabel(double seconds);
std::string SelectionLabel(double seconds);
// The pixels a selection label takes on the bar: 32 for "nn:ss", 58 for
// "hh:nn:ss" (as the cursor's).
int64_t SelectionLabelWidth(const std::string& label);
// Where a label starts, so that it stays readable near the bar's ends: the
// cursor's right of its line unless that runs off the bar; the selection
// start's left of its line unless it would fall off the left end; the
// selection end's left of its line unless that would cover the anchor.
int64_t CursorLabelX(int64_t column, int width);
int64_t SelectionStartLabelX(int64_t column, int64_t labelWidth = 32);
int64_t SelectionEndLabelX(int64_t column, int64_t anchor, int64_t labelWidth = 32);

} // namespace kelvora
