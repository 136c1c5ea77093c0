// Conversions started from the main window's menus with real files: the
// progress dialog as it runs, Cancel, OK and closing the window mid-run.
#include "mainwindowfixture.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>

using namespace kelvora;
using guitest::MainWindowTest;

namespace {

// Runs on every pass of the message pump while a conversion runs.
class DuringRun {
public:
    explicit DuringRun(std::function<void()> each) : each_(std::move(each)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { each_(); });
        timer_.start(0);
    }

private:
    std::function<void()> each_;
    QTimer timer_;
};

} // namespace

TEST_F(MainWindowTest, ConversionFromTheActionMenuShowsProgressAndOkOpensTheFolder) {
    ShowWindow();
    SessionTestSeam::SettingsRecord(window->Session()).ceq = true;
    SessionTestSeam::SettingsRecord(window->Session()).bargain = 3;
    SessionTestSeam::SettingsRecord(window->Session()).spinparallel = 1; // one file line after the other
    AddFiles({QString::fromStdString(Audio("a.flac", 30.0)), QString::fromStdString(Audio("b.wav", 30.0))});
    Tfrmenc* enc = window->ProgressDialog();
    window->ProgressDialog()->SetTickInterval(1);

    std::set<int> oneBars, totalBars;
    std::set<QString> times, files, statuses, lefts;
    bool disabledWhileRunning = true, dialogShown = true;
    {
        // From the moment the run's dialog appears (the run starts at once,
        // its first report a moment later).
        bool appeared = false;
        DuringRun watch([&] {
            appeared = appeared || enc->isVisible();
            if (!window->Session().Running() || !appeared) return;
            // The run's last events still arrive after the dialog has shown
            // that it completed; what follows is checked after the run.
            if (enc->lname()->text() == "Convert Completed") return;
            oneBars.insert(enc->onebar()->value());
            totalBars.insert(enc->totalbar()->value());
            times.insert(enc->ltime()->text());
            lefts.insert(enc->lleft()->text());
            files.insert(enc->lname()->text());
            statuses.insert(window->StatusText(0));
            disabledWhileRunning = disabledWhileRunning && !window->isEnabled();
            dialogShown = dialogShown && enc->isVisible() && !enc->btnok()->isEnabled() && enc->btncancel()->isEnabled();
        });
        Run("ConverttoWAVE2");
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("out/a.wav")));
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("out/b.wav")));
    EXPECT_NEAR(testsupport::FfProbe(Path("out/b.wav")).duration, 30.0, 0.01);

    EXPECT_TRUE(disabledWhileRunning);
    EXPECT_TRUE(dialogShown);
    EXPECT_GT(oneBars.size(), 2u);
    EXPECT_GT(totalBars.size(), 2u);
    EXPECT_GT(times.size(), 1u) << "the clock advances while the run goes on";
    EXPECT_TRUE(std::any_of(lefts.begin(), lefts.end(), [](const QString& t) { return t.startsWith("Time left:"); }))
        << "the time left shows once 5 % is done";
    EXPECT_EQ(files, (std::set<QString>{"Convert File:a.flac", "Convert File:b.wav"}));
    EXPECT_EQ(enc->windowTitle(), "Convert Audio Files to WAV Files");
    EXPECT_EQ(enc->totalbar()->maximum(), 200);
    EXPECT_EQ(enc->onebar()->format(), "%p% Done");
    EXPECT_EQ(enc->dsplistbox()->item(3)->checkState(), Qt::Checked); // Equalizer
    EXPECT_EQ(enc->dsplistbox()->item(4)->checkState(), Qt::Checked); // Gain
    EXPECT_EQ(enc->dsplistbox()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(statuses.count("Converting"));

    // The next tick sees the total gauge full.
    ASSERT_TRUE(guitest::WaitUntil([&] { return enc->btnok()->isEnabled(); }, 5000));
    EXPECT_FALSE(enc->btncancel()->isEnabled());
    EXPECT_EQ(window->StatusText(0), "Convert Completed");
    EXPECT_EQ(enc->totalbar()->value(), 200);
    EXPECT_TRUE(enc->isVisible());
    EXPECT_FALSE(window->isEnabled());

    EXPECT_EQ(enc->lleft()->text(), "");
    EXPECT_FALSE(enc->btnlog()->isVisible()) << "nothing failed";
    QTest::mouseClick(enc->btnok(), Qt::LeftButton);
    EXPECT_FALSE(enc->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(opened, QStringList{QString::fromStdString(Path("out/").string())});
    EXPECT_TRUE(messages.empty());
}

// Cancel, the dialog's close box and Escape all cancel the run.
TEST_F(MainWindowTest, CancelMidRunLeavesNoOutputAndClearsTheCheckMarks) {
    ShowWindow();
    // One entry at a time, long enough (and to a slow encoder) to be
    // pressed in the middle of.
    SessionTestSeam::SettingsRecord(window->Session()).spinparallel = 1;
    AddFiles({QString::fromStdString(Audio("long.wav", 240.0)), QString::fromStdString(Audio("next.wav"))});
    Tfrmenc* enc = window->ProgressDialog();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Cancel button", [enc] { QTest::mouseClick(enc->btncancel(), Qt::LeftButton); }},
        {"close box", [enc] { enc->close(); }},
        {"Escape", [enc] { QTest::keyClick(enc, Qt::Key_Escape); }},
    };
    for (const auto& [way, cancel] : ways) {
        SCOPED_TRACE(way);
        List().SelectAll();
        int barAtCancel = -1;
        {
            DuringRun watch([&, &cancel = cancel] {
                if (barAtCancel < 0 && enc->isVisible() && window->Session().Running()) {
                    barAtCancel = enc->onebar()->value();
                    cancel();
                }
            });
            Run("Converttomp32");
        }
        ASSERT_GE(barAtCancel, 0) << "messages: " << messages.size() << " "
                                  << (messages.empty() ? std::string() : messages.front().text.toStdString())
                                  << " status " << window->StatusText(0).toStdString() << " bar "
                                  << enc->onebar()->value() << " visible " << enc->isVisible();
        EXPECT_LT(barAtCancel, 100);
        EXPECT_FALSE(std::filesystem::exists(Path("out/long.mp3")));
        EXPECT_FALSE(std::filesystem::exists(Path("out/next.mp3")));
        EXPECT_EQ(List().CheckedCount(), 0);
        EXPECT_FALSE(List().Row(0).Checked || List().Row(1).Checked);
        EXPECT_EQ(window->audiolist()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(window->StatusText(1), "Total selected:0");
        EXPECT_EQ(window->StatusText(0), "User Cancel Converting");
        EXPECT_FALSE(enc->isVisible());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_FALSE(A("Converttomp32")->isEnabled());
    }
}

TEST_F(MainWindowTest, ClosingTheWindowDuringARunCancelsItThenCloses) {
    ShowWindow();
    AddFiles({QString::fromStdString(Audio("long.wav", 240.0))});
    Tfrmenc* enc = window->ProgressDialog();
    bool asked = false;
    {
        DuringRun watch([&] {
            if (!asked && window->Session().Running() && enc->isVisible()) {
                asked = true;
                window->close();
            }
        });
        Run("Converttomp32");
    }
    ASSERT_TRUE(asked);
    ASSERT_TRUE(guitest::WaitUntil([&] { return !window->isVisible(); }, 20000));
    EXPECT_FALSE(enc->isVisible());
    EXPECT_FALSE(std::filesystem::exists(Path("out/long.mp3")));
    EXPECT_FALSE(window->Session().Running());
}

// Every Convert route of the window reaches its target through the encoder
// program or writer of that format.
TEST_F(MainWindowTest, EveryConvertRouteWritesItsFormat) {
    const std::string source = Audio("tone.wav", 0.5);
    const struct {
        const char* action;
        int defaultFormat; // for the context menu's "Convert"
        const char* output;
        const char* codec;
    } cases[] = {
        {"ConverttoFlac1", -1, "tone.flac", "flac"},
        {"Converttomp31", -1, "tone.mp3", "mp3"}, // the toolbar's drop-down
        {"ConverttoOGG2", -1, "tone.ogg", "vorbis"},
        {"Convert1", 0, "tone.wav", "pcm_s16le"},
        {"ConverttoCUE1", -1, "CDImage.flac", "flac"}, // the join into one image with its sheet
    };
    SessionTestSeam::SettingsRecord(window->Session()).cueformatcom = 5; // FLAC
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        if (c.defaultFormat >= 0) SessionTestSeam::SettingsRecord(window->Session()).cdefaultformatcom = c.defaultFormat;
        AddFiles({QString::fromStdString(source)});
        List().SelectAll();
        Run(c.action);
        EXPECT_EQ(testsupport::FfProbe(Path(std::string("out/") + c.output)).codec, c.codec);
        ASSERT_TRUE(guitest::WaitUntil([&] { return window->ProgressDialog()->btnok()->isEnabled(); }, 5000));
        QTest::mouseClick(window->ProgressDialog()->btnok(), Qt::LeftButton);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("out/CDImage.cue")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, PreChecksAndFailuresAreShownAsMessages) {
    Run("Convert1");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Information);
    EXPECT_EQ(messages[0].text, "Please add audio file to list!");

    AddFiles({QString::fromStdString(Audio("a.wav"))});
    std::filesystem::remove(Path("a.wav"));
    Run("ConverttoWAVE2");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].kind, MessageKind::Error);
    EXPECT_EQ(messages[1].text, "Not Find " + QString::fromStdString(Path("a.wav").string()));
    EXPECT_FALSE(window->ProgressDialog()->isVisible());
    EXPECT_TRUE(window->isEnabled());
    // The run's log says where it stopped.
    const ProgressModel& progress = window->Session().Progress();
    EXPECT_TRUE(progress.LogOffered());
    EXPECT_EQ(std::filesystem::path(progress.LogPath()).parent_path(), Path("logs"));
    const std::vector<std::string> log = testsupport::OutputLines(testsupport::ReadFile(progress.LogPath()));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "failed\t" + Path("a.wav").string() + "\t\tNot Find " + Path("a.wav").string() + "\t0.0");
    EXPECT_EQ(log[3], "Ended: 0 converted, 0 skipped, 1 failed; the run stopped: Not Find " + Path("a.wav").string());
}
