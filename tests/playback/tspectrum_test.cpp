#include "playback/tspectrum.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {
using Fft = std::array<float, 512>;

Fft Silence() { return Fft{}; }

void Frame(TSpectrum& s, const Fft& fft) { s.NextFrame(fft.data(), fft.size()); }
} // namespace

TEST(TSpectrum, HeightsFromMagnitudes) {
    TSpectrum s(126, 43);
    Fft fft{};
    fft[4] = 1.0f;     // below band 0: never shown
    fft[5] = 0.08f;    // 40: full height
    fft[6] = 0.0799f;  // 39
    fft[7] = -0.05f;   // magnitudes count as absolute values: 25
    fft[8] = 1.0f;     // capped at 40
    fft[9] = NAN;      // nothing
    fft[131] = 0.02f;  // band 126: 10
    Frame(s, fft);
    EXPECT_EQ(s.Bars[0], 40);
    EXPECT_EQ(s.Bars[1], 39);
    EXPECT_EQ(s.Bars[2], 25);
    EXPECT_EQ(s.Bars[3], 40);
    EXPECT_EQ(s.Bars[4], 0);
    EXPECT_EQ(s.Bars[126], 10);
    EXPECT_EQ(s.Bars[127], 0); // unused slots
    EXPECT_EQ(s.Peaks[0], 40);

    // Every fourth bin: band 1 reads bin 7; bands past the last bin stay silent.
    TSpectrum stepped(126, 43);
    stepped.BinStep = 4;
    Frame(stepped, fft);
    EXPECT_EQ(stepped.Bars[1], 0); // bin 9
    EXPECT_EQ(stepped.Bars[0], 40);
    EXPECT_EQ(stepped.Bars[126], 0); // bin 509
}

// A silent channel lets a 40-pixel bar fall 3 pixels a frame and its peak
// mark 1 pixel a frame.
TEST(TSpectrum, FallOffAfterTheSoundStops) {
    TSpectrum s(126, 43);
    Fft loud{};
    loud[5] = 0.08f;
    Frame(s, loud);
    int barGone = 0, peakGone = 0;
    for (int frame = 1; frame <= 60 && !(barGone && peakGone); ++frame) {
        Frame(s, Silence());
        ASSERT_GE(s.Bars[0], 0);
        ASSERT_GE(s.Peaks[0], 0);
        if (!barGone && s.Bars[0] == 0) barGone = frame;
        if (!peakGone && s.Peaks[0] == 0) peakGone = frame;
        if (frame == 13) {
            EXPECT_EQ(s.Bars[0], 1);
        }
    }
    EXPECT_EQ(barGone, 14);
    EXPECT_EQ(peakGone, 40);

    // A louder frame lifts both at once; a quieter one only stops the fall.
    Frame(s, loud);
    Frame(s, Silence());
    Fft quiet{};
    quiet[5] = 0.02f; // 10
    Frame(s, quiet);
    EXPECT_EQ(s.Bars[0], 34);
    EXPECT_EQ(s.Peaks[0], 38);
}

TEST(TSpectrum, ShapesOfBothStylesClippedToThePicture) {
    TSpectrum s(126, 43);
    Fft fft{};
    for (int i = 5; i < 512; ++i) fft[i] = 0.08f;
    Frame(s, fft);
    for (int i = 0; i < 3; ++i) Frame(s, Silence()); // bars 31, peaks 37

    // Bars: 21 fit into 126 pixels, each a peak line and a 5-pixel bar.
    auto bars = s.Shapes();
    ASSERT_EQ(bars.size(), 42u);
    EXPECT_EQ(bars[0], (SpectrumRect{0, 43 - 37, 5, 1, s.PeakColor}));
    EXPECT_EQ(bars[1], (SpectrumRect{0, 43 - 31, 5, 31, s.BarColor}));
    EXPECT_EQ(bars[41], (SpectrumRect{120, 43 - 31, 5, 31, s.BarColor}));

    // A click switches to lines, one per band that fits; the heights carry over.
    s.ToggleStyle();
    EXPECT_EQ(s.Style, TSpectrum::StyleLines);
    auto lines = s.Shapes();
    ASSERT_EQ(lines.size(), 2u * 126);
    EXPECT_EQ(lines[0], (SpectrumRect{0, 43 - 31, 1, 31, s.BarColor}));
    EXPECT_EQ(lines[1], (SpectrumRect{0, 43 - 37, 1, 1, s.BarColor}));
    EXPECT_EQ(lines[251].X, 125);

    // Without peaks, and with bars taller than the picture (clipped at the top).
    s.ToggleStyle();
    s.DrawPeaks = false;
    s.MaxHeight = 100;
    Fft full{};
    full.fill(1.0f);
    Frame(s, full);
    bars = s.Shapes();
    ASSERT_EQ(bars.size(), 21u);
    EXPECT_EQ(bars[0], (SpectrumRect{0, 0, 5, 43, s.BarColor}));

    // Silence leaves nothing to draw but the cleared picture.
    for (int i = 0; i < 40; ++i) Frame(s, Silence());
    EXPECT_TRUE(s.Shapes().empty());
}
