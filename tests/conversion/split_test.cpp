#include "conversion/spliteditor.h"
#include "conversion/splitdriver.h"

#include "modefixtures.h"

#include <gtest/gtest.h>

using namespace kelvora;
using modefixtures::Probed;
using modefixtures::RecordingUi;
using modefixtures::Slice;
using testsupport::TempDir;

namespace {

// Sets the spin boxes and presses Add.
std::string AddStamp(SplitEditor& editor, int h, int m, int s, double length) {
    editor.hedit = h;
    editor.medit = m;
    editor.sedit = s;
    return editor.Add(length);
}

std::vector<std::string> Rows(const SplitEditor& editor) {
    std::vector<std::string> rows;
    for (int i = 0; i < editor.RowCount(); ++i) rows.push_back(editor.RowText(i));
    return rows;
}

struct SplitRig {
    explicit SplitRig(const std::filesystem::path& source, const std::filesystem::path& out)
        : entry(Probed(source)), settings(modefixtures::OutputSettings(out)),
          driver(state, ui, modefixtures::WavHooks(entry, &transfers, &onBlock), settings) {
        ui.state = &state;
        driver.SplitAudio(entry);
    }
    void Add(std::initializer_list<int> seconds) {
        for (int t : seconds) EXPECT_EQ(AddStamp(driver.Editor(), 0, 0, t, entry.Duration), "") << t;
    }
    TAudioItem entry;
    Settings settings;
    ConversionState state;
    RecordingUi ui;
    int transfers = 0;
    std::function<void(int block)> onBlock; // on the converting thread
    SplitDriver driver;
};

} // namespace

TEST(SplitEditor, AddSortsAndRefusesBadStamps) {
    SplitEditor editor;
    editor.Show();
    const double length = 200.4;
    EXPECT_EQ(AddStamp(editor, 0, 3, 0, length), "");
    EXPECT_EQ(AddStamp(editor, 0, 1, 0, length), "");
    EXPECT_EQ(AddStamp(editor, 0, 2, 0, length), "");
    EXPECT_EQ(Rows(editor), (std::vector<std::string>{"Audio Track 1 Stamp:00:01:00", "Audio Track 2 Stamp:00:02:00",
                                                      "Audio Track 3 Stamp:00:03:00"}));
    EXPECT_EQ(editor.SplitPoints[3], 0);

    struct Case {
        int h, m, s;
        std::string message;
    } refused[] = {
        {0, 1, 0, "time-stamp have added"},
        {0, 3, 21, "time-stamp:201 > FileLength:200"},
        {0, 3, 20, ""}, // 200 s lies below 200.4 s
        {0, 3, 20, "time-stamp have added"},
        {1, 0, 0, "time-stamp:3600 > FileLength:200"},
        {0, 0, 0, ""}, // nothing happens
    };
    for (const auto& c : refused) EXPECT_EQ(AddStamp(editor, c.h, c.m, c.s, length), c.message) << c.h << c.m << c.s;
    EXPECT_EQ(editor.RowCount(), 4);
    EXPECT_EQ(AddStamp(editor, 0, 3, 23, 202.5), "time-stamp:203 > FileLength:202"); // the length, halves to even
    EXPECT_TRUE(editor.IsChecked(3));
}

TEST(SplitEditor, FiftyPointsFillTheTable) {
    SplitEditor editor;
    for (int t = 50; t >= 1; --t) ASSERT_EQ(AddStamp(editor, 0, 0, t, 1000), "") << t;
    ASSERT_EQ(editor.RowCount(), 50);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(editor.SplitPoints[i], i + 1);
    EXPECT_FALSE(AddStamp(editor, 0, 0, 51, 1000).empty());
    EXPECT_EQ(editor.RowCount(), 50);
    EXPECT_EQ(editor.SplitPoints[49], 50);
}

