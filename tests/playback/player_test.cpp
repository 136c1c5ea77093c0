#include "playback/player.h"

#include "audio_backend/playbackdevice.h"
#include "catalogue/filelist.h"
#include "conversion/editmodedrivers.h"
#include "settings/settings.h"

#include "support/recordingui.h"
#include "support/testsupport.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

using namespace kelvora;
using testsupport::TempDir;

namespace {

constexpr int Rate = 44100;
constexpr int64_t Second = Rate * 4; // bytes of 16-bit stereo

// A 16-bit stereo WAV holding a sine of `hz` at half scale.
void WriteToneWav(const std::filesystem::path& file, double seconds, double hz) {
    const int64_t frames = static_cast<int64_t>(seconds * Rate);
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string wav = "RIFF";
    le(wav, static_cast<uint32_t>(36 + frames * 4), 4);
    wav += "WAVEfmt ";
    le(wav, 16, 4);
    le(wav, 1, 2);
    le(wav, 2, 2);
    le(wav, Rate, 4);
    le(wav, Rate * 4, 4);
    le(wav, 4, 2);
    le(wav, 16, 2);
    wav += "data";
    le(wav, static_cast<uint32_t>(frames * 4), 4);
    for (int64_t f = 0; f < frames; ++f) {
        const auto s = static_cast<int16_t>(std::lrint(16384 * std::sin(2 * M_PI * hz * double(f) / Rate)));
        le(wav, static_cast<uint16_t>(s), 2);
        le(wav, static_cast<uint16_t>(s), 2);
    }
    testsupport::WriteFile(file, wav);
}

// The window around the pipeline, silent.
using QuietUi = testsupport::RecordingUi;

struct ScanDone : ScanHandOver {
    void ScanStatus(const std::string&) override {}
    void ScanFinished() override {}
};

// Three short entries of different lengths in a list, a device that the
// test renders on its own thread, and the player on top.
struct Rig {
    explicit Rig(std::vector<double> lengths = {0.2, 0.3, 0.25}) {
        for (size_t i = 0; i < lengths.size(); ++i) {
            const auto path = dir / ("tone" + std::to_string(i) + ".wav");
            WriteToneWav(path, lengths[i], 440);
            EXPECT_EQ(list.AddAudioFile(path.string()), AddOutcome::Added);
        }
    }
    // Renders device output until the channel's end notice is posted and its
    // last audio has gone to the device.
    bool RenderToEnd() {
        std::vector<uint8_t> block(4096 * 4);
        for (int i = 0; i < 2000; ++i) {
            if (player.Mailbox().WaitForEnd(std::chrono::milliseconds(0)) && device.State() != ActiveState::Playing)
                return true;
            device.Render(block.data(), static_cast<int>(block.size()));
        }
        return player.Mailbox().WaitForEnd(std::chrono::milliseconds(0));
    }
    void Render(int frames) {
        std::vector<uint8_t> block(static_cast<size_t>(frames) * 4);
        device.Render(block.data(), static_cast<int>(block.size()));
    }
    void Select(int row) {
        for (size_t i = 0; i < list.Count(); ++i) list.SetHighlighted(i, static_cast<int>(i) == row);
    }
    int Highlighted() const {
        int count = 0;
        for (size_t i = 0; i < list.Count(); ++i) count += list.Row(i).Highlighted;
        return count;
    }

    TempDir dir;
    Settings settings = DefaultSettings();
    FileList list;
    PlaybackDevice device;
    Player player{device, list, settings};
};

// An entry as a CUE track of its file, bounds in CD frames (1/75 s).
FileRow CueRow(const FileRow& file, int64_t startFrames, int64_t lengthFrames) {
    FileRow row;
    row.Caption = "Track";
    row.Item = std::make_unique<TAudioItem>(*file.Item);
    row.Item->EntryKind = EntryCueTrack;
    row.Item->TrackStartFrames = startFrames;
    row.Item->TrackLengthFrames = lengthFrames;
    row.Item->TrackStart = static_cast<int32_t>(startFrames / 75);
    row.Item->TrackLength = static_cast<int32_t>(lengthFrames / 75);
    return row;
}

} // namespace

