// The split editor on a real session: the stamps' rules and rows, the
// checked points reaching the split conversion, leaving split mode, the
// keyboard, and the layout.
#include "gui/tfrmsplit.h"

#include "session/convertersession.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include "dialogfixtures.h"
#include "support/sessionseam.h"
#include "support/testsupport.h"

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

struct SplitRig {
    explicit SplitRig(const fs::path& out) {
        SessionTestSeam::SettingsRecord(session).efolder = out.string() + "/";
        host.onCloseSplitEditor = [this] { dialog.CloseEditor(); };
        dialog.ShowError = [this](const QString& message) { errors.push_back(message.toStdString()); };
    }
    // "Split Audio" on the row of the file: the row becomes the split entry
    // and the editor opens for it.
    size_t Enter(const fs::path& file) {
        FileList& list = SessionTestSeam::Rows(session);
        list.AddFiles({file.string()});
        const size_t row = list.Count() - 1;
        std::vector<bool> highlighted(list.Count());
        highlighted[row] = true;
        list.SetHighlightedRows(highlighted);
        EXPECT_EQ(session.SplitAudio(), int(row));
        EXPECT_TRUE(dialog.OpenFor(row));
        return row;
    }
    template <class T> T* Find(const char* name) { return dialogfixtures::Find<T>(&dialog, name); }
    QListWidget* List() { return Find<QListWidget>("splitlist"); }
    void Time(int h, int m, int s) {
        Find<QSpinBox>("hedit")->setValue(h);
        Find<QSpinBox>("medit")->setValue(m);
        Find<QSpinBox>("sedit")->setValue(s);
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    void Stamp(int h, int m, int s) {
        Time(h, m, s);
        Click("btnadd");
    }
    void ClickRow(int row) {
        QListWidget* list = List();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // The rows' texts, "[ ]" before an unchecked one.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < List()->count(); ++i)
            rows.push_back((List()->item(i)->checkState() == Qt::Checked ? "" : "[ ] ") +
                           List()->item(i)->text().toStdString());
        return rows;
    }
    std::vector<int> Spins() {
        return {Find<QSpinBox>("hedit")->value(), Find<QSpinBox>("medit")->value(), Find<QSpinBox>("sedit")->value()};
    }

    dialogfixtures::TestHost host;
    ConverterSession session{host};
    QWidget mainWindow;
    Tfrmsplit dialog{session, &mainWindow};
    std::vector<std::string> errors;
};

using Rows = std::vector<std::string>;

} // namespace

