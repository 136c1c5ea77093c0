// The list from the keyboard, as a user drives it after clicking a row:
// every arrow press moves one row, Shift extends by one, Home and End go to
// the ends, Space toggles the selected rows' check marks (not Pause), and
// Enter plays the focused row.
#include "gui/filelistmodel.h"
#include "mainwindowfixture.h"

#include <QSignalSpy>

namespace guitest {
namespace {

class ListKeysTest : public MainWindowTest {
protected:
    // Rows as the CUE import makes them: the keys only need rows.
    void AddRows(int count) {
        for (int i = 0; i < count; ++i) {
            kelvora::FileRow row;
            row.Caption = "track " + std::to_string(i);
            List().AddRow(std::move(row));
        }
    }
    std::vector<int> Highlighted() {
        std::vector<int> rows;
        for (size_t i = 0; i < List().Count(); ++i)
            if (List().Row(i).Highlighted) rows.push_back(static_cast<int>(i));
        return rows;
    }
    std::vector<int> ViewSelection() {
        std::vector<int> rows;
        for (const QModelIndex& index : window->audiolist()->selectionModel()->selectedRows()) rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1) {
        for (int i = 0; i < times; ++i) QTest::keyClick(window->audiolist(), key, modifiers);
    }
    int Current() { return window->audiolist()->currentIndex().row(); }
};

TEST_F(ListKeysTest, ArrowHomeEndAndShiftMoveOneRowPerPress) {
    AddRows(10);
    ShowWindow();
    ClickRow(0);
    ASSERT_EQ(List().FocusedIndex(), 0);

    Key(Qt::Key_Down, Qt::NoModifier, 5);
    EXPECT_EQ(Current(), 5);
    EXPECT_EQ(List().FocusedIndex(), 5);
    EXPECT_EQ(Highlighted(), std::vector<int>({5}));

    Key(Qt::Key_Down, Qt::ShiftModifier, 2);
    EXPECT_EQ(List().FocusedIndex(), 7);
    EXPECT_EQ(Highlighted(), std::vector<int>({5, 6, 7}));
    EXPECT_EQ(ViewSelection(), Highlighted());

    Key(Qt::Key_Up);
    EXPECT_EQ(List().FocusedIndex(), 6);
    EXPECT_EQ(Highlighted(), std::vector<int>({6}));

    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Highlighted(), std::vector<int>({5, 6}));

    Key(Qt::Key_End);
    EXPECT_EQ(List().FocusedIndex(), 9);
    EXPECT_EQ(Highlighted(), std::vector<int>({9}));
    Key(Qt::Key_Home);
    EXPECT_EQ(List().FocusedIndex(), 0);
    EXPECT_EQ(Highlighted(), std::vector<int>({0}));
    EXPECT_EQ(ViewSelection(), Highlighted());
}

TEST_F(ListKeysTest, SpaceTogglesTheSelectedChecksAndEnterPlaysTheFocusedRow) {
    AddRows(6);
    ShowWindow();
    // The player's Pause, on Space window-wide.
    QAction* pause = nullptr;
    for (QAction* action : window->actions())
        if (action->shortcut() == QKeySequence(Qt::Key_Space)) pause = action;
    ASSERT_NE(pause, nullptr);
    QSignalSpy pauses(pause, &QAction::triggered);
    QSignalSpy plays(window.get(), &kelvora::Tfrmmain::playRequested);
    ClickRow(1);
    Key(Qt::Key_Down, Qt::ShiftModifier, 2); // rows 1..3

    Key(Qt::Key_Space);
    for (size_t i = 0; i < List().Count(); ++i) EXPECT_EQ(List().Row(i).Checked, i < 1 || i > 3) << i;
    EXPECT_EQ(window->StatusText(1), "Total selected:3");
    Key(Qt::Key_Space);
    for (size_t i = 0; i < List().Count(); ++i) EXPECT_TRUE(List().Row(i).Checked) << i;
    EXPECT_EQ(pauses.count(), 0);
    // The selection stays where it was.
    EXPECT_EQ(Highlighted(), std::vector<int>({1, 2, 3}));

    Key(Qt::Key_Return);
    ASSERT_EQ(plays.count(), 1);
    EXPECT_EQ(plays.at(0).at(0).toInt(), 3);
    Key(Qt::Key_Down);
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(plays.count(), 2);
    EXPECT_EQ(plays.at(1).at(0).toInt(), 4);

    // Away from the list, Space is Pause again.
    window->findChild<QWidget*>("toolbar")->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Space);
    EXPECT_EQ(pauses.count(), 1);
}

TEST_F(ListKeysTest, DeletingManySelectedRowsRemovesEachRunInOneEvent) {
    AddRows(10000);
    ShowWindow();
    // Rows 0..4999 and 5001..9999 selected, row 5000 kept.
    A("SelectAll1")->trigger();
    ClickRow(0);
    QTest::keyClick(window->audiolist(), Qt::Key_End, Qt::ShiftModifier);
    kelvora::FileList& list = List();
    list.SetHighlighted(5000, false);
    ASSERT_EQ(Highlighted().size(), 9999u);
    QSignalSpy removals(window->audiolist()->model(), &QAbstractItemModel::rowsRemoved);
    A("DeleteFile1")->trigger();
    EXPECT_EQ(removals.count(), 2);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Row(0).Caption, "track 5000");
    EXPECT_EQ(window->audiolist()->model()->rowCount(), 1);
    EXPECT_TRUE(ViewSelection().empty());
}

} // namespace
} // namespace guitest
