// Cut mode end to end on the window's parts: "Cut Audio" loads and scans a
// file, a selection is dragged on the seek-bar widget with mouse events,
// the Convert command cuts it (or all but it), the samples are compared.
#include "playerfixtures.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace playerfixtures;

namespace {

constexpr int W = Player::DefaultBarWidth, H = Player::DefaultBarHeight;
// 661 columns of 1323 frames (0.03 s) each.
constexpr int ColumnFrames = 1323;
constexpr double Seconds = double(W) * ColumnFrames / Rate;

void Mouse(QWidget* widget, QEvent::Type type, int x, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(x, H / 2);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

uint32_t At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// The widget as the screen shows it, kept as a PNG when KELVORA_PNG_DIR is set.
QImage Shown(QWidget* widget, const char* name) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* folder = std::getenv("KELVORA_PNG_DIR"))
        image.save(QString("%1/%2.png").arg(folder, name));
    return image;
}

// Cut mode on a fresh rig: the file's waveform scanned and the file playing.
bool LoadCutMode(Rig& rig, const std::filesystem::path& file, QStringList* texts = nullptr) {
    rig.Add(file);
    QSignalSpy status(rig.controller.get(), &PlayerController::statusText);
    QSignalSpy started(rig.controller.get(), &PlayerController::playbackStarted);
    rig.controller->CutAudio(0);
    EXPECT_TRUE(rig.controller->RedrawTimerActive());
    if (!started.wait(20000)) return false;
    EXPECT_FALSE(rig.controller->RedrawTimerActive());
    if (texts)
        for (const auto& args : status) texts->push_back(args.at(0).toString());
    return rig.player().CutModeOn() && rig.player().State() == PlayerState::Playing;
}

} // namespace

