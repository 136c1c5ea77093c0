// The window and kelvora-cli reach the engine through the same use cases of
// the session: each run through both front ends on the same files and
// settings writes the same files, byte for byte.
#include "mainwindowfixture.h"

#include "settings/settingsstore.h"
#include "support/sessionseam.h"

#include <QPushButton>
#include <QSignalSpy>

#include <cstdio>
#include <functional>

using namespace kelvora;
using guitest::MainWindowTest;
namespace fs = std::filesystem;

namespace {

std::string Seconds(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", seconds);
    return text;
}

} // namespace

class FrontEndsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ShowWindow();
        a = Audio("a.flac", 4.0);
        b = Audio("b.wav", 3.0);
    }
    // kelvora-cli convert with the window's settings, into cli/.
    void Cli(std::vector<std::string> args) {
        const fs::path ini = Path("kelv.ini");
        ASSERT_TRUE(SaveSettings(ini, window->Session().CurrentSettings()).ok);
        std::vector<std::string> command = {(testsupport::BuildDir() / "kelvora-cli").string(), "convert",
                                            "--settings", ini.string(), "--out", Path("cli").string()};
        command.insert(command.end(), args.begin(), args.end());
        const testsupport::RunResult r = testsupport::Run(command);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // The same file from both, named in the window's output folder and cli/.
    void ExpectSame(const std::string& name) {
        ASSERT_TRUE(fs::is_regular_file(Path("out") / name)) << name;
        ASSERT_TRUE(fs::is_regular_file(Path("cli") / name)) << name;
        EXPECT_TRUE(testsupport::ReadFile(Path("out") / name) == testsupport::ReadFile(Path("cli") / name)) << name;
    }
    void Finish() {
        ASSERT_TRUE(guitest::WaitUntil([&] { return window->ProgressDialog()->btnok()->isEnabled(); }, 5000));
        QTest::mouseClick(window->ProgressDialog()->btnok(), Qt::LeftButton);
    }
    std::string a, b;
};

TEST_F(FrontEndsTest, ConvertWritesTheSameFiles) {
    AddFiles({QString::fromStdString(a), QString::fromStdString(b)});
    Run("ConverttoFlac1");
    Finish();
    Cli({"--to", "flac", a, b});
    ExpectSame("a.flac");
    ExpectSame("b.flac");
}

TEST_F(FrontEndsTest, ConvertSelectionWritesTheSameFile) {
    AddFiles({QString::fromStdString(a)});
    QSignalSpy scanned(window.get(), &Tfrmmain::cutScanFinished);
    ClickRow(0);
    A("CutAudio1")->trigger();
    ASSERT_TRUE(scanned.count() > 0 || scanned.wait(20000));
    CutDriver& cut = SessionTestSeam::Cut(window->Session());
    cut.SetSelection(100, 400);
    const std::optional<SelectionRequest> selection = cut.Selection(TargetWav);
    ASSERT_TRUE(selection);
    Run("ConverttoWAVE2");
    Finish();
    Cli({"--to", "wav", "--start", Seconds(selection->Start), "--end", Seconds(selection->End), a});
    ExpectSame("a.wav");
}

TEST_F(FrontEndsTest, SplitWritesTheSameFiles) {
    AddFiles({QString::fromStdString(a)});
    ClickRow(0);
    A("SplitAudio1")->trigger();
    for (int seconds : {1, 3}) {
        window->Session().SetSplitTime(0, 0, seconds);
        ASSERT_EQ(window->Session().AddSplitPoint(), "");
    }
    Run("ConverttoWAVE2");
    Finish();
    Cli({"--to", "wav", "--split", "1,3", a});
    for (const char* track : {"Track1.wav", "Track2.wav", "Track3.wav"}) ExpectSame(track);
}

TEST_F(FrontEndsTest, JoinWritesTheSameImageAndSheet) {
    Settings& settings = SessionTestSeam::SettingsRecord(window->Session());
    settings.SetCueImageTarget(TargetWav);
    settings.ecuename = "Joined";
    settings.ccuemfile = false;
    AddFiles({QString::fromStdString(a), QString::fromStdString(b)});
    Run("ConverttoCUE1");
    Finish();
    Cli({"--join", Path("cli/Joined").string(), "--to", "wav", a, b});
    ExpectSame("Joined.wav");
    ExpectSame("Joined.cue");
}