TEST(Player, EndOfAnEntryFollowsThePlayMode) {
    struct Case {
        const char* name;
        int mode, row;
        PlayerState state;
        int playIndex;
    };
    const Case cases[] = {
        {"just stop", 0, 0, PlayerState::Idle, 0},
        {"replay", 1, 1, PlayerState::Playing, 1},
        {"play next", 2, 0, PlayerState::Playing, 1},
        {"play next wraps after the last row", 2, 2, PlayerState::Playing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.settings.playmodecom = c.mode;
        rig.Select(c.row);
        rig.list.SetFocused(c.row);
        const PlayerResult started = rig.player.PlayCommand();
        EXPECT_TRUE(started.started);
        EXPECT_EQ(started.status, rig.list.Row(c.row).Caption);
        EXPECT_EQ(rig.player.State(), PlayerState::Playing);
        ASSERT_TRUE(rig.RenderToEnd());

        // Nothing happens on the audio thread: the owner acts on the notice.
        EXPECT_EQ(rig.player.State(), PlayerState::Playing);
        const PlayerResult ended = rig.player.DeliverEnd();
        EXPECT_TRUE(ended.error.empty()) << ended.error;
        EXPECT_EQ(rig.player.State(), c.state);
        EXPECT_EQ(rig.player.PlayIndex(), c.playIndex);
        if (c.mode == 1) {
            EXPECT_EQ(rig.player.PlayChannel()->GetPosition(), 0);
            rig.Render(1000);
            EXPECT_EQ(rig.device.State(), ActiveState::Playing);
        }
        if (c.mode == 2) {
            // The next row is the only selected one, nothing focused; it plays.
            EXPECT_TRUE(ended.started);
            EXPECT_EQ(ended.status, rig.list.Row(c.playIndex).Caption);
            EXPECT_EQ(rig.list.SelectedIndex(), c.playIndex);
            EXPECT_EQ(rig.Highlighted(), 1);
            EXPECT_EQ(rig.list.FocusedIndex(), -1);
            EXPECT_EQ(rig.player.PlayChannel()->GetLength(), rig.list.Row(c.playIndex).Item->Duration * Second);
        }
        // The notice is used up.
        EXPECT_FALSE(rig.player.DeliverEnd().started);
    }
}

TEST(Player, AnEndNoticeOvertakenByTheUserIsIgnored) {
    Rig rig;
    rig.settings.playmodecom = 2;
    ASSERT_TRUE(rig.player.PlayEntry(0).started);
    ASSERT_TRUE(rig.RenderToEnd());
    // Before the owner collects the notice, the user plays row 2.
    ASSERT_TRUE(rig.player.PlayEntry(2).started);
    EXPECT_FALSE(rig.player.DeliverEnd().started);
    EXPECT_EQ(rig.player.PlayIndex(), 2);
    EXPECT_EQ(rig.player.State(), PlayerState::Playing);

    // Likewise a stop.
    ASSERT_TRUE(rig.RenderToEnd());
    rig.player.StopPlayback();
    ASSERT_TRUE(rig.player.PlayEntry(1).started);
    EXPECT_FALSE(rig.player.DeliverEnd().started);
    EXPECT_EQ(rig.player.PlayIndex(), 1);
}

TEST(Player, PlayNextOnAnEmptiedListStops) {
    Rig rig;
    rig.settings.playmodecom = 2;
    ASSERT_TRUE(rig.player.PlayEntry(1).started);
    ASSERT_TRUE(rig.RenderToEnd());
    rig.list.ClearFileList();
    const PlayerResult r = rig.player.DeliverEnd();
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(rig.player.State(), PlayerState::Idle);
}

TEST(Player, FailuresAndWhatTheyLeave) {
    Rig rig;
    ASSERT_TRUE(rig.player.PlayEntry(0).started);

    // A missing file: the message, and the entry that plays goes on.
    const auto missing = rig.dir / "gone.wav";
    FileRow gone;
    gone.Caption = "gone.wav";
    gone.Item = std::make_unique<TAudioItem>(*rig.list.Row(1).Item);
    gone.Item->FileName = missing.string();
    rig.list.AddRow(std::move(gone));
    PlayerResult r = rig.player.PlayEntry(3);
    EXPECT_EQ(r.error, "Not Find " + missing.string());
    EXPECT_FALSE(r.started);
    EXPECT_EQ(rig.player.State(), PlayerState::Playing);
    EXPECT_EQ(rig.player.PlayIndex(), 0);

    // A file the decoder refuses: the player is Idle.
    const auto broken = rig.dir / "broken.wav";
    testsupport::WriteFile(broken, std::string(4000, 'x'));
    FileRow bad;
    bad.Item = std::make_unique<TAudioItem>(*rig.list.Row(1).Item);
    bad.Item->FileName = broken.string();
    rig.list.AddRow(std::move(bad));
    r = rig.player.PlayEntry(4);
    EXPECT_EQ(r.error, "Error creating stream!");
    EXPECT_EQ(rig.player.State(), PlayerState::Idle);
    EXPECT_FALSE(rig.player.SeekBar().ShowImage);

    // With play mode 2, an end whose next row cannot play leaves the player Idle.
    rig.settings.playmodecom = 2;
    ASSERT_TRUE(rig.player.PlayEntry(2).started);
    ASSERT_TRUE(rig.RenderToEnd());
    r = rig.player.DeliverEnd();
    EXPECT_EQ(r.error, "Not Find " + missing.string());
    EXPECT_EQ(rig.player.State(), PlayerState::Idle);
    EXPECT_EQ(rig.list.SelectedIndex(), 3);
}

// A CUE track from 1 s to 2.2 s of a 3 s file on a 40-column bar.
TEST(Player, ACueTrackSpansTheBarAndEndsAtItsExactEnd) {
    Rig rig({3.0});
    rig.list.AddRow(CueRow(rig.list.Row(0), 75, 90));
    rig.settings.playmodecom = 1;
    rig.player.SetBarWidth(40);
    ASSERT_TRUE(rig.player.PlayEntry(1).started);
    EXPECT_TRUE(rig.player.IsCueTrack());
    const SeekScale& scale = rig.player.Scale();
    const int64_t start = Second, end = Second * 22 / 10;
    EXPECT_EQ(scale.StartBytes(), start);
    EXPECT_EQ(scale.EndBytes(), end);
    EXPECT_EQ(scale.BytesPerPixel(), (end - start) / 40);
    Channel& channel = *rig.player.PlayChannel();
    EXPECT_EQ(channel.GetPosition(), start);

    // A click at column 0 goes to the track's start, not the file's; the last
    // column lies within the track.
    rig.Render(20000);
    EXPECT_TRUE(rig.player.Tick());
    EXPECT_GT(rig.player.CursorPixel(), 0);
    EXPECT_TRUE(rig.player.MouseDown(MouseButton::Left, 0));
    EXPECT_EQ(channel.GetPosition(), start);
    EXPECT_TRUE(rig.player.Tick());
    EXPECT_EQ(rig.player.CursorPixel(), 0);
    EXPECT_TRUE(rig.player.MouseDown(MouseButton::Left, 39));
    EXPECT_EQ(channel.GetPosition(), start + 39 * scale.BytesPerPixel());
    rig.player.Tick();
    EXPECT_EQ(rig.player.CursorPixel(), 39);
    EXPECT_EQ(rig.player.SeekBar().Markers.at(0).Label, "00:00:01");

    // Playback stops exactly at the track's end, and the replay starts the
    // track again, not the file.
    ASSERT_TRUE(rig.RenderToEnd());
    EXPECT_EQ(channel.GetPosition(), end);
    EXPECT_TRUE(rig.player.DeliverEnd().error.empty());
    EXPECT_EQ(rig.player.State(), PlayerState::Playing);
    EXPECT_EQ(channel.GetPosition(), start);
    ASSERT_TRUE(rig.RenderToEnd());
    EXPECT_EQ(channel.GetPosition(), end);
}

TEST(Player, SeekBarFollowsTheWidthAndIgnoresClicksWhilePaused) {
    Rig rig({3.0});
    ASSERT_TRUE(rig.player.PlayEntry(0).started);
    // 3 s on 661 columns is below 0.02 s a column: the file fills 150 columns.
    EXPECT_EQ(rig.player.Scale().BytesPerPixel(), 882 * 4);
    rig.Render(Rate * 3 / 2);
    ASSERT_TRUE(rig.player.Tick());
    const int64_t at = rig.player.PlayChannel()->GetPosition();
    EXPECT_EQ(rig.player.CursorPixel(), at / (882 * 4));

    rig.player.SetBarWidth(50);
    EXPECT_EQ(rig.player.BarWidth(), 50);
    EXPECT_EQ(rig.player.Scale().BytesPerPixel(), 3 * Second / 50);
    EXPECT_EQ(rig.player.CursorPixel(), at / (3 * Second / 50));
    EXPECT_EQ(rig.player.SeekBar().Width, 50);

    rig.player.PauseResume();
    EXPECT_EQ(rig.player.State(), PlayerState::Paused);
    EXPECT_EQ(rig.player.PauseHint(), "Resume Playing");
    EXPECT_FALSE(rig.player.MouseDown(MouseButton::Left, 5));
    EXPECT_EQ(rig.player.PlayChannel()->GetPosition(), at);
    EXPECT_FALSE(rig.player.Tick());
    rig.player.PauseResume();
    EXPECT_EQ(rig.player.PauseHint(), "Pasue Playing");
    EXPECT_TRUE(rig.player.MouseDown(MouseButton::Left, 5));
    EXPECT_EQ(rig.player.PlayChannel()->GetPosition(), 5 * (3 * Second / 50));

    rig.player.StopPlayback();
    EXPECT_EQ(rig.player.CursorPixel(), 0);
    EXPECT_FALSE(rig.player.Tick());
    EXPECT_FALSE(rig.player.MouseDown(MouseButton::Left, 5));
}

// The cursor shows what is heard: what the device read less what waits in
// it, by the device's clock.
TEST(Player, TheCursorFollowsWhatIsHeardNotWhatWasRead) {
    using namespace std::chrono;
    Rig rig({3.0});
    steady_clock::time_point now{};
    rig.device.SetClock([&] { return now; });
    rig.player.SetBarWidth(150); // 882 frames a column
    ASSERT_TRUE(rig.player.PlayEntry(0).started);
    rig.Render(8820);
    ASSERT_TRUE(rig.player.Tick());
    EXPECT_GE(rig.player.PlayChannel()->GetPosition(), 8820 * 4);
    EXPECT_EQ(rig.player.CursorPixel(), 0);
    now += milliseconds(105); // 4630 frames played
    ASSERT_TRUE(rig.player.Tick());
    EXPECT_EQ(rig.player.CursorPixel(), 5);
    EXPECT_EQ(rig.player.SeekBar().Markers.at(0).Label, "00:00:00");
    now += seconds(1);
    ASSERT_TRUE(rig.player.Tick());
    EXPECT_EQ(rig.player.CursorPixel(), 10);
}

TEST(Player, TickFeedsTheAnalyserOnlyWhilePlaying) {
    Rig rig({1.0});
    ASSERT_TRUE(rig.player.PlayEntry(0).started);
    rig.Render(4096);
    ASSERT_TRUE(rig.player.Tick());
    // 440 Hz at half scale lands in bin 10, band 5: a full bar.
    EXPECT_EQ(rig.player.Spectrum().Bars[5], 40);
    EXPECT_EQ(rig.player.Spectrum().Bars[60], 0);
    rig.player.PauseResume();
    const auto bars = rig.player.Spectrum().Bars;
    EXPECT_FALSE(rig.player.Tick());
    EXPECT_EQ(rig.player.Spectrum().Bars, bars);
    rig.player.AnalyserClick();
    EXPECT_EQ(rig.player.Spectrum().Style, TSpectrum::StyleLines);
}

// Cut mode on a 30 s entry: the selection's anchor rules, the markers and
// what playing another row does.
TEST(Player, CutModeSelectionAnchorRules) {
    Rig rig({30.0, 0.3});
    ConversionState state;
    QuietUi ui;
    EditModeDrivers modes(state, ui, PipelineHooks{}, rig.settings, 100);
    Player player(rig.device, rig.list, rig.settings, &modes);
    rig.list.SetEditModes(&modes);
    ScanDone handOver;

    rig.Select(0);
    ASSERT_EQ(player.CutAudio1Click(handOver), "");
    ASSERT_TRUE(player.CutModeOn());
    EXPECT_TRUE(player.RedrawTimerOn());
    // The waveform gets the bar's width, not the one the drivers were made with.
    EXPECT_EQ(modes.Cut().View().BarWidth(), Player::DefaultBarWidth);
    modes.Cut().Scan()->Wait();
    rig.Select(1); // a click on another row while the waveform loads
    ASSERT_TRUE(player.ScanFinished().started);
    EXPECT_EQ(player.PlayIndex(), 0);
    EXPECT_FALSE(player.RedrawTimerOn());
    EXPECT_TRUE(player.CutModeOn()); // the loaded row plays: cut mode stays
    EXPECT_EQ(player.State(), PlayerState::Playing);
    CutDriver& cut = modes.Cut();

    struct Step {
        const char* event;
        int64_t x;
        int64_t start, end;
        bool ready;
        int drag;
    };
    const Step steps[] = {
        {"down", 300, 300, 300, false, 2},
        {"move", 200, 200, 300, false, 2},
        {"move", 400, 300, 400, false, 2}, // back right of the anchor: anchor to pointer
        {"up", 0, 300, 400, true, 0},
        {"move", 500, 300, 400, true, 0},  // no drag: nothing changes
        {"down", 100, 100, 100, false, 2}, // a new drag drops the old selection
        {"move", -50, 0, 100, false, 2},   // the pointer left of the bar
        {"move", 5000, 100, 660, false, 2}, // and right of it
        {"leave", 0, 100, 660, true, 0},
        {"down", 10, 10, 10, false, 2},
        {"up", 0, 10, 10, true, 0},        // a click selects nothing
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.event) + " " + std::to_string(s.x));
        const std::string e = s.event;
        if (e == "down") {
            EXPECT_TRUE(player.MouseDown(MouseButton::Left, s.x));
        }
        if (e == "move") player.MouseMove(s.x);
        if (e == "up") player.MouseUp();
        if (e == "leave") player.MouseLeave();
        EXPECT_EQ(cut.SelectionStart, s.start);
        EXPECT_EQ(cut.SelectionEnd, s.end);
        EXPECT_EQ(cut.SelectionReady, s.ready);
        EXPECT_EQ(player.DragState(), s.drag);
    }
    // Beginning the drag paused playback; the selection is still there after
    // a resume and a pause.
    EXPECT_EQ(player.State(), PlayerState::Paused);
    EXPECT_EQ(player.SelectionAnchor(), 10);
    player.MouseDown(MouseButton::Left, 100);
    player.MouseMove(400);
    player.MouseUp();
    player.PauseResume();
    player.PauseResume();
    EXPECT_TRUE(cut.HasSelection());

    // The scene: waveform, white selection, the end's and start's markers,
    // then the play cursor.
    const SeekBarScene scene = player.SeekBar();
    EXPECT_TRUE(scene.ShowImage);
    ASSERT_EQ(scene.Waveform.size(), 661u);
    EXPECT_TRUE(scene.HasSelection);
    EXPECT_EQ(scene.Waveform[250].UpColour, seekcolours::SelectionWave);
    EXPECT_GT(scene.Waveform[250].Up, 0);
    EXPECT_EQ(scene.Waveform[600].UpColour, seekcolours::WaveUpper);
    EXPECT_EQ(scene.Waveform[600].DownColour, seekcolours::WaveLower);
    ASSERT_EQ(scene.Markers.size(), 3u);
    const int64_t perColumn = cut.View().BytesPerPixel;
    EXPECT_EQ(scene.Markers[0].Type, MarkerType::SelectionEnd);
    EXPECT_EQ(scene.Markers[0].Column, 400);
    EXPECT_EQ(scene.Markers[0].LabelX, 368);
    EXPECT_EQ(scene.Markers[0].Label, SelectionLabel(400.0 * perColumn / Second));
    EXPECT_EQ(scene.Markers[1].Type, MarkerType::SelectionStart);
    EXPECT_EQ(scene.Markers[1].LabelX, 68);
    EXPECT_EQ(scene.Markers[1].Label, "00:04");
    EXPECT_EQ(scene.Markers[2].Type, MarkerType::PlayCursor);

    // A resize keeps the waveform's columns while cut mode lasts.
    player.SetBarWidth(300);
    EXPECT_EQ(player.BarWidth(), 661);
    EXPECT_EQ(player.SeekBar().Waveform.size(), 661u);

    // Another row leaves cut mode and frees the waveform stream; the new
    // width applies from then on.
    ASSERT_TRUE(player.PlayEntry(1).started);
    EXPECT_EQ(player.BarWidth(), 300);
    EXPECT_EQ(player.Scale().Width(), 300);
    EXPECT_FALSE(player.CutModeOn());
    EXPECT_FALSE(cut.View().IsOpen());
    EXPECT_TRUE(player.SeekBar().Waveform.empty());
    EXPECT_FALSE(player.MouseMove(50));
    // A scan's finish that arrives after cut mode has ended plays nothing.
    EXPECT_FALSE(player.ScanFinished().started);
    EXPECT_EQ(player.PlayIndex(), 1);
}