TEST(CutMode, DraggedSelectionIsWhatTheConvertCommandsCut) {
    Rig rig(0, false);
    ASSERT_EQ(rig.deviceError, "");
    const auto source = rig.dir / "tone.wav";
    WriteWav(source, Tone(Seconds, 220));
    QStringList texts;
    ASSERT_TRUE(LoadCutMode(rig, source, &texts));
    ASSERT_FALSE(texts.isEmpty());
    // The window sees the scan's latest text at each drain: on a busy
    // machine the progress texts may all have been overtaken by the last one.
    for (const QString& text : texts)
        EXPECT_TRUE(text.startsWith("Scan File's Peak ") || text == "Welcome to use Brimtone" || text == "tone.wav")
            << text.toStdString();
    EXPECT_TRUE(texts.contains("Welcome to use Brimtone"));
    EXPECT_EQ(texts.last(), "tone.wav"); // then the entry plays
    EXPECT_TRUE(rig.session.List().Row(0).Checked);

    // A right click seeks while playing: the waveform is yellow up to the
    // cursor and lime over red after it.
    Mouse(rig.seekBar.get(), QEvent::MouseButtonPress, 330, Qt::RightButton);
    Mouse(rig.seekBar.get(), QEvent::MouseButtonRelease, 330, Qt::RightButton);
    EXPECT_EQ(rig.player().CursorPixel(), 330);
    rig.session.PauseResume(); // the cursor stays put for the picture
    QImage shown = Shown(rig.seekBar.get(), "cutmode-playing");
    const int mid = H / 2;
    EXPECT_EQ(At(shown, 320, mid), seekcolours::WavePlayed);
    EXPECT_EQ(At(shown, 320, mid + 2), seekcolours::WavePlayed);
    EXPECT_EQ(At(shown, 340, mid), seekcolours::WaveUpper);
    EXPECT_EQ(At(shown, 340, mid + 2), seekcolours::WaveLower);
    EXPECT_EQ(At(shown, 330, H - 1), seekcolours::PlayCursor);
    rig.session.PauseResume();

    // Down at 300, left of the anchor to 200, back right to 400, up: the
    // selection runs from the anchor to the pointer. The drag pauses.
    Mouse(rig.seekBar.get(), QEvent::MouseButtonPress, 300);
    EXPECT_EQ(rig.player().State(), PlayerState::Paused);
    Mouse(rig.seekBar.get(), QEvent::MouseMove, 200);
    shown = Shown(rig.seekBar.get(), "cutmode-dragging-left");
    EXPECT_EQ(At(shown, 250, mid + 1), seekcolours::SelectionBack);
    Mouse(rig.seekBar.get(), QEvent::MouseMove, 400);
    Mouse(rig.seekBar.get(), QEvent::MouseButtonRelease, 400);
    const CutDriver& cut = rig.session.Modes().Cut();
    EXPECT_EQ(cut.SelectionStart, 300);
    EXPECT_EQ(cut.SelectionEnd, 400);
    EXPECT_TRUE(cut.HasSelection());
    shown = Shown(rig.seekBar.get(), "cutmode-selection");
    EXPECT_EQ(At(shown, 250, mid + 1), seekcolours::Background);
    EXPECT_EQ(At(shown, 350, mid + 1), seekcolours::SelectionBack);
    EXPECT_EQ(At(shown, 350, mid), seekcolours::SelectionWave);
    EXPECT_EQ(At(shown, 350, mid + 2), seekcolours::SelectionWave);
    EXPECT_EQ(At(shown, 300, H - 1), seekcolours::SelectionStart);
    EXPECT_EQ(At(shown, 400, H - 1), seekcolours::SelectionEnd);
    EXPECT_EQ(At(shown, 450, mid), seekcolours::WaveUpper);

    // Convert to WAV: the selection, then (the other cut action) all but it.
    const auto all = testsupport::DecodeS16(source);
    const int64_t frames = static_cast<int64_t>(all.size() / 2);
    auto frameRange = [&](int64_t from, int64_t to) {
        return std::vector<int16_t>(all.begin() + from * 2, all.begin() + to * 2);
    };
    const int64_t from = 300 * ColumnFrames, to = 400 * ColumnFrames;
    auto inverse = frameRange(0, from);
    const auto tail = frameRange(to, frames);
    inverse.insert(inverse.end(), tail.begin(), tail.end());
    struct Case {
        int cpartcom;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {{0, frameRange(from, to)}, {1, inverse}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpartcom);
        Settings& settings = SessionTestSeam::SettingsRecord(rig.session);
        const auto out = rig.dir / ("out" + std::to_string(c.cpartcom));
        settings.efolder = out.string() + "/";
        settings.namecom = 0;
        settings.coverwrite = true;
        settings.cpartcom = c.cpartcom;
        rig.controller->Stop(); // as the window's StopPlayer does before a conversion
        ASSERT_TRUE(rig.session.Convert(TargetWav));
        rig.session.WaitForJob();
        EXPECT_TRUE(rig.host.errors.empty()) << rig.host.errors.front();
        const auto got = testsupport::DecodeS16(out / "tone.wav");
        EXPECT_EQ(got.size(), c.expected.size());
        EXPECT_TRUE(got == c.expected);
        EXPECT_TRUE(rig.player().CutModeOn()); // the selection stays for the next Convert
    }

    // A drag that runs off the bar ends there, reaching its end.
    Mouse(rig.seekBar.get(), QEvent::MouseButtonPress, 500);
    Mouse(rig.seekBar.get(), QEvent::MouseMove, W + 40);
    EXPECT_EQ(rig.player().DragState(), 0);
    EXPECT_EQ(cut.SelectionStart, 500);
    EXPECT_EQ(cut.SelectionEnd, W - 1);
    EXPECT_TRUE(cut.HasSelection());
    Mouse(rig.seekBar.get(), QEvent::MouseButtonRelease, W + 40);
    EXPECT_EQ(cut.SelectionEnd, W - 1);

    // Deleting the loaded row leaves cut mode: the bar is its plain panel.
    rig.session.SetRowSelected(0, true);
    rig.session.DeleteRows();
    EXPECT_FALSE(rig.player().CutModeOn());
    EXPECT_FALSE(rig.player().SeekBar().ShowImage);
}

// A 5 s file at 0.02 s a column fills 250 of the 661 columns.
TEST(CutMode, AShortFileFillsOnlyTheLeftPart) {
    Rig rig(0, false);
    const auto source = rig.dir / "short.wav";
    WriteWav(source, Tone(5.0, 220));
    ASSERT_TRUE(LoadCutMode(rig, source));
    rig.session.PauseResume();
    const QImage shown = Shown(rig.seekBar.get(), "cutmode-short");
    const int mid = H / 2;
    const int cursor = static_cast<int>(rig.player().CursorPixel());
    ASSERT_LT(cursor, 200);
    for (int x : {cursor + 5, 200, 245}) EXPECT_EQ(At(shown, x, mid), seekcolours::WaveUpper) << x;
    for (int x = 252; x < W; ++x) {
        ASSERT_EQ(At(shown, x, mid), seekcolours::Background) << x;
        ASSERT_EQ(At(shown, x, mid + 2), seekcolours::Background) << x;
    }
    // Playing it, the cursor ends at column 250.
    EXPECT_EQ(rig.player().Scale().ColumnAt(rig.player().Scale().EndBytes()), 250);
}
