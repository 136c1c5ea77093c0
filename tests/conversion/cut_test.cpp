#include "conversion/batchdriver.h"
#include "conversion/cutdriver.h"
#include "conversion/editmodedrivers.h"
#include "conversion/progressmodel.h"

#include "modefixtures.h"

#include <gtest/gtest.h>

using namespace kelvora;
using modefixtures::Probed;
using modefixtures::RecordingUi;
using modefixtures::Slice;
using testsupport::TempDir;

namespace {

struct NoHandOver : ScanHandOver {
    void ScanStatus(const std::string&) override {}
    void ScanFinished() override { ++finished; }
    int finished = 0;
};

struct CutRig {
    CutRig(const TAudioItem& item, const std::filesystem::path& out)
        : entry(item), settings(modefixtures::OutputSettings(out)),
          driver(state, ui, modefixtures::WavHooks(entry, &transfers), settings, 500) {
        ui.state = &state;
    }
    TAudioItem entry;
    Settings settings;
    ConversionState state;
    RecordingUi ui;
    NoHandOver handOver;
    int transfers = 0;
    CutDriver driver;
};

} // namespace

// A 5 s stereo file on a 500-column bar: a column is 0.02 s (882 frames).
TEST(CutDriver, SelectionAndItsInverseHoldExactlyTheirFrames) {
    TempDir dir;
    const auto source = dir / "source.flac";
    testsupport::MakeSignal(source, 5.0, 44100, 2); // 250 of the bar's columns
    const auto all = testsupport::DecodeS16(source);
    const int64_t frames = static_cast<int64_t>(all.size() / 2);

    struct Case {
        int cpartcom;
        int64_t from, to; // the selection's columns
        std::vector<std::pair<int64_t, int64_t>> kept; // frame ranges of the output
    } cases[] = {
        {0, 50, 125, {{50 * 882, 125 * 882}}},
        {1, 50, 125, {{0, 50 * 882}, {125 * 882, frames}}},
        // dragged on past the end of the audio (a file shorter than the bar)
        {0, 200, 400, {{200 * 882, frames}}},
        {1, 200, 400, {{0, 200 * 882}}},
    };
    int run = 0;
    for (const auto& c : cases) {
        const auto outDir = dir / ("out" + std::to_string(run++));
        CutRig rig(Probed(source), outDir);
        rig.settings.cpartcom = c.cpartcom;
        ASSERT_EQ(rig.driver.CutAudio(rig.entry, "source", rig.handOver), "");
        ASSERT_TRUE(rig.driver.CutMode());
        rig.driver.Scan()->Wait();
        EXPECT_EQ(rig.handOver.finished, 1);

        rig.driver.SetSelection(c.to, c.from); // dragged right to left
        ASSERT_TRUE(rig.driver.HasSelection());
        EXPECT_EQ(rig.driver.SelectionStartBytes(), c.from * 3528);
        EXPECT_EQ(rig.driver.SelectionEndBytes(), c.to * 3528);
        ASSERT_TRUE(rig.driver.ConvertSelectionCommand(TargetWav)) << c.cpartcom << " from column " << c.from;

        std::vector<int16_t> expected;
        for (auto [from, to] : c.kept) {
            const auto part = Slice(all, from, to, 2);
            expected.insert(expected.end(), part.begin(), part.end());
        }
        const auto output = outDir / "source.wav";
        EXPECT_EQ(testsupport::DecodeS16(output), expected) << c.cpartcom << " from column " << c.from;
        EXPECT_EQ(rig.ui.caption, "Convert Audio Files to WAV Files");
        EXPECT_EQ(rig.ui.fileCaption, "Convert File:source.flac");
        EXPECT_EQ(rig.ui.statuses.front(), "Converting");
        EXPECT_EQ(rig.ui.totalMax, 100);
        EXPECT_EQ(rig.ui.totalBar, 100);
        EXPECT_EQ(rig.ui.shown, 1);
        EXPECT_EQ(rig.state.DoneCount, 0);
        EXPECT_EQ(rig.transfers, 1);
        EXPECT_TRUE(rig.ui.errors.empty());
    }
}

TEST(CutDriver, CueTrackSelectionCountsFromTheTrackAndIsNamedAfterItsTitle) {
    TempDir dir;
    const auto source = dir / "image.flac";
    testsupport::MakeSignal(source, 4.0, 44100, 2);
    const auto all = testsupport::DecodeS16(source);

    // A track from 1 s (CD frame 75) lasting 2.5 s.
    const TAudioItem track = modefixtures::CueTrackOf(Probed(source), 75, 188);
    CutRig rig(track, dir / "out");
    ASSERT_EQ(rig.driver.CutAudio(track, "A/B: Live?", rig.handOver), "");
    rig.driver.Scan()->Wait();
    rig.driver.SetSelection(10, 60); // 0.2 s .. 1.2 s into the track
    ASSERT_TRUE(rig.driver.ConvertSelectionCommand(TargetWav));
    EXPECT_EQ(testsupport::DecodeS16(dir / "out" / "A_B_ Live_.wav"),
              Slice(all, 44100 + 10 * 882, 44100 + 60 * 882, 2));
}