TEST(Player, SplitMarkersOfTheCheckedPoints) {
    Rig rig({30.0});
    ConversionState state;
    QuietUi ui;
    EditModeDrivers modes(state, ui, PipelineHooks{}, rig.settings, 661);
    Player player(rig.device, rig.list, rig.settings, &modes);
    rig.Select(0);
    const PlayerResult r = player.SplitAudio1Click();
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.showSplitEditor);
    SplitEditor& editor = modes.Split().Editor();
    for (int seconds : {10, 20, 25}) {
        editor.sedit = seconds % 60;
        ASSERT_EQ(editor.Add(30), "");
    }
    editor.SetChecked(1, false);
    const SeekBarScene scene = player.SeekBar();
    ASSERT_EQ(scene.Markers.size(), 3u);
    EXPECT_EQ(scene.Markers[1].Type, MarkerType::Split);
    EXPECT_EQ(scene.Markers[1].Column, 10 * Second / player.Scale().BytesPerPixel());
    EXPECT_EQ(scene.Markers[1].Label, "1");
    EXPECT_EQ(scene.Markers[2].Column, 25 * Second / player.Scale().BytesPerPixel());
    EXPECT_EQ(scene.Markers[2].Label, "2");
    EXPECT_EQ(scene.Markers[2].LabelX, scene.Markers[2].Column + 2);
}