TEST(SplitEditor, ClickEditAndDelete) {
    SplitEditor editor;
    for (int t : {60, 120, 180, 3725}) AddStamp(editor, 0, 0, t, 10000);
    editor.ClickRow(3);
    EXPECT_TRUE(editor.EditEnabled());
    EXPECT_EQ((std::vector<int>{editor.hedit, editor.medit, editor.sedit}), (std::vector<int>{1, 2, 5}));

    // Edit takes the time without Add's checks and sorts it into place.
    editor.hedit = 0, editor.medit = 0, editor.sedit = 90;
    editor.Edit();
    EXPECT_FALSE(editor.EditEnabled());
    EXPECT_EQ(editor.CheckedPoints(), (std::vector<int32_t>{60, 90, 120, 180}));
    editor.Edit(); // the rebuilt list has no remembered row
    EXPECT_EQ(editor.CheckedPoints(), (std::vector<int32_t>{60, 90, 120, 180}));

    // Editing a stamp to 0 removes it rather than hiding the later ones.
    editor.ClickRow(1);
    editor.hedit = editor.medit = editor.sedit = 0;
    editor.Edit();
    EXPECT_EQ(editor.CheckedPoints(), (std::vector<int32_t>{60, 120, 180}));

    editor.Delete(-1);
    EXPECT_EQ(editor.RowCount(), 3);
    editor.Delete(1); // a middle row: later points move down
    EXPECT_EQ(editor.CheckedPoints(), (std::vector<int32_t>{60, 180}));
    editor.Delete(1); // the last row
    EXPECT_EQ(editor.CheckedPoints(), (std::vector<int32_t>{60}));
    editor.Delete(0); // the only row
    EXPECT_EQ(editor.RowCount(), 0);
    EXPECT_EQ(editor.SplitPoints[0], 0);
}

TEST(SplitSegments, RangesBetweenThePoints) {
    TAudioItem file;
    file.EntryKind = EntryWholeFile;
    using Ranges = std::vector<std::pair<double, double>>;
    EXPECT_EQ(SplitSegments(file, {}), (Ranges{{0, -1}}));
    EXPECT_EQ(SplitSegments(file, {60, 120, 180}), (Ranges{{0, 60}, {60, 120}, {120, 180}, {180, -1}}));

    // A CUE track from 30 s to 150 s: points count from the file's start and
    // the segments stay within the track.
    TAudioItem track = modefixtures::CueTrackOf(file, 30 * 75, 120 * 75);
    EXPECT_EQ(SplitSegments(track, {}), (Ranges{{30, 150}}));
    EXPECT_EQ(SplitSegments(track, {60, 120}), (Ranges{{30, 60}, {60, 120}, {120, 150}}));
    EXPECT_EQ(SplitSegments(track, {10, 60, 200}), (Ranges{{30, 30}, {30, 60}, {60, 150}, {150, 150}}));
    track.TrackLengthFrames = -1; // the last track runs to the end of the file
    EXPECT_EQ(SplitSegments(track, {60}), (Ranges{{30, 60}, {60, -1}}));
}

