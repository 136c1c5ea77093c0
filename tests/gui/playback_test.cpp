// Playback through the window's controller and SDL's disk driver: the bytes
// that reach the device, pause, seeking on the seek bar, the play modes,
// the live low-pass and the failures.
#include "playerfixtures.h"

#include <QAction>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace playerfixtures;

namespace {

// A sheet of three tracks over `wav`: 0 s, 1.4 s (1 s + 30 frames) and 2.2 s.
void WriteSheet(const std::filesystem::path& cue, const std::filesystem::path& wav) {
    testsupport::WriteFile(cue, "FILE \"" + wav.filename().string() +
                                    "\" WAVE\n"
                                    "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:30\n"
                                    "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 00:02:15\n");
}

} // namespace

// A whole file and a CUE track: exactly their frames reach the device, and
// with "Just stop" the player is Idle after the last of them was played.
TEST(Playback, TheDeviceGetsExactlyTheEntrysFrames) {
    const auto tone = Tone(3.0, 440);
    struct Case {
        const char* name;
        int row;
        int64_t from, to;
    };
    for (const Case c : {Case{"whole file", 0, 0, int64_t(tone.size())}, Case{"track 2", 2, Rate * 14 / 10, Rate * 22 / 10}}) {
        SCOPED_TRACE(c.name);
        Rig rig(0, true, 1);
        ASSERT_EQ(rig.deviceError, "");
        // The whole file is a copy: an image added with its sheet stands for its tracks only.
        WriteWav(rig.dir / "tone.wav", tone);
        WriteWav(rig.dir / "whole.wav", tone);
        WriteSheet(rig.dir / "tone.cue", rig.dir / "tone.wav");
        rig.Add(rig.dir / "whole.wav");
        SessionTestSeam::Rows(rig.session).AddAudioFile((rig.dir / "tone.cue").string());
        ASSERT_EQ(rig.session.List().Count(), 4u);

        QSignalSpy started(rig.controller.get(), &PlayerController::playbackStarted);
        QSignalSpy status(rig.controller.get(), &PlayerController::statusText);
        rig.controller->Play(c.row);
        EXPECT_EQ(started.count(), 1);
        ASSERT_GE(status.count(), 1);
        EXPECT_EQ(status.first().at(0).toString().toStdString(), rig.session.List().Row(c.row).Caption);
        ASSERT_TRUE(rig.WaitIdle());
        SessionTestSeam::Device(rig.session).Free();
        EXPECT_TRUE(rig.driver->Audio() == Slice(tone, c.from, c.to))
            << rig.driver->Audio().size() << " frames against " << c.to - c.from;
    }
}

