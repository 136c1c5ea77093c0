#include "session/convertersession.h"

#include "conversion/scanhandover.h"

#include "support/recordingui.h"
#include "support/sessionseam.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

struct NoHandOver : ScanHandOver {
    void ScanStatus(const std::string&) override {}
    void ScanFinished() override {}
};

// A session over three WAV sources with every effect off and the output
// folder out/. The runs are jobs; this thread waits for them as the console
// does, running the test's idle step between the events it applies: the
// sources are long enough that a run is still going at its second step.
struct Rig {
    explicit Rig(double seconds = 60.0) {
        testsupport::MakeSignal(dir / "a.wav", seconds, 44100, 2);
        fs::copy_file(dir / "a.wav", dir / "b.wav");
        fs::copy_file(dir / "a.wav", dir / "c.wav");
        Settings& s = SessionTestSeam::SettingsRecord(session);
        s.efolder = (dir / "out").string();
        s.cnorm = false;
        s.ecuename = "Image.wav";
        s.cueformatcom = 0;
        s.ccuegrap = false;
        s.ccueape2 = false;
        s.ccuemfile = false;
        SessionTestSeam::Rows(session).AddFiles({(dir / "a.wav").string(), (dir / "b.wav").string(), (dir / "c.wav").string()});
        session.SetLogFolder(dir / "logs");
    }
    fs::path Out(const std::string& name) const { return dir / "out" / name; }

    TempDir dir;
    testsupport::RecordingUi host;
    ConverterSession session{host, DefaultSettings((dir / "music").string())};
};

} // namespace

// Every kind of run holds the guard: a second conversion command from the
// message pump is refused, so is a change of the settings the run reads,
// Delete and Clear leave the rows the run reads,
// the main window stays disabled, and the close box means Cancel.
TEST(ConverterSession, EveryRunHoldsTheGuard) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> setUp;
        std::function<void(Rig&)> run;
        std::vector<const char*> outputs; // left by the run when not cancelled
    };
    const Case cases[] = {
        {"batch", [](Rig&) {}, [](Rig& r) { EXPECT_TRUE(r.session.Convert(TargetWav)); }, {"a.wav", "b.wav", "c.wav"}},
        {"join", [](Rig&) {}, [](Rig& r) { EXPECT_TRUE(r.session.ConvertToCue()); }, {"Image.wav", "Image.cue"}},
        {"one sheet per file", [](Rig& r) { SessionTestSeam::SettingsRecord(r.session).ccuemfile = true; },
         [](Rig& r) { EXPECT_TRUE(r.session.ConvertToCue()); }, {"a.wav", "b.wav", "c.wav"}},
        {"split",
         [](Rig& r) {
             r.session.SetRowSelected(0, true);
             ASSERT_EQ(r.session.SplitAudio(), 0);
             r.session.SetSplitTime(0, 0, 55);
             ASSERT_EQ(r.session.AddSplitPoint(), "");
         },
         [](Rig& r) { EXPECT_TRUE(r.session.Convert(TargetWav)); }, {"Track1.wav", "Track2.wav"}},
        {"cut",
         [](Rig& r) {
             r.session.SetRowSelected(0, true);
             static NoHandOver handOver;
             ASSERT_EQ(r.session.CutAudio(handOver), "");
             SessionTestSeam::Cut(r.session).SetSelection(10, 600);
         },
         [](Rig& r) { EXPECT_TRUE(r.session.Convert(TargetWav)); }, {"a.wav"}},
    };
    for (const Case& c : cases) {
        for (const bool closeBox : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (closeBox ? ", close box" : ""));
            Rig r;
            c.setUp(r);
            int pumps = 0;
            bool refusedAll = true, disabled = true, acted = false;
            c.run(r);
            EXPECT_TRUE(r.session.Running()) << "a run returns at once";
            // Once, while the run shows its progress dialog.
            r.session.WaitForJob([&] {
                ++pumps;
                if (acted || !r.session.Progress().Visible() || !r.session.Running()) return;
                acted = true;
                disabled = !r.host.mainEnabled;
                Settings changed = r.session.CurrentSettings();
                changed.spinparallel = 1;
                refusedAll = !r.session.Convert(TargetWav) && !r.session.ConvertToCue() &&
                             !r.session.Split(TargetWav, {1}) && !r.session.ApplySettings(changed) &&
                             r.session.CurrentSettings().spinparallel != 1;
                r.session.SelectAll();
                r.session.DeleteRows();
                r.session.ClearList();
                refusedAll = refusedAll && r.session.List().Count() == 3;
                if (closeBox) r.session.ProgressClose();
            });
            EXPECT_TRUE(acted) << "the run was over before its dialog showed";
            EXPECT_TRUE(refusedAll);
            EXPECT_TRUE(disabled);
            EXPECT_FALSE(r.session.Running());
            EXPECT_EQ(r.session.List().Count(), 3u);
            for (const char* output : c.outputs) {
                // A cancelled run leaves nothing unfinished behind (a split
                // keeps the segments it finished before the Cancel); the
                // outputs of the others are complete.
                if (closeBox && std::string(output) == "Track1.wav") continue;
                EXPECT_EQ(fs::exists(r.Out(output)), !closeBox) << output;
            }
            if (closeBox) {
                EXPECT_FALSE(r.session.Progress().Visible());
                EXPECT_TRUE(r.host.mainEnabled);
                EXPECT_EQ(r.session.List().CheckedCount(), 0);
            }
        }
    }
}

