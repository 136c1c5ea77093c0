// The player's painters by their pixels: the seek bar from a scene, the
// analyser from a TSpectrum, and the analyser widget's click.
#include "gui/analyserwidget.h"
#include "gui/playerpainter.h"
#include "playback/player.h"
#include "support/recordingui.h"
#include "support/sessionseam.h"

#include <QApplication>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

constexpr int W = Player::DefaultBarWidth, H = Player::DefaultBarHeight;

uint32_t At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Within half the way from black to `colour` on every channel: the label
// text is antialiased.
bool Near(uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16}) {
        const int a = int(pixel >> shift & 0xFF), b = int(colour >> shift & 0xFF);
        if (std::abs(a - b) > 100) return false;
    }
    return true;
}

// The columns [x0, x1) that hold a pixel of (near) `colour` in any row.
int ColumnsWith(const QImage& image, int x0, int x1, uint32_t colour) {
    int count = 0;
    for (int x = std::max(0, x0); x < std::min(x1, image.width()); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (Near(At(image, x, y), colour)) {
                ++count;
                break;
            }
    return count;
}

SeekBarScene Bar() {
    SeekBarScene scene;
    scene.Width = W;
    scene.Height = H;
    scene.ShowImage = true;
    return scene;
}

SeekMarker Cursor(int64_t column, const std::string& label = "00:01:05") {
    return {MarkerType::PlayCursor, column, seekcolours::PlayCursor, label, CursorLabelX(column, W),
            seekcolours::PlayCursor};
}

// Every row of column x has the colour.
bool FullLine(const QImage& image, int x, uint32_t colour) {
    for (int y = 0; y < image.height(); ++y)
        if (At(image, x, y) != colour) return false;
    return true;
}

} // namespace

TEST(PlayerPainter, NoChannelNoCutModeShowsThePanel) {
    SeekBarScene scene = Bar();
    scene.ShowImage = false;
    EXPECT_TRUE(PaintSeekBar(scene, {W, H}, SeekBarFont(QApplication::font())).isNull());
}

// The cursor's line and its label right of it, and at the right end left
// of it so that it stays on the bar.
// Idle, the bar shows its scale: ticks at the tenths, a taller one at the
// half, a dim middle line; the rest stays black. The analyser shows a flat
// line until something plays.
TEST(PlayerPainter, IdleBarAndAnalyserShowAQuietScaleAndLine) {
    const QSize size(661, 30);
    const QImage bar = PaintIdleSeekBar(size);
    ASSERT_EQ(bar.size(), size);
    const uint32_t black = seekcolours::Background;
    std::vector<int> ticks;
    for (int x = 0; x < size.width(); ++x)
        if (At(bar, x, size.height() - 1) != black) ticks.push_back(x);
    EXPECT_EQ(ticks, (std::vector<int>{0, 66, 132, 198, 264, 330, 396, 462, 528, 594, 660}));
    auto tickLength = [&](int x) {
        int n = 0;
        for (int y = size.height() - 1; y >= 0 && At(bar, x, y) != black; --y) ++n;
        return n;
    };
    EXPECT_EQ(tickLength(66), 6);
    EXPECT_EQ(tickLength(330), 10);
    EXPECT_NE(At(bar, 100, 15), black) << "the middle line";
    EXPECT_EQ(At(bar, 100, 14), black);
    EXPECT_EQ(At(bar, 100, 16), black);
    // Quiet: nothing bright.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) EXPECT_LT(qGray(bar.pixel(x, y)), 80) << x << "," << y;
    EXPECT_TRUE(PaintIdleSeekBar(QSize()).isNull());

    TSpectrum spectrum(Player::AnalyserWidth, Player::AnalyserHeight);
    QImage frame;
    PaintFrame(spectrum, frame, QImage());
    const int h = spectrum.Height();
    const uint32_t line = At(frame, 0, h - 3);
    EXPECT_NE(line, spectrum.BackColor);
    EXPECT_LT(qGray(line), qGray(spectrum.BarColor | 0xFF000000u)) << "dimmer than a bar";
    for (int x = 0; x < spectrum.Width(); ++x) {
        EXPECT_EQ(At(frame, x, h - 3), line) << x;
        EXPECT_EQ(At(frame, x, h - 4), spectrum.BackColor) << x;
        EXPECT_EQ(At(frame, x, h - 1), spectrum.BackColor) << x;
    }
}