// A pause lets only silence through; the resume goes on where it stopped.
TEST(Playback, PauseStopsTheFrames) {
    Rig rig;
    const auto tone = Tone(2.0, 440);
    WriteWav(rig.dir / "tone.wav", tone);
    rig.Add(rig.dir / "tone.wav");
    QSignalSpy hints(rig.controller.get(), &PlayerController::pauseHintChanged);
    rig.controller->Play(0);
    ASSERT_TRUE(rig.WaitForFrames(Rate / 4));
    // The space bar's action, as the window adds it.
    QAction* space = rig.controller->PauseAction();
    EXPECT_EQ(space->shortcut(), QKeySequence(Qt::Key_Space));
    space->trigger();
    EXPECT_EQ(rig.player().State(), PlayerState::Paused);
    EXPECT_EQ(hints.last().at(0).toString(), "Resume Playing");
    const int64_t pausedAt = rig.driver->Size();
    const size_t heard = rig.driver->Audio().size();
    ASSERT_TRUE(rig.WaitFor([&] { return rig.driver->Size() > pausedAt + 200000; }));
    // At most the block the device had taken before the pause follows.
    EXPECT_LE(rig.driver->Audio().size(), heard + size_t(rig.session.Device().BufferFrames()));
    rig.controller->PauseResume();
    EXPECT_EQ(hints.last().at(0).toString(), "Pasue Playing");
    ASSERT_TRUE(rig.WaitIdle());
    SessionTestSeam::Device(rig.session).Free();

    EXPECT_TRUE(rig.driver->Audio() == tone);
    // The silence of the pause lies between the first and the last frame heard.
    size_t longest = 0, run = 0;
    for (Frame f : rig.driver->Trimmed()) {
        run = f == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GT(longest, 40000u);
}

// A click on the bar seeks to its column: what follows on the device is the
// audio from that column's position on.
TEST(Playback, AClickSeeksToTheColumn) {
    Rig rig;
    const auto tone = Tone(4.0, 440);
    WriteWav(rig.dir / "tone.wav", tone);
    rig.Add(rig.dir / "tone.wav");
    rig.seekBar->resize(200, Player::DefaultBarHeight); // 0.02 s a column
    rig.controller->Play(0);
    ASSERT_TRUE(rig.WaitForFrames(Rate / 10));
    QTest::mouseClick(rig.seekBar.get(), Qt::LeftButton, {}, QPoint(150, 10));
    const int64_t target = rig.player().Scale().BytesAt(150) / 4;
    EXPECT_EQ(target, 150 * 882);
    EXPECT_EQ(rig.player().CursorPixel(), 150);
    ASSERT_TRUE(rig.WaitIdle());
    SessionTestSeam::Device(rig.session).Free();

    const auto heard = rig.driver->Audio();
    const int64_t rest = int64_t(tone.size()) - target;
    ASSERT_GT(int64_t(heard.size()), rest);
    const int64_t before = int64_t(heard.size()) - rest;
    EXPECT_LT(before, target);
    EXPECT_TRUE(Slice(heard, 0, before) == Slice(tone, 0, before));
    EXPECT_TRUE(Slice(heard, before, int64_t(heard.size())) == Slice(tone, target, int64_t(tone.size())));
}

// The end of the last row under each play mode. The test device plays far
// faster than real time, so by the time the wait sees the threshold the
// player may have gone on by more than one entry: what was heard is checked
// against the whole sequence the mode plays (last, last, ... or last, first,
// last, ...), not against a single step.
TEST(Playback, EachPlayModesEndAction) {
    const auto first = Tone(0.3, 440), last = Tone(0.4, 660);
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Rig rig(mode);
        WriteWav(rig.dir / "first.wav", first);
        WriteWav(rig.dir / "last.wav", last);
        rig.Add(rig.dir / "first.wav");
        rig.Add(rig.dir / "last.wav");
        QSignalSpy status(rig.controller.get(), &PlayerController::statusText);
        rig.controller->Play(1);
        const size_t wanted = last.size() + Rate / 10;
        if (mode == 0) {
            ASSERT_TRUE(rig.WaitIdle());
        } else {
            ASSERT_TRUE(rig.WaitFor([&] { return rig.driver->Audio().size() > wanted; }));
            EXPECT_EQ(rig.player().State(), PlayerState::Playing);
            rig.controller->Stop();
        }
        SessionTestSeam::Device(rig.session).Free();
        const auto heard = rig.driver->Audio();
        ASSERT_GE(heard.size(), last.size());
        if (mode == 0) {
            EXPECT_EQ(rig.player().PlayIndex(), 1);
            EXPECT_TRUE(heard == last);
            continue;
        }
        // The entries in the order the mode plays them, and where each starts.
        std::vector<const std::vector<Frame>*> order;
        std::vector<int> rows;
        size_t covered = 0;
        while (covered < heard.size()) {
            const bool isLast = mode == 1 || order.size() % 2 == 0;
            order.push_back(isLast ? &last : &first);
            rows.push_back(isLast ? 1 : 0);
            covered += order.back()->size();
        }
        size_t at = 0;
        bool endsAnEntry = false;
        for (const auto* entry : order) {
            const int64_t n = int64_t(std::min(entry->size(), heard.size() - at));
            ASSERT_TRUE(Slice(heard, int64_t(at), int64_t(at) + n) == Slice(*entry, 0, n)) << "at frame " << at;
            at += size_t(n);
            endsAnEntry = size_t(n) == entry->size();
        }
        // The player stopped on the entry the last heard frame belongs to, or,
        // when that frame ended an entry, on the one after it.
        const int stoppedOn = rig.player().PlayIndex();
        const int after = mode == 1 ? 1 : 1 - rows.back();
        EXPECT_TRUE(stoppedOn == rows.back() || (endsAnEntry && stoppedOn == after)) << stoppedOn;
        if (mode == 2) {
            // The first row played, as the only selected row, when its turn came.
            bool firstShown = false;
            for (const auto& args : status) firstShown = firstShown || args.at(0).toString() == "first.wav";
            EXPECT_TRUE(firstShown);
            EXPECT_EQ(rig.session.List().SelectedIndex(), stoppedOn);
        }
    }
}

