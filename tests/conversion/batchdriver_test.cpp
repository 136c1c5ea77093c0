#include "conversion/batchdriver.h"

#include "conversion/job.h"
#include "conversion/joindriver.h"
#include "conversion/progressmodel.h"
#include "conversion/outputfolder.h"
#include "conversion/targetprofile.h"

#include "support/flaclayout.h"
#include "support/latch.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <functional>
#include <memory>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// The stem of the output an encoder's path is for: outputs are written
// under their own name in a private ".kelvora-XXXXXX" folder until they are
// complete.
std::string FinalStem(const fs::path& output) { return output.stem().string(); }

// The main window as the batch sees it: records what it is told to show.
using RecordingHost = testsupport::RecordingUi;

using testsupport::Latch;

// Three one-second WAV sources a, b, c in a fresh folder, the output folder
// out/, and the batch driver on the real pipeline with every effect off.
class Batch {
public:
    Batch() {
        settings = DefaultSettings((dir / "music").string());
        settings.efolder = (dir / "out").string();
        settings.cnorm = false;
        AddSources({"a", "b", "c"});
    }
    void AddSources(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            fs::copy_file(Source(), Src(name));
            EXPECT_EQ(list.AddAudioFile(Src(name)), AddOutcome::Added);
        }
    }

    static fs::path Source() {
        static TempDir shared;
        static const fs::path made = [] {
            testsupport::MakeSignal(shared / "tone.wav", 1.0, 44100, 2);
            return shared / "tone.wav";
        }();
        return made;
    }
    std::string Src(const std::string& stem) const { return (dir / (stem + ".wav")).string(); }
    fs::path Out(const std::string& name) const { return dir / "out" / name; }
    void Uncheck(size_t row) {
        list.SetChecked(row, false);
        list.ListClicked();
    }
    size_t Frames(const fs::path& file) const { return testsupport::DecodeS16(file).size() / 2; }

    TempDir dir;
    Settings settings;
    RecordingHost host;
    ConversionState state;
    FileList list;
    ProgressModel progress{host, list, state, settings};
    // Changes the profile the settings give an output, by the output's path.
    std::function<void(const fs::path& output, TargetProfile& profile)> alter;
    // Runs on the thread converting `output` before its block number `block` (from 1).
    std::function<void(const fs::path& output, int block)> onBlock;
    std::vector<std::string> tagged; // under tagLock
    std::mutex tagLock;
    // The drivers write into the job: straight through to the dialog when
    // called here, as events while the job runs.
    Job job{progress};
    Pipeline pipeline{state, job.Ui(), Hooks()};
    BatchDriver driver{list, settings, state, pipeline, job.Ui()};

    // The batch as a job, this thread applying what it reports and running
    // `idle` (as a window's event loop would run its timers) until it ends.
    BatchResult RunAsJob(int target, const std::function<void()>& idle) {
        BatchResult result;
        progress.BeginRun();
        job.Start([&] { result = driver.ConvertCommand(target); }, [this] { progress.EndRun(); });
        job.Wait([&] {
            ++idles;
            idle();
        });
        return result;
    }
    int idles = 0;

private:
    // The output the calling thread is preparing.
    static fs::path& Converting() {
        thread_local fs::path output;
        return output;
    }
    PipelineHooks Hooks() {
        PipelineHooks hooks;
        hooks.ResolveTarget = [this](int format, const fs::path& output, TargetProfile& profile) {
            Converting() = output;
            if (!ResolveTarget(settings, format, output, profile)) return false;
            if (alter) alter(output, profile);
            return true;
        };
        hooks.AttachEffects = [this](Channel& channel, const EffectFormat&) {
            channel.SetDSP([this, output = Converting(), block = 0](void*, uint32_t) mutable {
                if (onBlock) onBlock(output, ++block);
            });
        };
        hooks.TransferTags = [this](int, const TAudioItem&, const fs::path& output) {
            std::lock_guard guard(tagLock);
            tagged.push_back(output.filename().string());
        };
        return hooks;
    }
};

} // namespace

TEST(BatchDriver, OneCheckedEntryOfManyCompletesAfterIt) {
    Batch b;
    b.settings.copen = true;
    b.Uncheck(0);
    b.Uncheck(2);
    const BatchResult result = b.driver.ConvertCommand(TargetWav);
    EXPECT_TRUE(result.AllFinished());
    ASSERT_EQ(result.Entries.size(), 1u);
    EXPECT_EQ(result.Entries[0].Output, b.Out("b.wav").string());
    EXPECT_EQ(testsupport::DecodeS16(b.Out("b.wav")), testsupport::DecodeS16(b.Src("b")));
    EXPECT_FALSE(fs::exists(b.Out("a.wav")));
    EXPECT_FALSE(fs::exists(b.Out("c.wav")));
    EXPECT_EQ(b.progress.TotalMax(), 100);
    EXPECT_EQ(b.progress.TotalBar(), 100);
    EXPECT_EQ(b.progress.Caption(), "Convert Audio Files to WAV Files");
    EXPECT_EQ(b.progress.FileText(), "Convert File:b.wav");
    EXPECT_TRUE(b.host.Showed("Converting"));
    EXPECT_EQ(b.tagged, std::vector<std::string>{"b.wav"});

    // Running until the dialog's timer sees the gauge full.
    EXPECT_TRUE(b.progress.Visible());
    EXPECT_FALSE(b.host.mainEnabled);
    EXPECT_FALSE(b.progress.OkEnabled());
    EXPECT_FALSE(b.host.Showed("Convert Completed"));
    b.progress.OkClick(); // disabled: nothing
    EXPECT_TRUE(b.progress.Visible());
    b.progress.Tick();
    EXPECT_EQ(b.progress.TimeText(), "Used time:00:01");
    EXPECT_EQ(b.host.statuses.back(), "Convert Completed");
    EXPECT_TRUE(b.progress.OkEnabled());
    EXPECT_FALSE(b.progress.CancelEnabled());
    EXPECT_FALSE(b.progress.TimerRunning());

    b.progress.OkClick();
    EXPECT_EQ(b.host.opened, std::vector<std::string>{b.settings.efolder});
    EXPECT_FALSE(b.progress.Visible());
    EXPECT_TRUE(b.host.mainEnabled);
    EXPECT_EQ(b.list.CheckedCount(), 1);
}

