#pragma once
// The player's pictures as pure functions of its state: the seek bar from a
// SeekBarScene, one analyser frame from a TSpectrum. The widgets paint what
// these return in one step; tests read the pixels.
#include "playback/seekbarscene.h"
#include "playback/tspectrum.h"

#include <QFont>
#include <QImage>
#include <QSize>

namespace kelvora {

// The seek bar at `size`: black, the selection's white columns, the
// waveform (each column up from the middle and down from two rows below
// it), then every marker as a full-height line with its label in bold
// `font` at (LabelX, 0) over a transparent background. A scene without
// ShowImage gives a null image: the bar shows its plain panel then.
QImage PaintSeekBar(const SeekBarScene& scene, QSize size, const QFont& font);

// The bar while nothing plays: black with a dim middle line and the
// bar's scale, a tick every tenth of its width (taller at the half).
QImage PaintIdleSeekBar(QSize size);

// The bold labels' font: `base` made small enough that a cursor label fits
// the 56 pixels between its line and the bar's end and a selection label the
// 30 pixels left of its line, as the label rules assume.
QFont SeekBarFont(const QFont& base);

// One analyser frame into `target` (made the spectrum's size when it is
// not): cleared to BackColor, the background copied over it when the
// spectrum has one and clears to it, then the spectrum's shapes. A frame
// without shapes (nothing playing, or silence) shows a flat line in a dim
// shade of the bar colour two rows above the bottom.
void PaintFrame(const TSpectrum& spectrum, QImage& target, const QImage& background);

} // namespace kelvora
