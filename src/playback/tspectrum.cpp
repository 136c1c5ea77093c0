#include "playback/tspectrum.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

TSpectrum::TSpectrum(int width, int height) : width_(std::max(0, width)), height_(std::max(0, height)) {}

void TSpectrum::NextFrame(const float* fft, size_t count) {
    for (int i = 0; i < BandCount; ++i) {
        const int64_t bin = FirstBin + static_cast<int64_t>(i) * BinStep;
        float v = bin >= 0 && static_cast<size_t>(bin) < count && fft ? std::fabs(fft[bin]) : 0.0f;
        if (!std::isfinite(v)) v = 0;
        // In single precision, as the magnitudes come: 0.08f gives 40, not 39.
        const float height = std::trunc(v * 500.0f);
        const int32_t c = height >= static_cast<float>(MaxHeight) ? MaxHeight : static_cast<int32_t>(height);
        Peaks[i] = c >= Peaks[i] ? c : std::max(0, Peaks[i] - PeakFall);
        Bars[i] = c >= Bars[i] ? c : std::max(0, Bars[i] - BarFall);
    }
}

void TSpectrum::Add(std::vector<SpectrumRect>& shapes, SpectrumRect r) const {
    const int left = std::max(0, r.X), top = std::max(0, r.Y);
    const int right = std::min(width_, r.X + r.W), bottom = std::min(height_, r.Y + r.H);
    if (left >= right || top >= bottom) return;
    shapes.push_back({left, top, right - left, bottom - top, r.Colour});
}

std::vector<SpectrumRect> TSpectrum::Shapes() const {
    std::vector<SpectrumRect> shapes;
    const int h = height_;
    for (int i = 0; i < BandCount; ++i) {
        if (Style == StyleLines) {
            if (i >= width_) break;
            Add(shapes, {i, h - Bars[i], 1, Bars[i], BarColor});
            if (DrawPeaks && Peaks[i] > 0) Add(shapes, {i, h - Peaks[i], 1, 1, BarColor});
        } else {
            const int64_t left = static_cast<int64_t>(i) * (std::max(0, BarWidth) + 1);
            if (left >= width_) break;
            const int x = static_cast<int>(left);
            if (DrawPeaks && Peaks[i] > 0) Add(shapes, {x, h - Peaks[i], BarWidth, 1, PeakColor});
            Add(shapes, {x, h - Bars[i], BarWidth, Bars[i], BarColor});
        }
    }
    return shapes;
}

} // namespace kelvora