// Whatever makes an entry produce nothing, its share leaves the total gauge
// and the other entries still bring the dialog to "Convert Completed".
TEST(BatchDriver, AFailingEntryLowersTheMaximum) {
    struct Case {
        const char* name;
        int target;
        const char* message; // its first line
        const char* reason;  // on the line after it
        std::function<void(Batch&)> breakB;
    };
    auto program = [](Batch& b, std::string name) {
        b.alter = [&b, name](const fs::path& output, TargetProfile& profile) {
            if (FinalStem(output) == "b") profile.Command.program = name;
        };
    };
    const Case cases[] = {
        {"the source no longer decodes", TargetWav, "Error creating stream!", "",
         [](Batch& b) { testsupport::WriteFile(b.Src("b"), std::string(5000, '\x7f')); }},
        {"the encoder program is missing", TargetMp3,
         "Couldn't useMP3 Encoder", "Cannot find the program \"kelvora-no-such-encoder\".",
         [&](Batch& b) { program(b, "kelvora-no-such-encoder"); }},
        {"the encoder program stops at once", TargetMp3, "Encoder Write Data Error", "false exited with status 1",
         [&](Batch& b) { program(b, "false"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batch b;
        c.breakB(b);
        const std::string ext = c.target == TargetWav ? ".wav" : ".mp3";
        const BatchResult result = b.driver.ConvertCommand(c.target);
        ASSERT_EQ(b.host.errors.size(), 1u);
        const std::string& error = b.host.errors[0];
        EXPECT_EQ(error.substr(0, error.find('\n')), c.message);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ASSERT_EQ(result.Entries.size(), 3u);
        EXPECT_EQ(result.Entries[1].Outcome, EntryOutcome::Abandoned);
        EXPECT_FALSE(result.AllFinished());
        EXPECT_TRUE(fs::exists(b.Out("a" + ext)));
        EXPECT_FALSE(fs::exists(b.Out("b" + ext)));
        EXPECT_TRUE(fs::exists(b.Out("c" + ext)));
        EXPECT_EQ(b.progress.TotalMax(), 200);
        b.progress.Tick();
        EXPECT_TRUE(b.host.Showed("Convert Completed"));
    }
}

TEST(BatchDriver, CancelDuringTheSecondOfThree) {
    struct Case {
        const char* name;
        std::function<void(ProgressModel&)> press;
    };
    const Case cases[] = {
        {"Cancel button", [](ProgressModel& p) { p.CancelClick(); }},
        {"close box while running", [](ProgressModel& p) { p.CloseBoxClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batch b;
        b.settings.spinparallel = 1;
        // b's third block waits until the button has been pressed.
        Latch held, pressed;
        b.onBlock = [&](const fs::path& output, int block) {
            if (FinalStem(output) != "b" || block != 3) return;
            held.Open();
            pressed.Wait();
        };
        const BatchResult result = b.RunAsJob(TargetWav, [&] {
            if (held.IsOpen() && !pressed.IsOpen()) {
                EXPECT_EQ(b.progress.FileText(), "Convert File:b.wav");
                c.press(b.progress);
                pressed.Open();
            }
            b.progress.Tick();
        });
        ASSERT_EQ(result.Entries.size(), 2u);
        EXPECT_EQ(result.Entries[1].Outcome, EntryOutcome::Cancelled);
        EXPECT_FALSE(result.AllFinished());
        EXPECT_EQ(b.Frames(b.Out("a.wav")), 44100u);
        // The cancelled entry leaves nothing that could pass for a finished file.
        EXPECT_FALSE(fs::exists(b.Out("b.wav")));
        EXPECT_FALSE(fs::exists(b.Out("c.wav")));
        EXPECT_EQ(b.tagged, (std::vector<std::string>{"a.wav"}));
        EXPECT_EQ(b.list.RecountChecked(), 0);
        EXPECT_EQ(b.list.CheckedCount(), 0);
        EXPECT_TRUE(b.state.CancelRequested);
        EXPECT_TRUE(b.host.Showed("User Cancel Converting"));
        EXPECT_FALSE(b.host.Showed("Convert Completed"));
        EXPECT_FALSE(b.progress.Visible());
        EXPECT_TRUE(b.host.mainEnabled);
    }
}

// Cancel, or the window closed, while an encoder program works on an entry,
// for every target: the status says so and nothing else is shown, and
// nothing is left in the output folder. Also when the program had stopped
// reading and the Cancel came while its full pipe was waited on (the wait
// is given up and the program stopped: that is no encoder failure).
TEST(BatchDriver, CancelDuringEveryTargetShowsNothingButTheCancel) {
    static TempDir shared;
    static const fs::path song = [] {
        testsupport::MakeSignal(shared / "song.wav", 20.0, 44100, 2);
        return shared / "song.wav";
    }();
    struct Case {
        int target;
        bool deaf;  // the program never reads: Cancel comes during the wait on it
    };
    const Case cases[] = {{TargetWav, false}, {TargetMp3, false}, {TargetWma, false}, {TargetOgg, false},
                          {TargetApe, false}, {TargetFlac, false}, {TargetWavPack, false}, {TargetMpc, false},
                          {TargetAac, false}, {TargetMp3, true}, {TargetOgg, true}, {TargetAac, true}};
    int n = 0;
    for (const Case& c : cases) {
        const bool closeBox = ++n % 2 == 0;
        SCOPED_TRACE(BatchCaption(c.target) + (c.deaf ? ", deaf program" : "") + (closeBox ? ", close box" : ""));
        Batch b;
        b.settings.spinparallel = 1;
        for (size_t row = 0; row < 3; ++row) b.list.SetChecked(row, false);
        fs::copy_file(song, b.dir / "song.wav");
        ASSERT_EQ(b.list.AddAudioFile((b.dir / "song.wav").string()), AddOutcome::Added);
        if (c.deaf) b.alter = [](const fs::path&, TargetProfile& profile) { profile.Command = {"sleep", {"600"}}; };
        if (c.target == TargetWma)
            b.alter = [](const fs::path&, TargetProfile& profile) {
                // the rate list the window would have offered
                profile.OutRate = 44100;
                profile.OutChans = 2;
                profile.WmaFlags = wmaflags::Standard;
                profile.WmaBitrate = 128000;
            };
        // The song's twentieth block waits until the button has been pressed;
        // a deaf program's pipe is full long before: it is pressed a moment
        // after its tenth block.
        Latch reached, pressed;
        std::chrono::steady_clock::time_point reachedAt;
        b.onBlock = [&](const fs::path&, int block) {
            if (block != (c.deaf ? 10 : 20)) return;
            reachedAt = std::chrono::steady_clock::now();
            reached.Open();
            if (!c.deaf) pressed.Wait();
        };
        const BatchResult result = b.RunAsJob(c.target, [&] {
            if (!reached.IsOpen() || pressed.IsOpen()) return;
            if (c.deaf && std::chrono::steady_clock::now() - reachedAt < std::chrono::milliseconds(300)) return;
            if (closeBox) b.progress.CloseBoxClick();
            else b.progress.CancelClick();
            pressed.Open();
        });
        ASSERT_EQ(result.Entries.size(), 1u);
        EXPECT_EQ(result.Entries[0].Outcome, EntryOutcome::Cancelled);
        EXPECT_TRUE(b.host.errors.empty()) << testing::PrintToString(b.host.errors);
        EXPECT_TRUE(b.host.informations.empty()) << testing::PrintToString(b.host.informations);
        EXPECT_TRUE(b.host.Showed("User Cancel Converting"));
        EXPECT_TRUE(fs::is_empty(b.dir / "out"));
    }
}

TEST(BatchDriver, AMissingFileStopsTheBatchThere) {
    Batch b;
    fs::remove(b.Src("b"));
    const BatchResult result = b.driver.ConvertCommand(TargetWav);
    EXPECT_EQ(result.Ended, BatchResult::End::MissingFile);
    EXPECT_EQ(b.host.errors, std::vector<std::string>{"Not Find " + b.Src("b")});
    EXPECT_EQ(b.Frames(b.Out("a.wav")), 44100u);
    EXPECT_FALSE(fs::exists(b.Out("c.wav")));
    // The dialog ends with the progress reached, as a finished run's does:
    // the clock stops, OK closes it, and closing it is no Cancel.
    EXPECT_TRUE(b.progress.Visible());
    EXPECT_FALSE(b.progress.TimerRunning());
    EXPECT_TRUE(b.progress.OkEnabled());
    EXPECT_FALSE(b.progress.CancelEnabled());
    b.progress.Tick();
    EXPECT_FALSE(b.host.Showed("Convert Completed"));
    EXPECT_EQ(b.progress.TotalBar(), 100);
    b.progress.CloseBoxClick();
    EXPECT_FALSE(b.progress.Visible());
    EXPECT_EQ(b.list.CheckedCount(), 3);
}

TEST(BatchDriver, PreChecksStartNothing) {
    struct Case {
        const char* name;
        std::function<void(Batch&)> arrange;
        bool information;
        std::function<std::string(Batch&)> message;
    };
    const Case cases[] = {
        {"empty list", [](Batch& b) { b.list.ClearFileList(); }, true,
         [](Batch&) { return std::string("Please add audio file to list!"); }},
        {"nothing checked", [](Batch& b) { b.list.SelectNone(); }, true,
         [](Batch&) { return std::string("Please select audio files to convert!"); }},
        {"output folder cannot be made",
         [](Batch& b) {
             testsupport::WriteFile(b.dir / "plain", "a file");
             b.settings.efolder = (b.dir / "plain" / "out").string();
         },
         false, [](Batch& b) { return "Cannot create " + b.settings.efolder; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batch b;
        c.arrange(b);
        const BatchResult result = b.driver.ConvertCommand(TargetWav);
        EXPECT_TRUE(result.Entries.empty());
        EXPECT_FALSE(result.AllFinished());
        EXPECT_EQ(c.information ? b.host.informations : b.host.errors, std::vector<std::string>{c.message(b)});
        EXPECT_FALSE(b.progress.Visible());
        EXPECT_FALSE(b.host.Showed("Converting"));
        EXPECT_FALSE(fs::exists(b.Out("a.wav")));
    }
}

namespace {

class FakeModes : public EditModes {
public:
    bool CutModeOn() const override { return cut; }
    const TAudioItem* CutEntry() const override { return nullptr; }
    bool HasSelection() const override { return selection; }
    void LeaveCutMode() override {}
    bool SplitModeOn() const override { return split != nullptr; }
    const TAudioItem* SplitEntry() const override { return split; }
    void LeaveSplitMode() override {}
    void ConvertSelection(int target) override { calls.push_back("selection " + std::to_string(target)); }
    void ConvertSplit(int target) override { calls.push_back("split " + std::to_string(target)); }
    bool cut = false, selection = false;
    const TAudioItem* split = nullptr;
    std::vector<std::string> calls;
};

} // namespace

TEST(BatchDriver, ConvertRunsTheDefaultFormatOrAnotherDriver) {
    struct Case {
        const char* name;
        int defaultFormat;
        bool cut, selection, split;
        std::vector<std::string> calls; // of the modes and the CUE command
        const char* output;             // of the batch, or nullptr
    };
    const Case cases[] = {
        {"default FLAC", 5, false, false, false, {}, "a.flac"},
        {"default Cue", 9, false, false, false, {"cue"}, nullptr},
        {"default ALAC, after Cue", 11, false, false, false, {}, "a.m4a"},
        {"no such choice", 12, false, false, false, {}, nullptr},
        {"cut mode with a selection", 0, true, true, false, {"selection 1"}, nullptr},
        {"cut mode without a selection", 0, true, false, false, {}, "a.wav"},
        {"split mode", 1, false, false, true, {"split 2"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batch b;
        FakeModes modes;
        BatchDriver driver(b.list, b.settings, b.state, b.pipeline, b.progress, &modes);
        driver.SetConvertToCue([&] { modes.calls.push_back("cue"); });
        b.settings.cdefaultformatcom = c.defaultFormat;
        modes.cut = c.cut;
        modes.selection = c.selection;
        if (c.split) modes.split = b.list.Row(0).Item.get();
        const BatchResult result = driver.Convert1Click();
        EXPECT_EQ(modes.calls, c.calls);
        EXPECT_EQ(result.Entries.size(), c.output ? 3u : 0u);
        if (c.output) {
            EXPECT_TRUE(fs::exists(b.Out(c.output)));
        }
    }
}

// The default-format choice "Cue" runs the real Convert to CUE: the checked
// entries joined into one image with its sheet.
TEST(BatchDriver, ConvertWithTheDefaultOnCueJoinsTheCheckedEntries) {
    Batch b;
    b.Uncheck(1);
    b.settings.cdefaultformatcom = 9;
    b.settings.cueformatcom = 0; // WAV image
    b.settings.ecuename = "Image.wav";
    b.settings.ccuegrap = false;
    b.settings.ccuemfile = false;
    b.settings.ccueape2 = false;
    JoinDriver join(b.pipeline);
    CueCommandResult joined;
    b.driver.SetConvertToCue([&] {
        CueCommand command;
        command.settings = &b.settings;
        command.Checked = CheckedEntries(b.list);
        command.Tags = [](const SheetEntry&) { return EntryTags{}; };
        command.RunBatch = [&](int target) { return b.driver.ConvertCommand(target).AllFinished(); };
        joined = ConverttoCUE(command, join, b.progress);
    });
    const BatchResult result = b.driver.Convert1Click();
    EXPECT_EQ(result.Ended, BatchResult::End::HandedOver);
    EXPECT_TRUE(joined.Complete) << testing::PrintToString(b.host.errors);
    EXPECT_EQ(joined.Image, b.Out("Image.wav").string());
    EXPECT_EQ(b.Frames(b.Out("Image.wav")), 2u * 44100);
    EXPECT_TRUE(fs::exists(b.Out("Image.cue")));
}

TEST(BatchDriver, NamesByTrackNumberAndByCueTrackTitle) {
    Batch b;
    b.settings.namecom = 1;
    b.settings.coverwrite = false;
    fs::create_directories(b.dir / "out");
    testsupport::WriteFile(b.Out("Track2.wav"), "keep me");
    FileRow track;
    track.Caption = "A/B: Live?";
    track.Item = std::make_unique<TAudioItem>(*b.list.Row(0).Item);
    track.Item->EntryKind = EntryCueTrack;
    track.Item->TrackStartFrames = 0;
    track.Item->TrackLengthFrames = 30; // 0.4 s
    b.list.AddRow(std::move(track));

    std::vector<std::string> outputs;
    for (const BatchEntryResult& e : b.driver.ConvertCommand(TargetWav).Entries)
        outputs.push_back(fs::path(e.Output).filename().string());
    EXPECT_EQ(outputs, (std::vector<std::string>{"Track1.wav", "Track3.wav", "Track4.wav", "Track5.wav"}));
    EXPECT_EQ(testsupport::ReadFile(b.Out("Track2.wav")), "keep me");

    // Rule 0 names a CUE track by its sanitised title.
    b.settings.namecom = 0;
    b.list.SelectNone();
    b.list.SetChecked(3, true);
    b.list.ListClicked();
    b.progress.CloseBoxClick();
    const BatchResult result = b.driver.ConvertCommand(TargetWav);
    ASSERT_EQ(result.Entries.size(), 1u);
    EXPECT_EQ(result.Entries[0].Output, b.Out("A_B_ Live_.wav").string());
    EXPECT_EQ(b.Frames(b.Out("A_B_ Live_.wav")), 44100u * 30 / 75);
}

TEST(ProgressDialog, ClockTextAndEffectMarks) {
    struct Clock {
        int seconds;
        const char* text;
    };
    for (const Clock& c : {Clock{0, "Used time:00:00"}, Clock{59, "Used time:00:59"}, Clock{61, "Used time:01:01"},
                           Clock{3599, "Used time:59:59"}, Clock{3600, "Used time:01:00:00"},
                           Clock{3900, "Used time:01:05:00"}, Clock{-5, "Used time:00:00"}})
        EXPECT_EQ(ProgressModel::UsedTimeText(c.seconds), c.text);

    RecordingHost host;
    ConversionState state;
    FileList list;
    Settings settings = DefaultSettings("/music");
    ProgressModel progress(host, list, state, settings);
    struct Marks {
        bool lowpass, bandpass, eq, norm;
        int gain;
        std::array<bool, ProgressModel::EffectCount> marks;
    };
    const Marks cases[] = {
        {false, false, false, false, 0, {false, false, false, false, false, false}},
        {true, true, true, true, 0, {true, false, true, true, false, true}},
        // The gain is applied whenever its slider is off 0, and shown so.
        {false, false, false, false, -3, {false, false, false, false, true, false}},
        {false, false, true, false, 5, {false, false, false, true, true, false}},
    };
    for (const Marks& m : cases) {
        settings.clowpass = m.lowpass;
        settings.cbandpass = m.bandpass;
        settings.ceq = m.eq;
        settings.cnorm = m.norm;
        settings.bargain = m.gain;
        progress.Show();
        EXPECT_EQ(progress.EffectMarks(), m.marks);
        progress.CloseBoxClick();
    }

    // A shown dialog counts its seconds until the total gauge is full.
    progress.SetTotalMax(200);
    progress.Show();
    progress.SetTotalBar(150);
    for (int i = 0; i < 65; ++i) progress.Tick();
    EXPECT_EQ(progress.TimeText(), "Used time:01:05");
    EXPECT_TRUE(progress.TimerRunning());
    progress.LowerTotalMax(100); // the gauge now stands at its lowered maximum
    progress.Tick();
    EXPECT_FALSE(progress.TimerRunning());
    EXPECT_EQ(host.statuses, std::vector<std::string>{"Convert Completed"});
    progress.Tick();
    EXPECT_EQ(progress.ElapsedSeconds(), 66);
    settings.copen = false;
    progress.OkClick();
    EXPECT_TRUE(host.opened.empty());
}

// The time left follows the pace so far, audio seconds converted per second
// of the run, once 5 % of the audio is done; "Open log" appears once a run
// with a failure is over.
TEST(ProgressDialog, TimeLeftAndTheLogOfAFailedRun) {
    RecordingHost host;
    ConversionState state;
    FileList list;
    Settings settings = DefaultSettings("/music");
    ProgressModel progress(host, list, state, settings);
    ASSERT_TRUE(progress.BeginRun());
    progress.SetTotalMax(300);
    progress.Show();
    struct Step {
        int ticks;          // seconds of the run so far
        double done, total; // audio seconds
        const char* left;
    };
    for (const Step& s : {Step{4, 20, 600, ""}, Step{9, 29.9, 600, ""}, Step{10, 30, 600, "Time left:03:10"},
                          Step{60, 300, 600, "Time left:01:00"}, Step{100, 300, 400, "Time left:00:33"},
                          Step{3600, 300, 600, "Time left:01:00:00"}}) {
        while (progress.ElapsedSeconds() < s.ticks - 1) progress.Tick();
        progress.SetAudioProgress(s.done, s.total);
        progress.Tick();
        EXPECT_EQ(progress.LeftText(), s.left) << s.ticks << " " << s.done;
    }
    EXPECT_EQ(progress.SecondsLeft(0), -1);
    progress.RunLogged("/work/kvd/logs/run.log", true);
    EXPECT_FALSE(progress.LogOffered()) << "not while the run goes on";
    progress.SetTotalBar(300);
    progress.Tick();
    EXPECT_EQ(progress.LeftText(), "") << "a finished run has no time left";
    progress.EndRun();
    ASSERT_TRUE(progress.LogOffered());
    progress.OpenLogClick();
    EXPECT_EQ(host.opened, std::vector<std::string>{"/work/kvd/logs/run.log"});

    // A run without failures offers no log, nor does the next run before its end.
    ASSERT_TRUE(progress.BeginRun());
    EXPECT_FALSE(progress.LogOffered());
    progress.RunLogged("/work/kvd/logs/run2.log", false);
    progress.EndRun();
    EXPECT_FALSE(progress.LogOffered());
}

TEST(OutputFolder, SetAndGoTo) {
    Settings settings = DefaultSettings("/music");
    std::string panel;
    std::vector<std::string> captions;
    auto picker = [&](std::optional<std::string> choice) {
        return [&captions, choice](const std::string& caption) {
            captions.push_back(caption);
            return choice;
        };
    };
    EXPECT_FALSE(SetOutPutFolder(settings, picker(std::nullopt), [&](const std::string& t) { panel = t; }));
    EXPECT_EQ(settings.efolder, DefaultSettings("/music").efolder);
    EXPECT_TRUE(panel.empty());
    EXPECT_TRUE(SetOutPutFolder(settings, picker("/data/out put"), [&](const std::string& t) { panel = t; }));
    EXPECT_EQ(settings.efolder, "/data/out put");
    EXPECT_EQ(panel, "Output Folder:/data/out put");
    EXPECT_EQ(captions, (std::vector<std::string>{"Select output folder", "Select output folder"}));
    std::string opened;
    GotoOutPutFolder(settings, [&](const std::string& folder) { opened = folder; });
    EXPECT_EQ(opened, "/data/out put");
}

// Four workers over six entries: the first four are held at their second
// block until Cancel has been pressed.
TEST(ParallelBatch, CancelStopsEveryWorkerAndLeavesNothing) {
    Batch b;
    b.AddSources({"d", "e", "f"});
    b.settings.spinparallel = 4;
    std::atomic<int> held{0};
    Latch pressed;
    b.onBlock = [&](const fs::path&, int block) {
        if (block != 2) return;
        ++held;
        pressed.Wait();
    };
    std::string shown;
    const BatchResult result = b.RunAsJob(TargetWav, [&] {
        if (held == 4 && !pressed.IsOpen()) {
            shown = b.progress.FileText();
            b.progress.CancelClick();
            pressed.Open();
        }
    });
    EXPECT_EQ(shown, "Convert File:a.wav +3 more");
    ASSERT_EQ(result.Entries.size(), 4u);
    for (const BatchEntryResult& e : result.Entries) EXPECT_EQ(e.Outcome, EntryOutcome::Cancelled) << e.Source;
    EXPECT_TRUE(fs::is_empty(b.dir / "out"));
    EXPECT_TRUE(b.tagged.empty());
    EXPECT_EQ(b.list.CheckedCount(), 0);
    EXPECT_TRUE(b.host.Showed("User Cancel Converting"));
    EXPECT_EQ(b.progress.FileText(), "User Cancel Converting") << "not the last file under way";
    EXPECT_TRUE(b.host.errors.empty());
    EXPECT_FALSE(b.progress.Visible());
    EXPECT_TRUE(b.host.mainEnabled);
}

// Failures of two entries among six: each fails alone, its message shown
// in list order, and the rest complete the batch.
TEST(ParallelBatch, AFailingEntryFailsAlone) {
    Batch b;
    b.AddSources({"d", "e", "f"});
    b.settings.spinparallel = 4;
    b.alter = [](const fs::path& output, TargetProfile& profile) {
        if (FinalStem(output) == "b") profile.Command.program = "false";
    };
    testsupport::WriteFile(b.Src("e"), std::string(5000, '\x7f'));
    const BatchResult result = b.driver.ConvertCommand(TargetMp3);
    ASSERT_EQ(b.host.errors.size(), 2u);
    EXPECT_EQ(b.host.errors[0].substr(0, b.host.errors[0].find('\n')), "Encoder Write Data Error");
    EXPECT_NE(b.host.errors[0].find("false exited with status 1"), std::string::npos);
    EXPECT_EQ(b.host.errors[1], "Error creating stream!");
    ASSERT_EQ(result.Entries.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const std::string stem = std::string(1, static_cast<char>('a' + i));
        const bool fails = stem == "b" || stem == "e";
        EXPECT_EQ(result.Entries[i].Outcome, fails ? EntryOutcome::Abandoned : EntryOutcome::Finished) << stem;
        EXPECT_EQ(fs::exists(b.Out(stem + ".mp3")), !fails) << stem;
    }
    std::sort(b.tagged.begin(), b.tagged.end());
    EXPECT_EQ(b.tagged, (std::vector<std::string>{"a.mp3", "c.mp3", "d.mp3", "f.mp3"}));
    EXPECT_EQ(b.progress.TotalMax(), 400);
    EXPECT_EQ(b.progress.TotalBar(), 400);
    b.progress.Tick();
    EXPECT_EQ(b.host.statuses.back(), "Convert Completed");
    EXPECT_EQ(b.progress.FileText(), "Convert Completed") << "not the last file of the run";
}

// The fourth entry is missing: the three before it, still under way when it
// is found, finish whole, and only then is the batch ended with the message.
TEST(ParallelBatch, AMissingFileEndsTheBatchOnceTheEntriesUnderWayFinish) {
    Batch b;
    b.AddSources({"d", "e", "f"});
    b.settings.spinparallel = 4;
    fs::remove(b.Src("d"));
    Latch pumped;
    b.onBlock = [&](const fs::path& output, int block) {
        if (FinalStem(output) == "a" && block == 2) pumped.Wait();
    };
    size_t errorsAtFirstPump = 99;
    const BatchResult result = b.RunAsJob(TargetWav, [&] {
        if (pumped.IsOpen()) return;
        errorsAtFirstPump = b.host.errors.size();
        pumped.Open();
    });
    EXPECT_EQ(errorsAtFirstPump, 0u);
    EXPECT_EQ(result.Ended, BatchResult::End::MissingFile);
    EXPECT_EQ(b.host.errors, std::vector<std::string>{"Not Find " + b.Src("d")});
    ASSERT_EQ(result.Entries.size(), 3u);
    for (const char* stem : {"a", "b", "c"}) EXPECT_EQ(b.Frames(b.Out(std::string(stem) + ".wav")), 44100u) << stem;
    EXPECT_FALSE(fs::exists(b.Out("e.wav")));
    EXPECT_FALSE(fs::exists(b.Out("f.wav")));
    EXPECT_EQ(b.progress.TotalBar(), 300);
    // The run that stopped short has ended its dialog: OK closes it.
    b.progress.Tick();
    EXPECT_EQ(b.host.statuses.back(), "Converting");
    EXPECT_FALSE(b.progress.CancelEnabled());
    EXPECT_TRUE(b.progress.OkEnabled());
}

// Overwriting never replaces an output of the same run: an entry named like
// one still under way gets the next number, and both files are kept.
TEST(ParallelBatch, SameNamedEntriesKeepBothOutputs) {
    Batch b;
    b.settings.spinparallel = 4;
    b.settings.coverwrite = true;
    fs::create_directories(b.dir / "sub");
    testsupport::MakeSignal(b.dir / "sub" / "a.wav", 0.5, 44100, 2);
    ASSERT_EQ(b.list.AddAudioFile((b.dir / "sub" / "a.wav").string()), AddOutcome::Added);
    const BatchResult result = b.driver.ConvertCommand(TargetWav);
    ASSERT_EQ(result.Entries.size(), 4u);
    EXPECT_TRUE(result.AllFinished());
    EXPECT_EQ(result.Entries[3].Output, b.Out("a_1.wav").string());
    EXPECT_EQ(b.Frames(b.Out("a_1.wav")), 22050u);
    EXPECT_NE(b.Frames(b.Out("a.wav")), 22050u);
}

// A FLAC output is the size flac makes of the same audio at the same level:
// its seek table and padding are sized for the real length, also for an
// entry the mixer resamples and for a CUE track.
TEST(BatchDriver, FlacOutputsAreSizedForTheirLength) {
    Batch b;
    fs::create_directories(b.dir / "other");
    testsupport::MakeSignal(b.dir / "other" / "short.wav", 0.1, 44100, 2);
    testsupport::MakeSignal(b.dir / "other" / "resampled.wav", 1.5, 48000, 1);
    for (const char* name : {"short", "resampled"})
        ASSERT_EQ(b.list.AddAudioFile((b.dir / "other" / (std::string(name) + ".wav")).string()), AddOutcome::Added);
    FileRow track;
    track.Caption = "Track";
    track.Item = std::make_unique<TAudioItem>(*b.list.Row(0).Item);
    track.Item->EntryKind = EntryCueTrack;
    track.Item->TrackStartFrames = 15;
    track.Item->TrackLengthFrames = 40;
    b.list.AddRow(std::move(track));
    const BatchResult result = b.driver.ConvertCommand(TargetFlac);
    ASSERT_TRUE(result.AllFinished()) << testing::PrintToString(b.host.errors);
    const std::string level = "--compression-level-" + std::to_string(b.settings.flaclevelcom);
    for (const char* name : {"a", "short", "resampled", "Track"}) {
        SCOPED_TRACE(name);
        const fs::path out = b.Out(std::string(name) + ".flac");
        const fs::path ref = b.dir / (std::string(name) + "-ref.flac");
        const std::string wav = testsupport::RunOk({"flac", "-s", "-dc", out.string()}).out;
        testsupport::Run({"flac", "-s", "-f", level, "-o", ref.string(), "-"}, wav);
        const double ratio = static_cast<double>(fs::file_size(out)) / static_cast<double>(fs::file_size(ref));
        EXPECT_NEAR(ratio, 1.0, 0.01);
    }
}

// Joined images and everything but a selection, as FLAC: the seek table is
// the one flac makes of the same audio under a header with its length, the
// padding (all but for a join whose length could not be measured) too, and
// the output holds what it was given (checked by decoding it).
TEST(BatchDriver, FlacJoinsAndInvertedSelectionsAreSizedForTheirLength) {
    struct Case {
        const char* name;
        std::function<bool(Batch& b, const fs::path& out)> make;
        double seconds; // of the output
        bool measured;  // false: an entry could not be opened, so the length is not known up front
    };
    auto item = [](Batch& b, const std::string& name) {
        const fs::path file = b.dir / "other" / name;
        EXPECT_EQ(b.list.AddAudioFile(file.string()), AddOutcome::Added) << name;
        return *b.list.Row(b.list.Count() - 1).Item;
    };
    auto join = [&](std::vector<std::string> names, double gap) {
        return [=](Batch& b, const fs::path& out) {
            std::vector<SheetEntry> entries;
            for (const auto& name : names) entries.push_back({item(b, name), name});
            fs::remove(b.dir / "other" / "missing.wav"); // added, then gone
            JoinDriver driver(b.pipeline);
            return driver.Join(entries, out, TargetFlac, gap).Outcome == JoinOutcome::Finished;
        };
    };
    auto tracks = [&](Batch& b, const fs::path& out) {
        std::vector<SheetEntry> entries;
        const TAudioItem image = item(b, "long.wav");
        for (const auto& [start, length] : {std::pair{0, 5 * 75}, std::pair{5 * 75, -1}}) {
            TAudioItem track = image;
            track.EntryKind = EntryCueTrack;
            track.TrackStartFrames = start;
            track.TrackLengthFrames = length;
            entries.push_back({track, "track"});
        }
        JoinDriver driver(b.pipeline);
        return driver.Join(entries, out, TargetFlac, 0.5).Outcome == JoinOutcome::Finished;
    };
    auto allBut = [&](bool asTrack, double from, double to) {
        return [=](Batch& b, const fs::path& out) {
            TAudioItem entry = item(b, "long.wav");
            if (asTrack) {
                entry.EntryKind = EntryCueTrack;
                entry.TrackStartFrames = 75;       // 1 s in
                entry.TrackLengthFrames = 11 * 75; // 11 s
            }
            return b.pipeline.ConvertSelection(entry, out, false, TargetFlac, from, to) == EntryOutcome::Finished;
        };
    };
    const Case cases[] = {
        {"join of a short entry", join({"short.wav", "tone.wav"}, 0), 1.1, true},
        {"join resampled with a gap", join({"long.wav", "resampled.wav"}, 1.0), 14.5, true},
        {"join of the tracks of one image", tracks, 12.5, true},
        {"join with an entry that cannot be opened", join({"tone.wav", "missing.wav", "long.wav"}, 0), 13, false},
        {"everything but a selection", allBut(false, 2.0, 3.0), 11, true},
        {"a CUE track but a selection", allBut(true, 0.5, 0.7), 10.8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Batch b;
        fs::create_directories(b.dir / "other");
        testsupport::MakeSignal(b.dir / "other" / "short.wav", 0.1, 44100, 2);
        testsupport::MakeSignal(b.dir / "other" / "long.wav", 12, 44100, 2);
        testsupport::MakeSignal(b.dir / "other" / "resampled.wav", 1.5, 48000, 1);
        testsupport::MakeSignal(b.dir / "other" / "missing.wav", 1, 44100, 2);
        fs::copy_file(Batch::Source(), b.dir / "other" / "tone.wav");
        const fs::path out = b.Out("out.flac");
        fs::create_directories(out.parent_path());
        const bool finished = c.make(b, out);
        const std::vector<std::string> errors = c.measured ? std::vector<std::string>{}
                                                           : std::vector<std::string>{"Error creating stream!"};
        EXPECT_EQ(b.host.errors, errors);
        ASSERT_TRUE(finished) << testing::PrintToString(b.host.errors);
        const testsupport::FlacLayout layout = testsupport::ReadFlacLayout(out);
        EXPECT_NEAR(static_cast<double>(layout.totalSamples) / 44100, c.seconds, 0.01);
        const fs::path ref =
            testsupport::FlacReference(out, "--compression-level-" + std::to_string(b.settings.flaclevelcom));
        const testsupport::FlacLayout expected = testsupport::ReadFlacLayout(ref);
        EXPECT_EQ(layout.points, expected.points);
        if (c.measured) {
            EXPECT_EQ(layout.paddingBytes, expected.paddingBytes);
        } else {
            EXPECT_NEAR(layout.paddingBytes, expected.paddingBytes, 64);
        }
        EXPECT_NEAR(static_cast<double>(fs::file_size(out)) / static_cast<double>(fs::file_size(ref)), 1.0, 0.01);
    }
}

// The batch, with one worker or four, and the join decode on threads of
// their own: the thread that runs them only shows progress.
TEST(ParallelBatch, TheCallingThreadNeverDecodes) {
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        Batch b;
        b.settings.spinparallel = workers;
        std::mutex lock;
        std::set<std::thread::id> decoders;
        b.onBlock = [&](const fs::path&, int) {
            std::lock_guard guard(lock);
            decoders.insert(std::this_thread::get_id());
        };
        EXPECT_TRUE(b.RunAsJob(TargetWav, [] {}).AllFinished());
        JoinDriver join(b.pipeline);
        b.progress.CloseBoxClick();
        JoinResult joined;
        b.job.Start([&] { joined = join.Join(CheckedEntries(b.list), b.Out("image.wav"), TargetWav, 0); });
        b.job.Wait();
        EXPECT_EQ(joined.Outcome, JoinOutcome::Finished);
        EXPECT_EQ(b.Frames(b.Out("image.wav")), 3u * 44100);
        EXPECT_FALSE(decoders.empty());
        EXPECT_FALSE(decoders.count(std::this_thread::get_id()));
    }
}