TEST(SplitEditorDialog, StampsAndTheSplitConversion) {
    TempDir dir;
    const fs::path source = dir / "five.wav"; // at the WAV target's own format: no resampling
    testsupport::MakeSignal(source, 5.0, 44100, 2);
    SplitRig rig(dir / "out");
    rig.mainWindow.show();
    const size_t row = rig.Enter(source);
    QSignalSpy points(&rig.dialog, &Tfrmsplit::pointsChanged);
    EXPECT_TRUE(rig.dialog.isVisible());
    EXPECT_EQ(rig.dialog.parentWidget(), &rig.mainWindow);
    EXPECT_TRUE(rig.dialog.windowFlags().testFlag(Qt::Tool)); // above the main window, not blocking it
    EXPECT_FALSE(rig.dialog.isModal());
    EXPECT_EQ(rig.Spins(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rig.List()->count(), 0);
    EXPECT_FALSE(rig.Find<QPushButton>("btnedit")->isEnabled());
    EXPECT_EQ(rig.Find<QPushButton>("btnadd")->text(), "Add time-stamp ");
    EXPECT_EQ(rig.Find<QPushButton>("btndel")->text(), "Del time-stamp ");
    EXPECT_EQ(rig.Find<QPushButton>("btnedit")->text(), "Edit time-stamp ");

    rig.Stamp(0, 0, 4);
    rig.Stamp(0, 0, 1);
    rig.Stamp(0, 0, 2);
    EXPECT_EQ(rig.Rows(), (Rows{"Audio Track 1 Stamp:00:00:01", "Audio Track 2 Stamp:00:00:02",
                                "Audio Track 3 Stamp:00:00:04"}));
    EXPECT_EQ(points.count(), 3);
    // Refused: a stamp already there, one not below the length, and 0.
    rig.Stamp(0, 0, 2);
    rig.Stamp(0, 0, 5);
    rig.Stamp(1, 0, 0);
    rig.Stamp(0, 0, 0);
    EXPECT_EQ(rig.errors, (std::vector<std::string>{"time-stamp have added", "time-stamp:5 > FileLength:5",
                                                    "time-stamp:3600 > FileLength:5"}));
    EXPECT_EQ(rig.List()->count(), 3);
    EXPECT_EQ(points.count(), 3);

    // A click loads the row's time; Edit gives it the spin boxes' time.
    rig.ClickRow(2);
    EXPECT_EQ(rig.Spins(), (std::vector<int>{0, 0, 4}));
    EXPECT_TRUE(rig.Find<QPushButton>("btnedit")->isEnabled());
    rig.Find<QSpinBox>("sedit")->setValue(3);
    rig.Click("btnedit");
    EXPECT_FALSE(rig.Find<QPushButton>("btnedit")->isEnabled());
    EXPECT_EQ(rig.Rows(), (Rows{"Audio Track 1 Stamp:00:00:01", "Audio Track 2 Stamp:00:00:02",
                                "Audio Track 3 Stamp:00:00:03"}));
    // Del removes the selected row; without a selection it does nothing.
    rig.ClickRow(0);
    rig.Click("btndel");
    EXPECT_EQ(rig.Rows(), (Rows{"Audio Track 1 Stamp:00:00:02", "Audio Track 2 Stamp:00:00:03"}));
    rig.Click("btndel");
    EXPECT_EQ(rig.List()->count(), 2);
    rig.Stamp(0, 0, 1);
    // Space on a row takes its check mark away: 2 s is not a split point.
    rig.List()->setFocus();
    rig.List()->setCurrentRow(1);
    QTest::keyClick(rig.List(), Qt::Key_Space);
    EXPECT_EQ(rig.Rows(), (Rows{"Audio Track 1 Stamp:00:00:01", "[ ] Audio Track 2 Stamp:00:00:02",
                                "Audio Track 3 Stamp:00:00:03"}));
    EXPECT_EQ(rig.session.SplitTable().CheckedPoints(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(points.count(), 7); // three adds, edit, delete, add, the check mark

    // Convert to WAV in split mode: one file per segment between the
    // checked points; the editor closes while it runs.
    ASSERT_TRUE(rig.session.Convert(TargetWav));
    rig.session.WaitForJob();
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_TRUE(rig.host.errors.empty()) << rig.host.errors.front();
    const int64_t frames[] = {44100, 2 * 44100, 2 * 44100};
    for (int i = 0; i < 3; ++i) {
        const fs::path track = dir / "out" / ("Track" + std::to_string(i + 1) + ".wav");
        ASSERT_TRUE(fs::exists(track)) << track;
        EXPECT_EQ(int64_t(testsupport::DecodeS16(track).size()), 2 * frames[i]) << track;
    }
    EXPECT_FALSE(fs::exists(dir / "out" / "Track4.wav"));
    // Split mode holds on; the points are still there when the editor opens
    // again through "Split Audio", which starts a fresh table.
    EXPECT_TRUE(rig.session.Modes().SplitModeOn());
    EXPECT_EQ(rig.session.SplitTable().CheckedPoints(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(rig.Rows().size(), 3u);
    EXPECT_EQ(rig.session.SplitAudio(), int(row));
    EXPECT_TRUE(rig.dialog.OpenFor(row));
    EXPECT_EQ(rig.List()->count(), 0);
}

// The split entry deleted, the list cleared, or another row played (the
// player leaves the mode): the table is emptied and the editor closes.
TEST(SplitEditorDialog, LeavingSplitModeClosesTheEditor) {
    TempDir dir;
    const fs::path first = dir / "first.wav", second = dir / "second.wav";
    testsupport::MakeSignal(first, 3.0, 8000, 1);
    testsupport::MakeSignal(second, 3.0, 8000, 1);
    struct Case {
        const char* name;
        std::function<void(ConverterSession&)> leave;
    };
    const Case cases[] = {
        {"row deleted",
         [](ConverterSession& s) {
             s.SetSelectedRows({false, true});
             s.DeleteRows();
         }},
        {"list cleared", [](ConverterSession& s) { s.ClearList(); }},
        {"another row played", [](ConverterSession& s) { s.LeaveSplitMode(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplitRig rig(dir / "out");
        SessionTestSeam::Rows(rig.session).AddFiles({first.string()});
        const size_t row = rig.Enter(second);
        EXPECT_FALSE(rig.dialog.OpenFor(0)); // not the split entry
        rig.Stamp(0, 0, 1);
        ASSERT_EQ(rig.List()->count(), 1);
        QSignalSpy points(&rig.dialog, &Tfrmsplit::pointsChanged);
        c.leave(rig.session);
        EXPECT_FALSE(rig.session.Modes().SplitModeOn());
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.List()->count(), 0);
        EXPECT_EQ(points.count(), 1);
        EXPECT_TRUE(rig.session.SplitTable().CheckedPoints().empty());
        EXPECT_FALSE(rig.dialog.OpenFor(row));
    }
}

TEST(SplitEditorDialog, KeyboardAlone) {
    TempDir dir;
    const fs::path source = dir / "long.wav";
    testsupport::MakeSignal(source, 70.0, 2000, 1);
    SplitRig rig(dir / "out");
    rig.Enter(source);
    rig.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.dialog));
    EXPECT_EQ(QApplication::focusWidget(), rig.Find<QSpinBox>("hedit"));

    // Type the time box by box; Enter adds it.
    auto type = [](const char* text) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    type("1");
    type("5");
    EXPECT_EQ(QApplication::focusWidget(), rig.Find<QSpinBox>("sedit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QTest::keyClick(rig.Find<QSpinBox>("hedit"), Qt::Key_Up); // 1:01:05, beyond the file
    QTest::keyClick(rig.Find<QSpinBox>("hedit"), Qt::Key_Return);
    EXPECT_EQ(rig.Rows(), Rows{"Audio Track 1 Stamp:00:01:05"});
    EXPECT_EQ(rig.errors, std::vector<std::string>{"time-stamp:3665 > FileLength:70"});

    // Tab goes on from the spin boxes to the list and the buttons (Edit is
    // disabled until a row is clicked).
    rig.Find<QSpinBox>("sedit")->setFocus();
    for (const char* name : {"splitlist", "btnadd", "btndel"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
    }
    // Delete on the list removes the current row; Escape closes the editor
    // and split mode stays.
    rig.List()->setFocus();
    rig.List()->setCurrentRow(0);
    QTest::keyClick(rig.List(), Qt::Key_Delete);
    EXPECT_EQ(rig.List()->count(), 0);
    QTest::keyClick(rig.List(), Qt::Key_Escape);
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_TRUE(rig.session.Modes().SplitModeOn());
}

TEST(SplitEditorDialog, ControlsFitAtTheDesignedSize) {
    TempDir dir;
    const fs::path source = dir / "long.wav";
    testsupport::MakeSignal(source, 30.0, 2000, 1);
    for (const QLocale& locale : dialogfixtures::LayoutLanguages()) {
        SCOPED_TRACE(locale.name().toStdString());
        dialogfixtures::InLanguage language(locale);
        const std::string tag = locale.language() == QLocale::C ? "" : locale.name().left(2).toStdString() + "-";
        SplitRig rig(dir / "out");
        rig.Enter(source);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.dialog));
        for (int t : {5, 12, 20}) rig.Stamp(0, 0, t);
        rig.ClickRow(1);
        EXPECT_EQ(rig.List()->item(1)->text(), tag.empty() ? "Audio Track 2 Stamp:00:00:12" : "Titel 2 Zeitmarke:00:00:12");
        EXPECT_EQ(rig.dialog.size(), QSize(Tfrmsplit::DesignWidth, Tfrmsplit::DesignHeight));
        dialogfixtures::UnderEverySkin([&](const QString& skin) {
            SCOPED_TRACE(skin.toStdString());
            dialogfixtures::ExpectLaidOut(&rig.dialog);
            dialogfixtures::SaveGrab(&rig.dialog, "tfrmsplit-" + tag + skin.toStdString());
        });
    }
}
