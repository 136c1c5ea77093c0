// Every kind of run as a job of the real window: it starts and returns at
// once, its progress comes through the window's event loop, which keeps
// running (a timer keeps firing), a message box mid-run holds up nothing
// but the messages after it, and Cancel ends every kind within a block and
// leaves nothing behind.
#include "mainwindowfixture.h"

#include "gui/tfrmprop.h"
#include "gui/tfrmsplit.h"
#include "support/sessionseam.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <functional>

using namespace kelvora;
using guitest::MainWindowTest;
namespace fs = std::filesystem;

namespace {

// The ticks of a timer (10 ms unless told) while it runs, each gap less the time the
// window's thread stood ready but waited for a core (the kernel counts it):
// what is left is the window's own work, whatever else keeps the machine's
// cores busy. A loop that a run holds up has few ticks, with a gap as long
// as the run.
class Heartbeat {
public:
    explicit Heartbeat(int intervalMs = 10) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Beat(); });
        clock_.start();
        waited_ = QueueWaitMs();
        timer_.start(intervalMs);
    }
    qint64 LongestGapMs() {
        Stop();
        return *std::max_element(gaps_.begin(), gaps_.end());
    }
    // Nineteen gaps in twenty are at most this long.
    qint64 UsualGapMs() {
        Stop();
        std::vector<qint64> sorted = gaps_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() * 19 / 20];
    }
    size_t Ticks() const { return gaps_.size(); }
    std::string Gaps() const {
        std::string text;
        for (qint64 gap : gaps_) text += std::to_string(gap) + " ";
        return text;
    }

private:
    static qint64 QueueWaitMs() {
        std::ifstream in("/proc/thread-self/schedstat");
        long long running = 0, waiting = 0;
        in >> running >> waiting;
        return waiting / 1000000;
    }
    void Beat() {
        const qint64 waited = QueueWaitMs();
        gaps_.push_back(clock_.restart() - (waited - waited_));
        waited_ = waited;
    }
    void Stop() {
        if (timer_.isActive()) Beat();
        timer_.stop();
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 waited_ = 0;
    std::vector<qint64> gaps_;
};

// The window's loop went on through a run long enough to tell: nineteen
// gaps in twenty within 50 ms, none as long as a run.
void ExpectTheLoopKeptRunning(Heartbeat& beat) {
    EXPECT_GE(beat.Ticks(), 20u) << "a run too short to tell, or a loop held up: " << beat.Gaps();
    EXPECT_LE(beat.UsualGapMs(), 50) << "the window's timers were held up: " << beat.Gaps();
    EXPECT_LE(beat.LongestGapMs(), 250) << beat.Gaps();
}

// Every file under a folder, hidden ones and those in subfolders included.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
    return names;
}

} // namespace

class JobsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ShowWindow();
        SessionTestSeam::SettingsRecord(window->Session()).cnorm = false;
        // Two workers, as on a two-core machine: the window's thread is not
        // to be crowded out by the batch's workers on a busy test machine.
        SessionTestSeam::SettingsRecord(window->Session()).spinparallel = 2;
        window->Session().SetJobObserver([this](const JobEvent& event) {
            if (event.What == JobEvent::Kind::OneBar || event.What == JobEvent::Kind::TotalBar) ++progressEvents;
            if (event.What == JobEvent::Kind::EntryEnded) ++entriesEnded;
        });
    }
    // Copies of one song-length source.
    QStringList Songs(int count, double seconds, const std::string& ext = ".wav") {
        const std::string first = Audio("song0" + ext, seconds);
        QStringList files{QString::fromStdString(first)};
        for (int i = 1; i < count; ++i) {
            const fs::path copy = Path("song" + std::to_string(i) + ext);
            fs::copy_file(first, copy);
            files << QString::fromStdString(copy.string());
        }
        return files;
    }
    // Cut mode on the first row with a selection over most of it.
    void EnterCutMode() {
        QSignalSpy scanned(window.get(), &Tfrmmain::cutScanFinished);
        ClickRow(0);
        A("CutAudio1")->trigger();
        ASSERT_TRUE(scanned.count() > 0 || scanned.wait(20000));
        SessionTestSeam::Cut(window->Session()).SetSelection(5, 600);
    }
    // Split mode on the first row with one point after `seconds`.
    void EnterSplitMode(int seconds) {
        ClickRow(0);
        A("SplitAudio1")->trigger();
        window->Session().SetSplitTime(0, 0, seconds);
        ASSERT_EQ(window->Session().AddSplitPoint(), "");
    }
    // The first row's properties dialog with a title that makes the tag
    // grow: Apply rewrites the file whole.
    Tfrmprop* PropertiesWithALongTitle() {
        ClickRow(0);
        A("Property1")->trigger();
        Tfrmprop* prop = window->PropertiesDialog();
        EXPECT_TRUE(prop->isVisible());
        prop->findChild<QLineEdit*>("etit")->setText(QString(3000, 'T'));
        return prop;
    }
    // An empty list, no files in the scratch folder, and neither mode on.
    void StartAfresh() {
        window->Session().LeaveCutMode();
        window->Session().LeaveSplitMode();
        A("ClearFileList1")->trigger();
        for (const auto& entry : fs::directory_iterator(Path(""))) fs::remove_all(entry.path());
    }
    // Starts the run and follows it to its end from the window's event
    // loop, which must keep running; the run reports progress, writes
    // `outputs` into the output folder and ends with OK enabled.
    void RunBesideTheLoop(const std::function<void()>& start, const std::vector<const char*>& outputs) {
        progressEvents = 0;
        Heartbeat beat;
        start();
        EXPECT_TRUE(window->Session().Running()) << "the command returned with its run going on";
        WaitRunEnded();
        ExpectTheLoopKeptRunning(beat);
        EXPECT_GT(progressEvents, 0);
        for (const char* output : outputs) EXPECT_TRUE(fs::is_regular_file(Path("out") / output)) << output;
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
        ASSERT_TRUE(guitest::WaitUntil([&] { return window->ProgressDialog()->btnok()->isEnabled(); }, 5000));
        QTest::mouseClick(window->ProgressDialog()->btnok(), Qt::LeftButton);
        EXPECT_TRUE(window->isEnabled());
    }
    std::function<void()> Trigger(const char* action) {
        return [this, action] { A(action)->trigger(); };
    }
    int progressEvents = 0;
    int entriesEnded = 0;
};


