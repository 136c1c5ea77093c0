#include "gui/playerpainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace kelvora {

namespace {

QRgb Rgb(uint32_t colour) { return 0xFF000000u | (colour & 0xFFFFFFu); }

// Fills the columns [x0, x1] of rows [y0, y1] of a 32-bit image, clipped.
void Fill(QImage& image, int64_t x0, int64_t x1, int y0, int y1, uint32_t colour) {
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, image.width() - 1);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, image.height() - 1);
    if (x0 > x1 || y0 > y1) return;
    const QRgb value = Rgb(colour);
    for (int y = y0; y <= y1; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + x0, line + x1 + 1, value);
    }
}

} // namespace

QFont SeekBarFont(const QFont& base) {
    QFont font = base;
    font.setBold(true);
    int pixels = 12;
    for (; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance("00:00:00") <= 54 && metrics.horizontalAdvance("00:00") <= 29) break;
    }
    font.setPixelSize(pixels);
    return font;
}

namespace {

// A dim shade of a colour: a quarter of its brightness.
uint32_t Dim(uint32_t colour) {
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    return ((r / 4) << 16) | ((g / 4) << 8) | (b / 4);
}

constexpr uint32_t IdleScale = 0x3C3C3C;
constexpr uint32_t IdleLine = 0x1E3A1E;

} // namespace

QImage PaintIdleSeekBar(QSize size) {
    if (size.isEmpty()) return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Rgb(seekcolours::Background));
    const int w = size.width(), h = size.height();
    Fill(image, 0, w - 1, h / 2, h / 2, IdleLine);
    for (int tick = 0; tick <= 10; ++tick) {
        const int x = std::min(w - 1, tick * (w - 1) / 10);
        const int length = tick == 5 ? h / 3 : h / 5;
        Fill(image, x, x, h - length, h - 1, IdleScale);
        Fill(image, x, x, 0, length - 1, IdleScale);
    }
    return image;
}

QImage PaintSeekBar(const SeekBarScene& scene, QSize size, const QFont& font) {
    if (!scene.ShowImage || size.isEmpty()) return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Rgb(seekcolours::Background));
    const int h = size.height();
    if (scene.HasSelection) Fill(image, scene.SelectionStart, scene.SelectionEnd, 0, h - 1, seekcolours::SelectionBack);

    // The rows the scene's waveform is scaled to; the bar may have been
    // resized since.
    const int mid = (scene.Height > 0 ? scene.Height : h) / 2;
    for (size_t i = 0; i < scene.Waveform.size(); ++i) {
        const WaveColumn& column = scene.Waveform[i];
        const auto x = static_cast<int64_t>(i);
        if (column.Up > 0) Fill(image, x, x, mid - column.Up + 1, mid, column.UpColour);
        if (column.Down > 0) Fill(image, x, x, mid + 2, mid + 1 + column.Down, column.DownColour);
    }

    if (scene.Markers.empty()) return image;
    for (const SeekMarker& marker : scene.Markers) Fill(image, marker.Column, marker.Column, 0, h - 1, marker.LineColour);
    QPainter painter(&image);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    for (const SeekMarker& marker : scene.Markers) {
        if (marker.Label.empty()) continue;
        painter.setPen(QColor::fromRgb(Rgb(marker.LabelColour)));
        const QRect box(static_cast<int>(marker.LabelX), 0, size.width() + 200, h);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(marker.Label));
    }
    return image;
}

void PaintFrame(const TSpectrum& spectrum, QImage& target, const QImage& background) {
    const QSize size(spectrum.Width(), spectrum.Height());
    if (target.size() != size || target.format() != QImage::Format_RGB32)
        target = QImage(size, QImage::Format_RGB32);
    if (spectrum.ClearBackground) {
        target.fill(Rgb(spectrum.BackColor));
        if (spectrum.HasBackground && !background.isNull()) {
            QPainter painter(&target);
            painter.drawImage(QPoint(0, 0), background);
        }
    }
    const auto& shapes = spectrum.Shapes();
    if (shapes.empty() && size.height() > 2)
        Fill(target, 0, size.width() - 1, size.height() - 3, size.height() - 3, Dim(spectrum.BarColor));
    for (const SpectrumRect& r : shapes)
        Fill(target, r.X, int64_t(r.X) + r.W - 1, r.Y, r.Y + r.H - 1, r.Colour);
}

} // namespace kelvora