TEST(PlayerPainter, CursorAndLabelAtBothEnds) {
    struct Case {
        int64_t column;
        int labelFrom, labelTo; // where the label's pixels must lie
    };
    for (const Case c : {Case{0, 2, 58}, Case{W - 1, W - 59, W - 1}, Case{300, 302, 358}}) {
        SCOPED_TRACE(c.column);
        SeekBarScene scene = Bar();
        scene.Markers.push_back(Cursor(c.column));
        const QImage image = PaintSeekBar(scene, {W, H}, SeekBarFont(QApplication::font()));
        ASSERT_EQ(image.size(), QSize(W, H));
        EXPECT_TRUE(FullLine(image, static_cast<int>(c.column), seekcolours::PlayCursor));
        const int label = ColumnsWith(image, c.labelFrom, c.labelTo, seekcolours::PlayCursor);
        EXPECT_GT(label, 30); // "hh:nn:ss" in bold is over 40 pixels wide
        // Nothing else is white: the label lies only where it was put.
        const int all = ColumnsWith(image, 0, W, seekcolours::PlayCursor);
        EXPECT_EQ(all, label + (c.column >= c.labelFrom && c.column < c.labelTo ? 0 : 1));
    }
}

// Each column up from the middle and down from two rows below it, in the
// colours the scene gives (the played part yellow, the rest lime over red).
TEST(PlayerPainter, WaveformColumnsAroundTheMiddle) {
    SeekBarScene scene = Bar();
    scene.Waveform.resize(W);
    const int mid = H / 2;
    for (int i = 0; i < W; ++i) {
        WaveColumn& column = scene.Waveform[static_cast<size_t>(i)];
        column.Up = 5;
        column.Down = 9;
        if (i <= 100) {
            column.UpColour = column.DownColour = seekcolours::WavePlayed;
        } else {
            column.UpColour = seekcolours::WaveUpper;
            column.DownColour = seekcolours::WaveLower;
        }
    }
    scene.Waveform[600].Up = scene.Waveform[600].Down = mid; // full scale
    scene.Markers.push_back(Cursor(100));
    const QImage image = PaintSeekBar(scene, {W, H}, SeekBarFont(QApplication::font()));
    struct Probe {
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {50, mid, seekcolours::WavePlayed},      {50, mid - 4, seekcolours::WavePlayed},
        {50, mid - 5, seekcolours::Background},  {50, mid + 1, seekcolours::Background},
        {50, mid + 2, seekcolours::WavePlayed},  {50, mid + 10, seekcolours::WavePlayed},
        {50, mid + 11, seekcolours::Background}, {100, mid, seekcolours::PlayCursor},
        {101, mid, seekcolours::WaveUpper},      {101, mid + 2, seekcolours::WaveLower},
        {400, mid - 4, seekcolours::WaveUpper},  {400, mid + 10, seekcolours::WaveLower},
        {400, mid - 5, seekcolours::Background}, {600, 1, seekcolours::WaveUpper},
        {600, 0, seekcolours::Background},       {600, H - 1, seekcolours::WaveLower},
    };
    for (const Probe& p : probes) EXPECT_EQ(At(image, p.x, p.y), p.colour) << p.x << "," << p.y;
}