// A 200-second file at a low rate keeps the fixture small.
TEST(SplitDriver, SegmentsHoldExactlyTheirSeconds) {
    TempDir dir;
    const auto source = dir / "long.wav";
    const int rate = 2000;
    testsupport::MakeSignal(source, 200.0, rate, 1);
    const auto all = testsupport::DecodeS16(source);
    ASSERT_EQ(all.size(), size_t(200 * rate));
    const auto out = dir / "out";

    struct Case {
        const char* name;
        std::vector<int> uncheckedRows;
        std::vector<std::pair<int, int>> seconds; // expected segments, -1 the end
    } cases[] = {
        {"all checked", {}, {{0, 60}, {60, 120}, {120, 180}, {180, -1}}},
        {"120 unchecked", {1}, {{0, 60}, {60, 180}, {180, -1}}},
        {"none checked", {0, 1, 2}, {{0, -1}}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(out);
        SplitRig rig(source, out);
        rig.Add({120, 60, 180});
        for (int row : c.uncheckedRows) rig.driver.Editor().SetChecked(row, false);
        ASSERT_TRUE(rig.driver.ConvertSplitCommand(TargetWav)) << c.name;

        const int n = static_cast<int>(c.seconds.size());
        ASSERT_EQ(rig.driver.Outputs().size(), size_t(n)) << c.name;
        for (int i = 0; i < n; ++i) {
            const auto file = out / ("Track" + std::to_string(i + 1) + ".wav");
            EXPECT_EQ(rig.driver.Outputs()[i], file.string());
            const int64_t to = c.seconds[i].second < 0 ? 200 * rate : c.seconds[i].second * rate;
            EXPECT_EQ(testsupport::DecodeS16(file), Slice(all, c.seconds[i].first * rate, to, 1)) << c.name << i;
        }
        EXPECT_FALSE(std::filesystem::exists(out / ("Track" + std::to_string(n + 1) + ".wav"))) << c.name;
        EXPECT_EQ(rig.ui.caption, "Convert and Split Audio Files");
        EXPECT_EQ(rig.ui.totalMax, 100 * n);
        EXPECT_EQ(rig.ui.totalBar, 100 * n); // completion is reachable
        EXPECT_EQ(rig.ui.editorClosed, 1);
        EXPECT_EQ(rig.ui.statuses.front(), "Converting");
        EXPECT_EQ(rig.state.DoneCount, n);
        EXPECT_EQ(rig.transfers, 0); // segments get no tags
        EXPECT_TRUE(rig.ui.errors.empty()) << c.name;
    }
}

TEST(SplitDriver, FailureOrCancelEndsTheRun) {
    TempDir dir;
    const auto source = dir / "source.wav";
    testsupport::MakeSignal(source, 3.0, 8000, 1);
    const auto out = dir / "out";
    {   // the source went away: one message, the maximum lowered once, nothing written
        SplitRig rig(source, out);
        rig.Add({1, 2});
        std::filesystem::rename(source, dir / "moved.wav");
        ASSERT_FALSE(rig.driver.ConvertSplitCommand(TargetWav));
        std::filesystem::rename(dir / "moved.wav", source);
        EXPECT_EQ(rig.ui.errors, std::vector<std::string>{"Error creating stream!"});
        EXPECT_EQ(rig.ui.totalMax, 200);
        EXPECT_FALSE(std::filesystem::exists(out / "Track1.wav"));
    }
    {   // Cancel in the first segment: no partial file, no later segment starts
        std::filesystem::remove_all(out);
        SplitRig rig(source, out);
        rig.Add({2});
        rig.ui.cancelAtBar = 1;
        ASSERT_FALSE(rig.driver.ConvertSplitCommand(TargetWav));
        EXPECT_FALSE(std::filesystem::exists(out / "Track1.wav"));
        EXPECT_FALSE(std::filesystem::exists(out / "Track2.wav"));
        EXPECT_EQ(rig.ui.statuses.back(), "User Cancel Converting");
    }
}

TEST(SplitCommandLine, ConvertsTheSegmentsOfOneFile) {
    TempDir dir;
    const auto source = dir / "in put.flac";
    testsupport::MakeSignal(source, 3.0, 44100, 2);
    const auto all = testsupport::DecodeS16(source);
    const auto settings = dir / "kelv.ini"; // no normaliser: the segments keep the samples
    testsupport::WriteFile(settings, "[dsp]\nnormalize=0\n");
    const std::string cli = (testsupport::BuildDir() / "kelvora-cli").string();
    const auto out = dir / "out";
    auto split = [&](const std::string& points) {
        return testsupport::Run({cli, "convert", "--to", "wav", "--settings", settings.string(), "--out", out.string(),
                                 "--split", points, source.string()});
    };

    const auto r = split("2,1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, (out / "Track1.wav").string() + "\n" + (out / "Track2.wav").string() + "\n" +
                         (out / "Track3.wav").string() + "\n");
    EXPECT_EQ(testsupport::DecodeS16(out / "Track1.wav"), Slice(all, 0, 44100, 2));
    EXPECT_EQ(testsupport::DecodeS16(out / "Track2.wav"), Slice(all, 44100, 88200, 2));
    EXPECT_EQ(testsupport::DecodeS16(out / "Track3.wav"), Slice(all, 88200, 3 * 44100, 2));

    std::filesystem::remove_all(out);
    const auto refused = split("1,1");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("time-stamp have added"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(out / "Track1.wav"));
    EXPECT_EQ(split("3").exitCode, 1); // not below the length
    for (const char* bad : {"", "1,,2", "-1", "0", "1.5", "x"}) EXPECT_EQ(split(bad).exitCode, 2) << bad;
}