// "Convert to CUE" with one sheet per file is complete only when its whole
// batch is.
TEST(ConverterSession, OneSheetPerFileReportsAFailedEntry) {
    Rig r(1.0);
    SessionTestSeam::SettingsRecord(r.session).ccuemfile = true;
    testsupport::WriteFile(r.dir / "b.wav", std::string(4096, '\x5a')); // no longer audio
    ASSERT_TRUE(r.session.ConvertToCue());
    r.session.WaitForJob();
    const CueCommandResult& result = r.session.LastJob().Cue;
    EXPECT_FALSE(result.Complete);
    EXPECT_FALSE(result.Sheet.empty());
    EXPECT_FALSE(r.host.errors.empty());
    EXPECT_TRUE(fs::exists(r.Out("a.wav")));
    EXPECT_FALSE(fs::exists(r.Out("b.wav")));

    Rig ok(1.0);
    SessionTestSeam::SettingsRecord(ok.session).ccuemfile = true;
    ASSERT_TRUE(ok.session.ConvertToCue());
    ok.session.WaitForJob();
    EXPECT_TRUE(ok.session.LastJob().Cue.Complete) << testing::PrintToString(ok.host.errors);
}

// A join none of whose entries can be read ends its dialog as a finished run
// does (the gauge gave every share back, so its next tick sees it full): the
// clock stops, OK closes it, and the rows keep their check marks.
TEST(ConverterSession, AFailedJoinEndsTheProgressDialog) {
    Rig r(1.0);
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) testsupport::WriteFile(r.dir / name, std::string(4096, '\x5a'));
    ASSERT_TRUE(r.session.ConvertToCue());
    r.session.WaitForJob();
    EXPECT_FALSE(r.session.LastJob().Cue.Complete);
    EXPECT_FALSE(r.host.errors.empty());
    const ProgressModel& progress = r.session.Progress();
    EXPECT_TRUE(progress.Visible());
    r.session.ProgressTick();
    EXPECT_FALSE(progress.TimerRunning());
    EXPECT_TRUE(progress.OkEnabled());
    EXPECT_FALSE(progress.CancelEnabled());
    r.session.ProgressOk();
    EXPECT_FALSE(progress.Visible());
    EXPECT_TRUE(r.host.mainEnabled);
    EXPECT_EQ(r.session.List().CheckedCount(), 3);
    EXPECT_FALSE(fs::exists(r.Out("Image.wav")));
}

// A CUE image goes to the trash only once every track of its sheet passed:
// with one track left unchecked it stays, with all of them it goes.
TEST(ConverterSession, ACueImageGoesToTheTrashOnlyWithAllItsTracks) {
    TempDir dir;
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const std::string restore = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    testsupport::MakeSignal(dir / "image.wav", 6.0, 44100, 2);
    testsupport::WriteFile(dir / "album.cue", "FILE \"image.wav\" WAVE\n"
                                              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                              "  TRACK 02 AUDIO\n    INDEX 01 00:02:00\n"
                                              "  TRACK 03 AUDIO\n    INDEX 01 00:04:00\n");
    testsupport::RecordingUi host;
    ConverterSession session{host, DefaultSettings((dir / "music").string())};
    SessionTestSeam::SettingsRecord(session).efolder = (dir / "out").string();
    SessionTestSeam::SettingsRecord(session).ctrashsources = true;
    session.SetLogFolder(dir / "logs");
    session.AddCommandLine({(dir / "album.cue").string()});
    session.FinishAdds();
    ASSERT_EQ(session.List().Count(), 3u);

    session.SetRowChecked(1, false);
    ASSERT_TRUE(session.Convert(TargetWav));
    session.WaitForJob();
    EXPECT_TRUE(session.LastJob().Batch.AllFinished());
    EXPECT_EQ(session.LastJob().Batch.Entries.size(), 2u);
    EXPECT_TRUE(fs::exists(dir / "image.wav")) << "track 2 was not converted";

    session.SetRowChecked(1, true);
    ASSERT_TRUE(session.Convert(TargetWav));
    session.WaitForJob();
    EXPECT_TRUE(session.LastJob().Batch.AllFinished()) << testing::PrintToString(host.errors);
    EXPECT_FALSE(fs::exists(dir / "image.wav"));
    EXPECT_TRUE(fs::exists(dir / "data/Trash/files/image.wav"));
    EXPECT_TRUE(fs::exists(dir / "data/Trash/info/image.wav.trashinfo"));
    EXPECT_TRUE(fs::exists(dir / "album.cue")) << "the sheet itself stays";
    if (oldData)
        setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// Settings applied to the session come within the rules between keys: the
// sheet goes into the image only where its format carries an APE tag.
TEST(ConverterSession, AppliedSettingsFollowTheRules) {
    testsupport::RecordingUi host;
    ConverterSession session(host);
    for (const auto& [target, inside] : {std::pair{TargetOgg, false}, {TargetWav, false}, {TargetFlac, true}}) {
        SCOPED_TRACE(target);
        Settings settings = session.CurrentSettings();
        settings.SetCueImageTarget(target);
        settings.ccueape2 = true;
        settings.efolder = "/elsewhere/";
        ASSERT_TRUE(session.ApplySettings(settings));
        EXPECT_EQ(session.CurrentSettings().CueImageTarget(), target);
        EXPECT_EQ(session.CurrentSettings().ccueape2, inside);
        EXPECT_EQ(session.CurrentSettings().efolder, "/elsewhere/");
    }
}