// A selection: white columns with the waveform in navy, the orange start
// and pink end markers with their labels, over black elsewhere.
TEST(PlayerPainter, SelectionAndItsMarkers) {
    SeekBarScene scene = Bar();
    scene.Waveform.resize(W);
    for (int i = 0; i < W; ++i) {
        WaveColumn& column = scene.Waveform[static_cast<size_t>(i)];
        column.Up = column.Down = 3;
        const bool inside = i > 200 && i < 400;
        column.UpColour = inside ? seekcolours::SelectionWave : seekcolours::WaveUpper;
        column.DownColour = inside ? seekcolours::SelectionWave : seekcolours::WaveLower;
    }
    scene.HasSelection = true;
    scene.SelectionStart = 200;
    scene.SelectionEnd = 400;
    scene.Markers.push_back({MarkerType::SelectionEnd, 400, seekcolours::SelectionEnd, "01:40",
                             SelectionEndLabelX(400, 200), seekcolours::SelectionEnd});
    scene.Markers.push_back({MarkerType::SelectionStart, 200, seekcolours::SelectionStart, "00:50",
                             SelectionStartLabelX(200), seekcolours::SelectionStart});
    const QImage image = PaintSeekBar(scene, {W, H}, SeekBarFont(QApplication::font()));
    const int mid = H / 2;
    EXPECT_EQ(At(image, 300, H - 1), seekcolours::SelectionBack);
    EXPECT_EQ(At(image, 300, mid), seekcolours::SelectionWave);
    EXPECT_EQ(At(image, 300, mid + 2), seekcolours::SelectionWave);
    EXPECT_EQ(At(image, 300, mid + 1), seekcolours::SelectionBack);
    EXPECT_EQ(At(image, 199, H - 1), seekcolours::Background);
    EXPECT_EQ(At(image, 401, H - 1), seekcolours::Background);
    EXPECT_EQ(At(image, 450, mid), seekcolours::WaveUpper);
    EXPECT_TRUE(FullLine(image, 200, seekcolours::SelectionStart));
    EXPECT_TRUE(FullLine(image, 400, seekcolours::SelectionEnd));
    // Both labels 32 pixels left of their lines.
    EXPECT_GT(ColumnsWith(image, 168, 200, seekcolours::SelectionStart), 15);
    EXPECT_GT(ColumnsWith(image, 368, 400, seekcolours::SelectionEnd), 15);
    EXPECT_EQ(ColumnsWith(image, 201, W, seekcolours::SelectionStart), 0);
}

TEST(PlayerPainter, SplitMarkersAreYellowLinesWithRedNumbers) {
    SeekBarScene scene = Bar();
    scene.Markers.push_back(Cursor(10));
    scene.Markers.push_back({MarkerType::Split, 250, seekcolours::SplitLine, "1", 252, seekcolours::SplitNumber});
    scene.Markers.push_back({MarkerType::Split, 500, seekcolours::SplitLine, "2", 502, seekcolours::SplitNumber});
    const QImage image = PaintSeekBar(scene, {W, H}, SeekBarFont(QApplication::font()));
    EXPECT_TRUE(FullLine(image, 250, seekcolours::SplitLine));
    EXPECT_TRUE(FullLine(image, 500, seekcolours::SplitLine));
    EXPECT_GT(ColumnsWith(image, 252, 262, seekcolours::SplitNumber), 1);
    EXPECT_GT(ColumnsWith(image, 502, 512, seekcolours::SplitNumber), 1);
    EXPECT_EQ(ColumnsWith(image, 0, 250, seekcolours::SplitNumber), 0);
}

namespace {

using Fft = std::array<float, 512>;

// Rows of column x from the bottom that hold `colour`, and the topmost one.
int RowsOf(const QImage& image, int x, uint32_t colour) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) rows += At(image, x, y) == colour;
    return rows;
}

} // namespace

