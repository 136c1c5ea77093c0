#pragma once
// A real main window on the offscreen platform over real files in a scratch
// folder: message boxes, the file manager and the pickers replaced by
// recorders.
#include "gui/audiolistview.h"
#include "gui/messagebox.h"
#include "gui/tfrmenc.h"
#include "gui/tfrmmain.h"
#include "support/sessionseam.h"
#include "support/testsupport.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QStringList>
#include <QUrl>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace guitest {

// Runs the event loop until `done` holds or `timeoutMs` have passed; false
// when it did not come true. (Qt Test's QTRY macros report to Qt Test, not
// to GoogleTest: a failure there would pass unseen.)
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

struct Message {
    kelvora::MessageKind kind;
    QString text;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        kelvora::SetMessageSink([this](kelvora::MessageKind kind, const QString& text) {
            messages.push_back({kind, text});
        });
        std::filesystem::create_directories(dir_ / "out");
        window = std::make_unique<kelvora::Tfrmmain>((dir_ / "music/").string());
        window->SetOpener([this](const QString& folder) { opened << folder; });
        window->SetUrlOpener([this](const QUrl& url) {
            urls << url.toString();
            return true;
        });
        kelvora::SessionTestSeam::SettingsRecord(window->Session()).efolder = (dir_ / "out/").string();
        window->Session().SetLogFolder(dir_ / "logs");
        window->ProgressDialog()->SetTickInterval(5);
        window->InitPlayback(); // SDL's dummy driver

    }
    void TearDown() override {
        window.reset();
        kelvora::SetMessageSink({});
        // The window's skin stays on the application: the next test starts plain.
        qApp->setStyleSheet({});
        QApplication::setPalette(QPalette());
    }

    // A sox-made signal file in the scratch folder (any sox format).
    std::string Audio(const std::string& name, double seconds = 0.5) {
        const std::filesystem::path path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        testsupport::MakeSignal(path, seconds, 44100, 2);
        return path.string();
    }
    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

    QAction* A(const char* name) const {
        QAction* action = window->findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // A command that starts a run, and the window's event loop until the run
    // has ended and all it reported is shown.
    void Run(const char* action, int timeoutMs = 120000) {
        A(action)->trigger();
        WaitRunEnded(timeoutMs);
    }
    void WaitRunEnded(int timeoutMs = 120000) {
        ASSERT_TRUE(WaitUntil([this] { return !window->Session().Running(); }, timeoutMs));
    }
    kelvora::FileList& List() { return kelvora::SessionTestSeam::Rows(window->Session()); }
    std::vector<std::string> Captions() {
        std::vector<std::string> out;
        for (size_t i = 0; i < List().Count(); ++i) out.push_back(List().Row(i).Caption);
        return out;
    }
    // Clicks a row of the list as the user does (with modifiers, e.g. Ctrl).
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        kelvora::AudioListView* view = window->audiolist();
        const QRect rect = view->visualRect(view->model()->index(row, 2));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    void AddFiles(const QStringList& files) {
        window->SetFilePicker([files](const QString&, const QStringList&) { return files; });
        A("btnadd")->trigger();
        WaitAdded();
    }
    // Files are added on worker threads: the window's event loop runs until
    // the last of them is in the list.
    void WaitAdded() {
        for (int i = 0; i < 2000 && window->Adding(); ++i) QTest::qWait(5);
        ASSERT_FALSE(window->Adding());
    }
    void ShowWindow() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::unique_ptr<kelvora::Tfrmmain> window;
    std::vector<Message> messages;
    QStringList opened;
    QStringList urls; // what help opened

private:
    testsupport::TempDir tmp_;
    std::filesystem::path dir_ = tmp_.path();
};

} // namespace guitest