// The real audio thread of SDL's dummy driver: the end notice crosses to
// this thread through the mailbox.
TEST(Player, EndNoticeFromTheDeviceThread) {
    Rig rig({0.2});
    rig.settings.playmodecom = 0;
    std::atomic<int> wakes{0};
    Player player(rig.device, rig.list, rig.settings, nullptr, nullptr, [&] { ++wakes; });
    std::string error;
    ASSERT_TRUE(rig.device.Init(44100, &error)) << error;
    ASSERT_TRUE(player.PlayEntry(0).started);
    ASSERT_TRUE(player.Mailbox().WaitForEnd(std::chrono::seconds(30)));
    EXPECT_GE(wakes.load(), 1);
    // The end action waits for the last audio to be played out; the owner's
    // timer asks again.
    for (int i = 0; i < 3000 && player.State() != PlayerState::Idle; ++i) {
        EXPECT_TRUE(player.DeliverEnd().error.empty());
        player.Mailbox().WaitForEnd(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(player.State(), PlayerState::Idle);
    rig.device.Free();
}

TEST(Player, PlaybackEffectsGoOnTheChannelAndOffAtStop) {
    Rig rig({0.3});
    rig.settings.clowpass = true;
    rig.settings.cnorm = true;
    EffectParameters params;
    LiveEffects effects(params);
    Player player(rig.device, rig.list, rig.settings, nullptr, &effects);
    ASSERT_TRUE(player.PlayEntry(0).started);
    EXPECT_EQ(effects.Playing(), player.PlayChannel());
    EXPECT_NE(effects.DspHandle(DspKind::LowPass), 0);
    EXPECT_NE(effects.DspHandle(DspKind::Normaliser), 0);
    EXPECT_EQ(effects.DspHandle(DspKind::HighPass), 0);
    player.StopPlayback();
    EXPECT_EQ(effects.Playing(), nullptr);
    EXPECT_EQ(effects.DspHandle(DspKind::LowPass), 0);
}