// A silent channel after a full bar: the bar (3 pixels a frame) is gone
// after 14 frames, its peak mark (1 a frame) after 40; 0.08 is a full bar.
TEST(PlayerPainter, AnalyserFallOffAndFullBar) {
    TSpectrum spectrum(Player::AnalyserWidth, Player::AnalyserHeight);
    const int h = spectrum.Height();
    Fft fft{};
    fft[TSpectrum::FirstBin] = 0.08f;
    spectrum.NextFrame(fft.data(), fft.size());
    QImage frame;
    PaintFrame(spectrum, frame, QImage());
    ASSERT_EQ(frame.size(), QSize(126, 43));
    EXPECT_EQ(RowsOf(frame, 2, spectrum.BarColor), 40);
    EXPECT_EQ(At(frame, 2, h - 40), spectrum.BarColor);
    EXPECT_EQ(At(frame, 2, h - 41), spectrum.BackColor);
    EXPECT_EQ(At(frame, 5, h - 1), spectrum.BackColor); // the gap between bars
    EXPECT_EQ(At(frame, 6, h - 1), spectrum.BackColor); // band 1 is silent

    const Fft silence{};
    int barGone = 0, peakGone = 0;
    for (int n = 1; n <= 45; ++n) {
        spectrum.NextFrame(silence.data(), silence.size());
        PaintFrame(spectrum, frame, QImage());
        const int bar = RowsOf(frame, 2, spectrum.BarColor);
        const int peak = RowsOf(frame, 2, spectrum.PeakColor);
        if (!barGone && bar == 0) barGone = n;
        if (!peakGone && peak == 0) peakGone = n;
        if (n == 13) {
            EXPECT_EQ(bar, 1);
            EXPECT_EQ(At(frame, 2, h - 27), spectrum.PeakColor);
        }
    }
    EXPECT_EQ(barGone, 14);
    EXPECT_EQ(peakGone, 40);
}

// The captured background shows where nothing is drawn; ClearBackground off
// keeps the previous frame.
TEST(PlayerPainter, AnalyserOverItsBackground) {
    TSpectrum spectrum(Player::AnalyserWidth, Player::AnalyserHeight);
    QImage background(spectrum.Width(), spectrum.Height(), QImage::Format_RGB32);
    background.fill(QColor(0x12, 0x34, 0x56));
    Fft fft{};
    fft[TSpectrum::FirstBin + 2] = 0.04f; // band 2: 20 pixels
    spectrum.NextFrame(fft.data(), fft.size());
    QImage frame;
    PaintFrame(spectrum, frame, background);
    EXPECT_EQ(At(frame, 0, 42), 0x000000u); // no background yet: black
    spectrum.SetBackground(true);
    PaintFrame(spectrum, frame, background);
    EXPECT_EQ(At(frame, 0, 42), 0x123456u);
    EXPECT_EQ(At(frame, 12, 42), spectrum.BarColor);
    EXPECT_EQ(At(frame, 12, 42 - 20), 0x123456u);
}

// A click on the analyser switches bars and lines; the heights stay.
TEST(PlayerPainter, AnalyserClickSwitchesTheStyle) {
    // A session whose device never opens: only its player's spectrum is used.
    testsupport::RecordingUi host;
    ConverterSession session(host);
    const TSpectrum& spectrum = session.Player().Spectrum();
    Fft fft{};
    fft[TSpectrum::FirstBin + 3] = 0.05f; // band 3: 25 pixels
    SessionTestSeam::Spectrum(session).NextFrame(fft.data(), fft.size());
    AnalyserWidget widget(session);
    widget.show();
    const uint32_t bar = spectrum.BarColor;
    QImage shown = widget.grab().toImage();
    EXPECT_EQ(At(shown, 18, 42), bar); // bars: band 3 at 18..22
    EXPECT_EQ(At(shown, 3, 42), 0x000000u);
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(spectrum.Style, TSpectrum::StyleLines);
    shown = widget.grab().toImage();
    EXPECT_EQ(At(shown, 3, 42), bar); // lines: band 3 at x 3
    EXPECT_EQ(At(shown, 3, 42 - 24), bar);
    EXPECT_EQ(At(shown, 18, 42), 0x000000u);
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(spectrum.Style, TSpectrum::StyleBars);
    EXPECT_EQ(spectrum.Bars[3], 25);
}
