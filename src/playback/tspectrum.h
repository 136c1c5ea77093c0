#pragma once
// The spectrum analyser's model: bar and peak heights per band that follow
// the FFT magnitudes of each frame and fall slowly when the sound drops, in
// the bar or the line style. The analyser widget paints Shapes() over its
// background; it holds the two pictures, this object everything else.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvora {

// A filled rectangle of the analyser picture, in pixels, colour 0xRRGGBB.
struct SpectrumRect {
    int X = 0, Y = 0, W = 0, H = 0;
    uint32_t Colour = 0;
    bool operator==(const SpectrumRect&) const = default;
};

class TSpectrum {
public:
    static constexpr int BandCount = 127;
    static constexpr int SlotCount = 319;
    // The lowest bins are never shown: band 0 is bin 5.
    static constexpr int FirstBin = 5;
    static constexpr int StyleLines = 0;
    static constexpr int StyleBars = 1;

    TSpectrum(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The window captured (true) or dropped the picture behind the analyser.
    void SetBackground(bool flag) { HasBackground = flag; }
    // One frame from the FFT magnitudes (0..1, 512 of them): each band's bar
    // and peak jump up to the new height or fall by BarFall and PeakFall.
    // Bins missing from `fft` count as silence.
    void NextFrame(const float* fft, size_t count);
    // A click on the analyser: bars become lines and lines bars; the heights
    // carry over.
    void ToggleStyle() { Style = Style == StyleBars ? StyleLines : StyleBars; }

    // What the frame shows, in drawing order, clipped to the picture: first
    // the cleared picture (BackColor, then the background when HasBackground
    // and ClearBackground), then these rectangles.
    std::vector<SpectrumRect> Shapes() const;

    uint32_t BackColor = 0x000000;
    int32_t MaxHeight = 40;
    uint32_t BarColor = 0xBBD52B;
    uint32_t PeakColor = 0xFFFF00;
    int32_t Style = StyleBars;
    int32_t BinStep = 1;
    bool ClearBackground = true;
    bool HasBackground = false;
    int32_t PeakFall = 1;
    int32_t BarFall = 3;
    int32_t BarWidth = 5;
    bool DrawPeaks = true;
    std::array<int32_t, SlotCount> Peaks{};
    std::array<int32_t, SlotCount> Bars{};

private:
    void Add(std::vector<SpectrumRect>& shapes, SpectrumRect r) const;

    int width_, height_;
};

} // namespace kelvora
