// The GUI thread's work per 33 ms tick of the player on a 661-column seek
// bar: the end notice, the analyser frame and cursor (Tick), the seek-bar
// scene, painting the bar and the analyser off-screen and copying both in
// one step, as the widgets do. Measured with cut mode's full waveform, a
// selection and its markers, and with plain playback; the device's output
// is rendered by hand between ticks (the audio thread's work, not timed).
// Prints the cost against the 33 ms tick and the 2 ms goal.
//   seekbar_bench [TICKS]
#include "gui/playerpainter.h"
#include "session/convertersession.h"
#include "support/sessionseam.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

using namespace kelvora;
namespace fs = std::filesystem;

namespace {

class QuietHost : public HeadlessHost {
public:
    void SetStatus(const std::string&) override {}
    void ShowError(const std::string& m) override { std::fprintf(stderr, "%s\n", m.c_str()); }
    void ShowInformation(const std::string&) override {}
};

struct NoHandOver : ScanHandOver {
    void ScanStatus(const std::string&) override {}
    void ScanFinished() override {}
};

void WriteWav(const fs::path& file, double seconds) {
    const int rate = 44100;
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out << "RIFF";
    le(36 + frames * 4, 4);
    out << "WAVEfmt ";
    le(16, 4), le(1, 2), le(2, 2), le(rate, 4), le(rate * 4, 4), le(4, 2), le(16, 2);
    out << "data";
    le(frames * 4, 4);
    for (uint32_t f = 0; f < frames; ++f) {
        // A sweep with a slow swell, so the waveform and the analyser move.
        const double t = double(f) / rate;
        const double v = 0.8 * std::sin(2 * M_PI * (200 + 60 * t) * t) * (0.5 + 0.5 * std::sin(t));
        const auto s = static_cast<uint16_t>(static_cast<int16_t>(std::lrint(v * 32767)));
        le(s, 2), le(s, 2);
    }
}

struct Stats {
    double mean, median, p99, max;
};

Stats Measure(ConverterSession& session, PlaybackDevice& device, int ticks) {
    const Player& player = session.Player();
    const QFont font = SeekBarFont(QApplication::font());
    const QSize bar(Player::DefaultBarWidth, Player::DefaultBarHeight);
    QImage screenBar(bar, QImage::Format_ARGB32_Premultiplied);
    QImage screenAnalyser(Player::AnalyserWidth, Player::AnalyserHeight, QImage::Format_ARGB32_Premultiplied);
    QImage background(Player::AnalyserWidth, Player::AnalyserHeight, QImage::Format_RGB32);
    background.fill(QColor(60, 70, 90));
    session.SetAnalyserBackground();
    QImage frame;
    std::vector<uint8_t> block(1470 * 4); // 33 ms at 44100 Hz
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(ticks));
    for (int i = 0; i < ticks; ++i) {
        device.Render(block.data(), static_cast<int>(block.size()));
        const auto start = std::chrono::steady_clock::now();
        (void)session.DeliverPlayerEnd();
        session.PlayerTick();
        const QImage image = PaintSeekBar(player.SeekBar(), bar, font);
        PaintFrame(player.Spectrum(), frame, background);
        {
            QPainter onBar(&screenBar);
            if (!image.isNull()) onBar.drawImage(QPoint(0, 0), image);
            QPainter onAnalyser(&screenAnalyser);
            onAnalyser.drawImage(QPoint(0, 0), frame);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    return {mean, sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], sorted.back()};
}

void Print(const char* name, const Stats& s) {
    std::printf("%-34s mean %.3f ms  median %.3f  p99 %.3f  max %.3f  | %.1f%% of the 33 ms tick, %.2fx the 2 ms goal\n",
                name, s.mean, s.median, s.p99, s.max, 100.0 * s.mean / 33.0, s.mean / 2.0);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const fs::path dir = fs::temp_directory_path() / "kelvora-seekbar-bench";
    fs::create_directories(dir);
    const fs::path file = dir / "sweep.wav";
    WriteWav(file, 90.0);

    QuietHost host;
    Settings settings = DefaultSettings();
    settings.cnorm = false;
    settings.playmodecom = 1; // replay: the entry never runs out
    ConverterSession session(host, settings);
    SessionTestSeam::Rows(session).AddAudioFile(file.string());
    session.SetRowSelected(0, true);
    // The device is rendered by hand here, not opened.
    PlaybackDevice& device = SessionTestSeam::Device(session);

    NoHandOver handOver;
    if (const std::string error = session.CutAudio(handOver); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    SessionTestSeam::Cut(session).Scan()->Wait();
    SessionTestSeam::PlayUnopenedDevice(session);
    if (!session.CutScanFinished().started) return 1;
    session.SeekBarMouseDown(MouseButton::Left, 200);
    session.SeekBarMouseMove(450);
    session.SeekBarMouseUp();
    session.PauseResume(); // the drag paused it
    std::printf("seek bar %d x %d, analyser %d x %d, %d ticks\n", Player::DefaultBarWidth, Player::DefaultBarHeight,
                Player::AnalyserWidth, Player::AnalyserHeight, ticks);
    Print("cut mode (waveform, selection)", Measure(session, device, ticks));

    session.LeaveCutMode();
    if (!session.PlayRow(0).started) return 1;
    Print("plain playback (cursor only)", Measure(session, device, ticks));
    session.StopPlayback();
    fs::remove_all(dir);
    return 0;
}