// Ticking "Low Pass" in the options while an entry plays filters the audio
// that follows at once: a 5 kHz tone over its offset loses the tone.
TEST(Playback, TheLowPassSwitchedOnWhilePlayingChangesWhatFollows) {
    Rig rig;
    const auto tone = Tone(3.0, 5000, 0.3);
    WriteWav(rig.dir / "tone.wav", tone);
    rig.Add(rig.dir / "tone.wav");
    rig.controller->Play(0);
    ASSERT_TRUE(rig.WaitForFrames(Rate / 5));
    Settings& settings = SessionTestSeam::SettingsRecord(rig.session);
    settings.clowpass = true;
    settings.barlowcut = 500; // 1102 Hz
    ASSERT_TRUE(rig.session.ToggleLiveFilter(DspKind::LowPass, settings).ok);
    ASSERT_TRUE(rig.WaitIdle());
    SessionTestSeam::Device(rig.session).Free();

    // The filter starts each block of 8192 frames from rest, so a few
    // frames of it may be silent.
    const auto heard = rig.driver->Trimmed();
    ASSERT_EQ(heard.size(), tone.size());
    size_t same = 0;
    while (same < tone.size() && heard[same] == tone[same]) ++same;
    EXPECT_GT(same, size_t(Rate / 5));
    ASSERT_LT(same, tone.size() - Rate);
    // The 5 kHz amplitude of the left channel over 0.1 s after the switch:
    // 0.3 of full scale in the tone, a small part of it once filtered.
    auto amplitude = [](const std::vector<Frame>& v, size_t from) {
        const size_t n = Rate / 10;
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            const double s = static_cast<int16_t>(v[from + i] & 0xFFFF);
            const double phase = 2 * M_PI * 5000 * double(i) / Rate;
            re += s * std::cos(phase), im -= s * std::sin(phase);
        }
        return 2 * std::hypot(re, im) / double(n) / 32768;
    };
    EXPECT_NEAR(amplitude(tone, same + 10000), 0.3, 0.01);
    EXPECT_LT(amplitude(heard, same + 10000), 0.05);
    EXPECT_NEAR(amplitude(heard, 0), 0.3, 0.01); // before the switch
}

// A missing file, a file no decoder takes and a sound device that cannot be
// opened: each its message, and the player stays Idle.
TEST(Playback, FailuresGiveTheirMessagesAndLeaveThePlayerIdle) {
    struct Case {
        const char* name;
        bool badDevice;
        std::string file, message;
    };
    testsupport::TempDir dir;
    WriteWav(dir / "tone.wav", Tone(0.5, 440));
    testsupport::WriteFile(dir / "broken.wav", "RIFF" + std::string(4000, 'x'));
    const Case cases[] = {
        {"missing", false, (dir / "gone.wav").string(), "Not Find " + (dir / "gone.wav").string()},
        {"undecodable", false, (dir / "broken.wav").string(), "Error creating stream!"},
        {"no device", true, (dir / "tone.wav").string(), "Error playing stream!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.badDevice) setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        Rig rig(0, false);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EXPECT_EQ(rig.deviceError.empty(), !c.badDevice) << rig.deviceError;
        // The row as the list keeps it, whatever became of its file.
        FileRow row;
        row.Caption = std::filesystem::path(c.file).filename().string();
        row.Item = std::make_unique<TAudioItem>();
        row.Item->FileName = c.file;
        row.Item->Kind = kinds::Core;
        SessionTestSeam::Rows(rig.session).AddRow(std::move(row));
        QSignalSpy errors(rig.controller.get(), &PlayerController::errorMessage);
        rig.controller->Play(0);
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.first().at(0).toString().toStdString(), c.message);
        EXPECT_EQ(rig.player().State(), PlayerState::Idle);
        EXPECT_FALSE(rig.player().HasChannel());
    }
}

// The analyser draws over the toolbar behind it, captured when the entry
// starts, and moves with the 33 ms timer while it plays.
TEST(Playback, TheAnalyserDrawsOverTheToolbarBehindIt) {
    Rig rig(0, false);
    ASSERT_EQ(rig.deviceError, "");
    WriteWav(rig.dir / "tone.wav", Tone(2.0, 440));
    rig.Add(rig.dir / "tone.wav");
    QWidget toolbar;
    toolbar.resize(400, 60);
    QPalette palette = toolbar.palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x40, 0x80));
    toolbar.setPalette(palette);
    toolbar.setAutoFillBackground(true);
    AnalyserWidget analyser(rig.session, &toolbar);
    analyser.move(250, 10);
    rig.controller->ConnectWidgets(nullptr, &analyser);
    toolbar.show();
    QSignalSpy frames(rig.controller.get(), &PlayerController::frameReady);
    rig.controller->Play(0);
    ASSERT_FALSE(analyser.Background().isNull());
    EXPECT_EQ(analyser.Background().size(), QSize(Player::AnalyserWidth, Player::AnalyserHeight));
    // Frames come while it plays; wait until the tone shows.
    ASSERT_TRUE(rig.WaitFor([&] { return rig.player().Spectrum().Bars[5] > 20; }));
    EXPECT_GT(frames.count(), 0);
    const QImage shown = analyser.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* folder = std::getenv("KELVORA_PNG_DIR")) shown.save(QString("%1/analyser.png").arg(folder));
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0x204080u);
    // 440 Hz is bin 10, band 5: the bar at 30..34.
    EXPECT_EQ(shown.pixel(32, Player::AnalyserHeight - 1) & 0xFFFFFF, rig.player().Spectrum().BarColor);
}