// A batch of 200 WAV entries to WAV reports its gauges thousands of times a
// second, the most any run asks of the window.
TEST_F(JobsTest, EveryKindStartsAtOnceAndTheEventLoopKeepsRunning) {
    struct Kind {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> start;
        std::vector<const char*> outputs;
    };
    const Kind kinds[] = {
        {"batch of 200", [this] { AddFiles(Songs(200, 2.0)); }, Trigger("ConverttoWAVE2"), {"song199.wav"}},
        {"Convert to CUE", [this] { AddFiles(Songs(3, 20.0)); }, Trigger("ConverttoCUE1"),
         {"CDImage.ape", "CDImage.cue"}},
        {"join", [this] { AddFiles(Songs(3, 20.0)); },
         [this] { EXPECT_TRUE(window->Session().Join(Path("out/Joined"), TargetMp3)); },
         {"Joined.mp3", "Joined.cue"}},
        {"cut", [this] {
             AddFiles(Songs(1, 240.0));
             EnterCutMode();
         },
         Trigger("ConverttoFlac1"), {"song0.flac"}},
        {"split", [this] {
             AddFiles(Songs(1, 60.0));
             EnterSplitMode(30);
         },
         Trigger("Converttomp32"), {"Track1.mp3", "Track2.mp3"}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        StartAfresh();
        k.setUp();
        RunBesideTheLoop(k.start, k.outputs);
    }
}

// The same with the settings a new user starts with: as many workers as the
// machine has cores, each with an encoder program of its own.
TEST_F(JobsTest, ABatchWithANewUsersSettingsLeavesTheEventLoopRunning) {
    ASSERT_TRUE(window->Session().ApplySettings(DefaultSettings(Path("out/").string())));
    AddFiles(Songs(200, 1.0));
    RunBesideTheLoop(Trigger("Converttomp32"), {"song0.mp3", "song199.mp3"});
}

TEST_F(JobsTest, TagSavingRunsOffTheWindowsThread) {
    AddFiles(Songs(1, 300.0, ".flac"));
    Tfrmprop* prop = nullptr;
    ASSERT_NO_FATAL_FAILURE(prop = PropertiesWithALongTitle());
    QSignalSpy saved(prop, &Tfrmprop::tagsSaved);
    // The save of a song-length file takes a tenth of a second: a finer
    // timer has ticks enough over it to tell.
    Heartbeat beat(2);
    QTest::mouseClick(prop->findChild<QPushButton*>("btnapp"), Qt::LeftButton);
    ASSERT_TRUE(saved.wait(20000));
    ExpectTheLoopKeptRunning(beat);
    EXPECT_FALSE(prop->isVisible());
    EXPECT_TRUE(messages.empty());
    const auto tags = testsupport::RunOk({"metaflac", "--show-tag=TITLE", Path("song0.flac").string()});
    EXPECT_EQ(tags.out, "TITLE=" + std::string(3000, 'T') + "\n");
}

// Adding a folder: its results come through the window's event loop, which
// keeps running; Cancel ends it with the rows applied so far; while a run
// reads the rows none is added, and the scan goes on after the run.
TEST_F(JobsTest, AddingAFolderRunsBesideTheEventLoopAndCanBeCancelled) {
    const fs::path tiny = Audio("tiny.wav", 0.01);
    const size_t count = 12000; // a scan of a few tenths of a second
    for (size_t i = 0; i < count; ++i) {
        const fs::path to = Path("big") / (i < count / 2 ? "" : "sub") / ("f" + std::to_string(i) + ".wav");
        fs::create_directories(to.parent_path());
        fs::copy_file(tiny, to);
    }
    const QStringList big{QString::fromStdString(Path("big").string())};
    QSignalSpy added(window.get(), &Tfrmmain::filesAdded);
    {
        Heartbeat beat(2); // as with the tag save
        window->AddPaths(big, Tfrmmain::AddMode::Folder);
        EXPECT_TRUE(window->Adding());
        ASSERT_TRUE(added.wait(30000));
        ExpectTheLoopKeptRunning(beat);
    }
    EXPECT_EQ(List().Count(), count);
    EXPECT_EQ(window->StatusText(0), Tfrmmain::WelcomeText);

    A("ClearFileList1")->trigger();
    window->AddPaths(big, Tfrmmain::AddMode::Folder);
    window->Session().CancelAdds();
    EXPECT_FALSE(window->Adding());
    EXPECT_EQ(added.count(), 2);
    QTest::qWait(200);
    EXPECT_EQ(List().Count(), 0u);
    EXPECT_EQ(window->StatusText(0), Tfrmmain::WelcomeText);

    AddFiles(Songs(2, 120.0));
    A("Converttomp32")->trigger();
    ASSERT_TRUE(window->Session().Running());
    bool rowsDuringRun = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        rowsDuringRun = rowsDuringRun || (window->Session().Running() && List().Count() != 2);
    });
    watch.start(1);
    window->AddPaths(big, Tfrmmain::AddMode::Folder);
    WaitRunEnded();
    EXPECT_FALSE(rowsDuringRun) << "rows came while the run read them";
    ASSERT_TRUE(guitest::WaitUntil([&] { return !window->Adding(); }, 30000));
    EXPECT_EQ(List().Count(), count + 2);
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
}