TEST(CutDriver, NothingRunsWithoutAnEntryOrASelection) {
    TempDir dir;
    const auto source = dir / "source.wav";
    testsupport::MakeSignal(source, 1.0, 8000, 1);
    CutRig rig(Probed(source), dir / "out");

    TAudioItem missing = rig.entry;
    missing.FileName = (dir / "gone.wav").string();
    EXPECT_EQ(rig.driver.CutAudio(missing, "gone", rig.handOver), "Not Find " + missing.FileName);
    EXPECT_FALSE(rig.driver.CutMode());
    rig.driver.SetSelection(1, 5);
    EXPECT_FALSE(rig.driver.HasSelection());
    EXPECT_FALSE(rig.driver.ConvertSelectionCommand(TargetWav));

    ASSERT_EQ(rig.driver.CutAudio(rig.entry, "source", rig.handOver), "");
    rig.driver.SetSelection(7, 7); // a click, not a drag
    EXPECT_FALSE(rig.driver.ConvertSelectionCommand(TargetWav));
    EXPECT_EQ(rig.ui.shown, 0);

    // The file goes away after the waveform was loaded.
    rig.driver.SetSelection(1, 5);
    std::filesystem::remove(source);
    EXPECT_FALSE(rig.driver.ConvertSelectionCommand(TargetWav));
    EXPECT_EQ(rig.ui.errors, std::vector<std::string>{"Not Find " + source.string()});
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "source.wav"));

    rig.driver.EndCutMode();
    EXPECT_FALSE(rig.driver.CutMode());
    EXPECT_FALSE(rig.driver.View().IsOpen());
}

TEST(CutDriver, CaptionsFollowTheTarget) {
    EXPECT_EQ(SelectionCaption(TargetWavPack), "Convert Audio Files to WavPack Files");
    EXPECT_EQ(SelectionCaption(TargetAac), "Convert Audio Files to AAC/MP4 Files");
}

namespace {
// The main window, through the recorder's host side.
struct Host : testsupport::RecordingUi {
    const std::string& status() const { return statuses.back(); }
};
} // namespace

// The list's rows, the Convert command and the modes working together.
TEST(EditModeDrivers, ListRowsEnterAndLeaveTheModes) {
    TempDir dir;
    const auto source = dir / "source.flac";
    testsupport::MakeSignal(source, 3.0, 44100, 2);
    const auto all = testsupport::DecodeS16(source);

    Settings settings = modefixtures::OutputSettings(dir / "out");
    ConversionState state;
    FileList list;
    Host host;
    ProgressModel progress(host, list, state, settings);
    ASSERT_EQ(list.AddAudioFile(source.string()), AddOutcome::Added);
    const TAudioItem& item = *list.Row(0).Item;
    const PipelineHooks hooks = modefixtures::WavHooks(item);
    EditModeDrivers modes(state, progress, hooks, settings, 500);
    list.SetEditModes(&modes);
    Pipeline pipeline(state, progress, hooks);
    BatchDriver batch(list, settings, state, pipeline, progress, &modes);

    NoHandOver handOver;
    EXPECT_EQ(modes.CutAudio1Click(list, handOver), ""); // no selected row: nothing
    EXPECT_FALSE(modes.CutModeOn());
    list.SetChecked(0, false);
    list.SetHighlighted(0, true);
    ASSERT_EQ(modes.CutAudio1Click(list, handOver), "");
    EXPECT_TRUE(list.Row(0).Checked);
    EXPECT_EQ(list.CheckedCount(), 1);
    ASSERT_EQ(modes.CutEntry(), &item);
    modes.Cut().Scan()->Wait();

    modes.Cut().SetSelection(50, 100); // 1 s .. 2 s
    EXPECT_EQ(batch.ConvertCommand(TargetWav).Ended, BatchResult::End::HandedOver);
    EXPECT_EQ(testsupport::DecodeS16(dir / "out" / "source.wav"), Slice(all, 44100, 88200, 2));
    EXPECT_EQ(progress.Caption(), "Convert Audio Files to WAV Files");
    EXPECT_EQ(progress.TotalBar(), progress.TotalMax());
    EXPECT_FALSE(progress.Running());

    // Split Audio on the same row leaves cut mode: Convert splits, and the
    // old cut does not run again over its output.
    std::filesystem::remove(dir / "out" / "source.wav");
    EXPECT_EQ(modes.SplitAudio1Click(list), 0);
    EXPECT_FALSE(modes.CutModeOn());
    EXPECT_FALSE(modes.Cut().View().IsOpen());
    ASSERT_EQ(modes.SplitEntry(), &item);
    modes.Split().Editor().sedit = 1;
    ASSERT_EQ(modes.Split().Editor().Add(3.0), "");
    EXPECT_EQ(batch.ConvertCommand(TargetWav).Ended, BatchResult::End::HandedOver);
    EXPECT_FALSE(std::filesystem::exists(dir / "out" / "source.wav"));
    EXPECT_EQ(testsupport::DecodeS16(dir / "out" / "Track1.wav"), Slice(all, 0, 44100, 2));
    EXPECT_EQ(testsupport::DecodeS16(dir / "out" / "Track2.wav"), Slice(all, 44100, 3 * 44100, 2));
    // And back: Cut Audio leaves split mode and closes its editor.
    host.editorClosed = 0;
    ASSERT_EQ(modes.CutAudio1Click(list, handOver), "");
    EXPECT_FALSE(modes.SplitModeOn());
    EXPECT_EQ(host.editorClosed, 1);
    modes.Cut().Scan()->Wait();
    host.editorClosed = 0;

    list.Delete(); // the loaded row goes: cut mode ends with it
    EXPECT_FALSE(modes.CutModeOn());
    EXPECT_FALSE(modes.Cut().View().IsOpen());

    ASSERT_EQ(list.AddAudioFile(source.string()), AddOutcome::Added);
    list.SetHighlighted(0, true);
    EXPECT_EQ(modes.SplitAudio1Click(list), 0);
    ASSERT_EQ(modes.SplitEntry(), list.Row(0).Item.get());
    list.ClearFileList();
    EXPECT_FALSE(modes.SplitModeOn());
    EXPECT_EQ(host.editorClosed, 1);
    EXPECT_TRUE(host.errors.empty());
}