// Ok during the save cancels it: the dialog closes, the file is byte for
// byte as it was and no copy is left beside it.
TEST_F(JobsTest, TagSavingCanBeCancelled) {
    AddFiles(Songs(1, 300.0, ".flac"));
    const std::string before = testsupport::ReadFile(Path("song0.flac"));
    const int checked = List().CheckedCount();
    Tfrmprop* prop = nullptr;
    ASSERT_NO_FATAL_FAILURE(prop = PropertiesWithALongTitle());
    QSignalSpy saved(prop, &Tfrmprop::tagsSaved);
    QTest::mouseClick(prop->findChild<QPushButton*>("btnapp"), Qt::LeftButton);
    EXPECT_TRUE(prop->isVisible());
    QTest::mouseClick(prop->findChild<QPushButton*>("sButton1"), Qt::LeftButton);
    ASSERT_TRUE(saved.count() > 0 || saved.wait(20000));
    EXPECT_FALSE(prop->isVisible());
    EXPECT_EQ(prop->result(), QDialog::Rejected);
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    EXPECT_TRUE(testsupport::ReadFile(Path("song0.flac")) == before) << "the file changed";
    std::vector<std::string> files = FilesUnder(Path(""));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{Path("out").string(), Path("song0.flac").string()}));
    EXPECT_TRUE(window->Session().LastJob().Tags.Cancelled);
    // The check marks stay: only a conversion's Cancel takes them.
    EXPECT_EQ(List().CheckedCount(), checked);
}

// The batch's third entry fails; its message box stays open half a second
// (as a user reads it) while the other entries go on and finish.
TEST_F(JobsTest, AMessageBoxMidRunDoesNotHoldUpTheOtherWorkers) {
    SessionTestSeam::SettingsRecord(window->Session()).spinparallel = 4;
    const QStringList files = Songs(8, 20.0);
    AddFiles(files);
    testsupport::WriteFile(files[2].toStdString(), std::string(4096, '\x5a')); // no longer audio
    int endedWhileOpen = -1;
    SetMessageSink([&](MessageKind kind, const QString& text) {
        messages.push_back({kind, text});
        const int before = entriesEnded;
        QEventLoop box;
        QTimer::singleShot(500, &box, &QEventLoop::quit);
        box.exec();
        endedWhileOpen = entriesEnded - before;
    });
    Run("ConverttoFlac1");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_GT(endedWhileOpen, 0) << "no entry ended while the box was open";
    for (int i : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_TRUE(fs::is_regular_file(Path("out/song" + std::to_string(i) + ".flac"))) << i;
}

TEST_F(JobsTest, CancelEndsEveryKindWithinABlockAndLeavesNothing) {
    struct Kind {
        const char* name;
        std::function<void()> setUp;
        const char* action;
    };
    const Kind kinds[] = {
        {"batch", [this] { AddFiles(Songs(4, 240.0)); }, "Converttomp32"},
        {"Convert to CUE", [this] { AddFiles(Songs(2, 240.0)); }, "ConverttoCUE1"},
        {"cut", [this] {
             AddFiles(Songs(1, 240.0));
             EnterCutMode();
         },
         "ConverttoOGG2"},
        {"split", [this] {
             AddFiles(Songs(1, 240.0));
             EnterSplitMode(200);
         },
         "ConverttoFlac1"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        StartAfresh();
        k.setUp();
        A(k.action)->trigger();
        Tfrmenc* enc = window->ProgressDialog();
        ASSERT_TRUE(guitest::WaitUntil([&] { return enc->isVisible() && enc->onebar()->value() > 0; }, 20000));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(enc->btncancel(), Qt::LeftButton);
        WaitRunEnded();
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(window->StatusText(0), "User Cancel Converting");
        EXPECT_TRUE(FilesUnder(Path("out")).empty()) << FilesUnder(Path("out")).front();
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(List().CheckedCount(), 0);
    }
}
