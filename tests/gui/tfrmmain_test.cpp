// The main window's list commands driven through its real actions, keys,
// clicks and drops.
#include "mainwindowfixture.h"

#include "catalogue/decoderkind.h"
#include "gui/dialogfilters.h"
#include "gui/filelistmodel.h"

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QUrl>

using namespace kelvora;
using guitest::MainWindowTest;

namespace {

// The enabled state of every action the list's command table names.
void ExpectCommands(Tfrmmain& w, bool checked, bool selected, const char* step) {
    SCOPED_TRACE(step);
    const std::pair<const char*, bool> expected[] = {
        {"btnconvert", checked},        {"ConverttoWAVE2", checked},   {"Converttomp32", checked},
        {"ConverttoOGG2", checked},     {"ConverttoWMA2", checked},    {"ConverttoAPE1", checked},
        {"ConverttoFlac1", checked},    {"ConverttoWavPack1", checked}, {"ConverttoMPC1", checked},
        {"ConverttoAACMP41", checked},  {"ConverttoCUE1", checked},    {"ConverttoWavPack2", checked},
        {"ConverttoAACMP42", checked},  {"btndelete", selected},       {"btnplay", selected},
        {"btnproperty", selected},      {"ItemUP1", selected},         {"ItemDown1", selected},
        {"Property1", selected},        {"DeleteFile1", selected},     {"CutAudio1", selected},
        {"SplitAudio1", selected},      {"btnpause", false},           {"btnstop", false},
        {"btnadd", true},               {"AddFolder1", true},          {"ClearFileList1", true},
        {"SelectAll1", true},           {"btnoption", true},           {"SetOutPutFolder2", true},
    };
    for (const auto& [name, enabled] : expected) {
        QAction* action = w.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->isEnabled(), enabled) << name;
    }
}

QMimeData* UrlData(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

} // namespace

TEST_F(MainWindowTest, AddDialogFilesDeleteAndClearWithTheCommandStatesAfterEachStep) {
    ShowWindow();
    EXPECT_EQ(window->StatusText(0), "Welcome to use Kelvora");
    EXPECT_EQ(window->StatusText(1), "Total Selected:0");
    ExpectCommands(*window, false, false, "empty list");

    const QString a = QString::fromStdString(Audio("a.wav"));
    const QString b = QString::fromStdString(Audio("b.flac"));
    QString title;
    QStringList filters;
    window->SetFilePicker([&](const QString& t, const QStringList& f) {
        title = t;
        filters = f;
        return QStringList{a, b, QString::fromStdString(Path("missing.wav").string()), a};
    });
    A("btnadd")->trigger();
    WaitAdded();
    EXPECT_EQ(title, "Select Audio Files");
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.front().startsWith("All Support Files (*.wav *.aiff *.xm "));
    EXPECT_EQ(filters.back(), "MOD Musica(*.xm;*.it;*.s3m;*.mod;*.mtm;*.umx) (*.xm *.it *.s3m *.mod *.mtm *.umx)");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.wav", "b.flac"}));
    EXPECT_EQ(window->StatusText(1), "Total selected:2");
    ExpectCommands(*window, true, false, "two files added");

    // The model shows the rows as the list holds them.
    QAbstractItemModel* model = window->audiolist()->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), "File Information");
    EXPECT_EQ(model->index(1, 3).data().toString(), "FLAC");
    EXPECT_EQ(model->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(window->audiolist()->columnWidth(0), 200);
    // File Information takes what the other columns leave, maximised too,
    // and no horizontal scroll bar shows while the columns fit.
    AudioListView* view = window->audiolist();
    for (const QSize size : {window->DesignedSize(), QSize(1400, 900)}) {
        window->resize(size);
        window->show();
        QTest::qWait(20);
        int others = 0;
        for (int c = 0; c < 4; ++c) others += view->columnWidth(c);
        EXPECT_NEAR(others + view->columnWidth(4), view->viewport()->width(), 2) << size.width();
        EXPECT_GT(view->columnWidth(4), 275) << size.width();
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << size.width();
    }

    // Cancel in the dialog adds nothing and still refreshes.
    AddFiles({});
    EXPECT_EQ(List().Count(), 2u);

    ClickRow(1);
    EXPECT_EQ(List().SelectedIndex(), 1);
    ExpectCommands(*window, true, true, "row selected");

    // The Delete key works wherever the focus is in the window.
    window->Toolbar()->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(Captions(), std::vector<std::string>{"a.wav"});
    EXPECT_EQ(window->StatusText(1), "Total selected:1");
    ExpectCommands(*window, true, false, "row deleted");

    A("ClearFileList1")->trigger();
    EXPECT_EQ(List().Count(), 0u);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(window->StatusText(1), "Total selected:0");
    ExpectCommands(*window, false, false, "list cleared");
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, AddFolderTakesTheFolderFilesFirstAndOnlyScannedExtensions) {
    Audio("music/one.wav");
    Audio("music/sub/two.wav");
    testsupport::WriteFile(Path("music/skip.txt"), "text");
    Audio("music/sub/deeper/three.flac");
    QString caption;
    window->SetDirectoryPicker([&](const QString& c) {
        caption = c;
        return QString::fromStdString(Path("music").string());
    });
    A("AddFolder1")->trigger();
    WaitAdded();
    EXPECT_EQ(caption, "Select a folder to add audio files");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"one.wav", "two.wav", "three.flac"}));
    ExpectCommands(*window, true, false, "folder added");

    window->SetDirectoryPicker([](const QString&) { return QString(); });
    A("AddFolder1")->trigger();
    EXPECT_EQ(List().Count(), 3u);
}

TEST_F(MainWindowTest, DropOfFilesAndFoldersFromAFileManager) {
    ShowWindow();
    Audio("drop/inner/x.wav");
    const QString y = QString::fromStdString(Audio("y.wav"));
    testsupport::WriteFile(Path("notes.txt"), "no audio");
    const QStringList paths{QString::fromStdString(Path("drop").string()), y,
                            QString::fromStdString(Path("notes.txt").string())};
    QWidget* viewport = window->audiolist()->viewport();
    const QPoint at(20, 20);
    std::unique_ptr<QMimeData> data(UrlData(paths));

    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    WaitAdded();

    EXPECT_EQ(Captions(), (std::vector<std::string>{"x.wav", "y.wav"}));
    EXPECT_EQ(window->StatusText(1), "Total selected:2");
    ExpectCommands(*window, true, false, "after the drop");

    // A drag that carries no files is refused.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// With Keep source folders, a dropped folder's files are converted into the
// same subfolders of the output folder, a dropped loose file into the
// output folder itself.
TEST_F(MainWindowTest, ADroppedFolderIsMirroredUnderTheOutputFolder) {
    ShowWindow();
    Audio("lib/Live/2001/a.wav");
    Audio("lib/b.wav");
    const QStringList paths{QString::fromStdString(Path("lib").string()), QString::fromStdString(Audio("c.wav"))};
    std::unique_ptr<QMimeData> data(UrlData(paths));
    QWidget* viewport = window->audiolist()->viewport();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPoint(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    WaitAdded();
    ASSERT_EQ(Captions(), (std::vector<std::string>{"b.wav", "a.wav", "c.wav"}));
    SessionTestSeam::SettingsRecord(window->Session()).ckeepfolders = true;
    Run("ConverttoFlac1");
    for (const char* made : {"out/Live/2001/a.flac", "out/b.flac", "out/c.flac"})
        EXPECT_TRUE(std::filesystem::is_regular_file(Path(made))) << made;
    EXPECT_EQ(window->Session().LastJob().Batch.Counts().Converted, 3);
}

TEST_F(MainWindowTest, SelectionCommandsCheckBoxClicksAndTheViewSelection) {
    ShowWindow();
    AddFiles({QString::fromStdString(Audio("a.wav")), QString::fromStdString(Audio("b.wav")),
              QString::fromStdString(Audio("c.wav"))});
    AudioListView* view = window->audiolist();
    auto selectedRows = [&] {
        std::vector<int> rows;
        for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    };

    A("SelectNone1")->trigger();
    EXPECT_EQ(List().CheckedCount(), 0);
    EXPECT_EQ(window->StatusText(1), "Total selected:0");
    ExpectCommands(*window, false, false, "select none");

    // A click on a row's check box checks it and recounts.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(view->model()->index(1, 0));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    EXPECT_TRUE(List().Row(1).Checked);
    EXPECT_EQ(List().CheckedCount(), 1);
    EXPECT_EQ(window->StatusText(1), "Total selected:1");
    ExpectCommands(*window, true, List().SelectedIndex() >= 0, "check box clicked");

    A("InvertSelection1")->trigger();
    EXPECT_FALSE(List().Row(1).Checked);
    EXPECT_TRUE(List().Row(0).Checked && List().Row(2).Checked);
    EXPECT_EQ(List().CheckedCount(), 2);
    EXPECT_EQ(window->StatusText(1), "Total selected:2");
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 2}));

    A("SelectAll1")->trigger();
    EXPECT_EQ(List().CheckedCount(), 3);
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(view->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    ExpectCommands(*window, true, true, "select all");

    // A ctrl-click in the view changes the list's highlighted rows; Delete
    // removes each run of them.
    ClickRow(1, Qt::ControlModifier);
    EXPECT_FALSE(List().Row(1).Highlighted);
    EXPECT_TRUE(List().Row(0).Highlighted && List().Row(2).Highlighted);
    A("DeleteFile1")->trigger();
    EXPECT_EQ(Captions(), std::vector<std::string>{"b.wav"});
    EXPECT_EQ(selectedRows(), std::vector<int>{});
    EXPECT_EQ(window->StatusText(1), "Total selected:1");
    // Deleting a highlighted unchecked row leaves the count equal to the checked rows.
    AddFiles({QString::fromStdString(Audio("d.wav"))});
    List().SetChecked(0, false);
    ClickRow(0);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(Captions(), std::vector<std::string>{"d.wav"});
    EXPECT_EQ(List().CheckedCount(), 1);
    EXPECT_EQ(window->StatusText(1), "Total selected:1");
}

TEST_F(MainWindowTest, ItemUpDownAndDragReorderingMoveTheFocusedRow) {
    ShowWindow();
    AddFiles({QString::fromStdString(Audio("a.wav")), QString::fromStdString(Audio("b.wav")),
              QString::fromStdString(Audio("c.wav"))});
    AudioListView* view = window->audiolist();
    List().SetChecked(2, false);
    List().ListClicked();

    ClickRow(1);
    A("ItemUP1")->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b.wav", "a.wav", "c.wav"}));
    EXPECT_EQ(List().FocusedIndex(), 0);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "b.wav");
    A("ItemUP1")->trigger(); // the first row stays
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b.wav", "a.wav", "c.wav"}));

    ClickRow(1);
    QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b.wav", "c.wav", "a.wav"}));
    EXPECT_EQ(view->currentIndex().row(), 2);
    A("ItemDown1")->trigger(); // the last row stays
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b.wav", "c.wav", "a.wav"}));
    // The moved row keeps its check mark; the count does not change.
    EXPECT_FALSE(List().Row(1).Checked);
    EXPECT_EQ(view->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(List().CheckedCount(), 2);

    // A drag of the focused row dropped over the first row, then below the last.
    emit view->rowDropped(0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
    emit view->rowDropped(-1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b.wav", "c.wav", "a.wav"}));
    EXPECT_EQ(view->model()->index(2, 0).data().toString(), "a.wav");
}

TEST_F(MainWindowTest, ContextMenuEntriesFollowTheListWhenItOpens) {
    AddFiles({QString::fromStdString(Audio("a.wav"))});
    QMenu* menu = window->PrepareContextMenu();
    QStringList captions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Add Audio File", "Delete File", "Select All", "Select None", "Play Audio File",
                                     "Property", "Cut Audio", "Split Audio", "Convert", "Calculate ReplayGain", "Set Output Folder",
                                     "Go to Output Folder"}));
    auto enabled = [&](const char* name) { return A(name)->isEnabled(); };
    EXPECT_FALSE(enabled("CutAudio2") || enabled("SplitAudio2") || enabled("PlayAudioFile1") ||
                 enabled("Property2") || enabled("DeleteFile2"));
    EXPECT_TRUE(enabled("Convert1") && enabled("AddAudioFile1") && enabled("SetOutPutFolder1"));

    A("SelectNone1")->trigger();
    List().SetHighlighted(0, true);
    window->PrepareContextMenu();
    EXPECT_TRUE(enabled("CutAudio2") && enabled("SplitAudio2") && enabled("PlayAudioFile1") &&
                enabled("Property2") && enabled("DeleteFile2"));
    EXPECT_FALSE(enabled("Convert1"));
}

TEST_F(MainWindowTest, CommandsForThePlayerAndTheDialogsSignalTheSelectedRow) {
    ShowWindow();
    AddFiles({QString::fromStdString(Audio("a.wav")), QString::fromStdString(Audio("b.wav"))});
    QSignalSpy play(window.get(), &Tfrmmain::playRequested);
    QSignalSpy property(window.get(), &Tfrmmain::propertyRequested);
    QSignalSpy split(window.get(), &Tfrmmain::splitEditorRequested);
    QSignalSpy options(window.get(), &Tfrmmain::optionsRequested);
    QSignalSpy help(window.get(), &Tfrmmain::helpRequested);

    A("btnplay")->trigger(); // nothing selected
    EXPECT_EQ(play.count(), 0);
    A("SelectNone1")->trigger();
    ClickRow(1);
    A("btnplay")->trigger();
    A("Property1")->trigger();
    ASSERT_EQ(play.count(), 1);
    EXPECT_EQ(play.takeFirst().at(0).toInt(), 1);
    ASSERT_EQ(property.count(), 1);
    EXPECT_EQ(property.takeFirst().at(0).toInt(), 1);

    // Split Audio: the row is checked, split mode holds it, it plays, the editor opens.
    A("SplitAudio1")->trigger();
    EXPECT_TRUE(List().Row(1).Checked);
    EXPECT_EQ(window->StatusText(1), "Total selected:1");
    EXPECT_TRUE(window->Session().Modes().SplitModeOn());
    ASSERT_EQ(split.count(), 1);
    EXPECT_EQ(split.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(play.count(), 1);

    A("btnoption")->trigger();
    A("Options1")->trigger();
    A("btnhelp")->trigger();
    A("ContentsandIndex1")->trigger();
    EXPECT_EQ(options.count(), 2);
    EXPECT_EQ(help.count(), 2);
}

TEST_F(MainWindowTest, CutAudioLoadsTheSelectedRowAndReportsTheScanOnTheWindowThread) {
    ShowWindow();
    AddFiles({QString::fromStdString(Audio("a.wav", 1.0))});
    QSignalSpy started(window.get(), &Tfrmmain::cutAudioStarted);
    QSignalSpy finished(window.get(), &Tfrmmain::cutScanFinished);
    ClickRow(0);
    A("CutAudio1")->trigger();
    ASSERT_EQ(started.count(), 1);
    EXPECT_TRUE(window->Session().Modes().CutModeOn());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();

    // Deleting the row leaves cut mode.
    A("DeleteFile1")->trigger();
    EXPECT_FALSE(window->Session().Modes().CutModeOn());
}

TEST_F(MainWindowTest, OutputFolderCommands) {
    EXPECT_EQ(window->StatusText(2), QString("Output Folder:") + Path("music/").c_str());
    QString caption;
    const QString chosen = QString::fromStdString(Path("elsewhere").string());
    window->SetDirectoryPicker([&](const QString& c) {
        caption = c;
        return chosen;
    });
    A("SetOutPutFolder2")->trigger();
    EXPECT_EQ(caption, "Select output folder");
    EXPECT_EQ(window->Session().CurrentSettings().efolder, chosen.toStdString());
    EXPECT_EQ(window->StatusText(2), "Output Folder:" + chosen);

    window->SetDirectoryPicker([](const QString&) { return QString(); });
    A("SetOutPutFolder1")->trigger();
    EXPECT_EQ(window->StatusText(2), "Output Folder:" + chosen);

    A("GotoOutPutFolder2")->trigger();
    A("GotoOutPutFolder1")->trigger();
    EXPECT_EQ(opened, (QStringList{chosen, chosen}));
    // The folder pickers open where the user was.
    EXPECT_EQ(window->DirectoryPickerStart(), chosen);
    window->SetDirectoryPicker([](const QString&) { return QString(); });
    A("SetOutPutFolder1")->trigger();
    EXPECT_EQ(window->DirectoryPickerStart(), chosen) << "Set Output Folder starts at the output folder";
    const QString added = QString::fromStdString(Path("music/added").string());
    std::filesystem::create_directories(added.toStdString());
    window->SetDirectoryPicker([&](const QString&) { return added; });
    A("AddFolder1")->trigger();
    WaitAdded();
    window->SetDirectoryPicker([](const QString&) { return QString(); });
    A("AddFolder1")->trigger();
    EXPECT_EQ(window->DirectoryPickerStart(), added) << "Add Folder starts at the folder added last";

    // With the desktop's opener and no file manager, the same error box as help's.
    window->SetOpener({});
    window->SetUrlOpener([this](const QUrl& url) {
        urls << url.toString();
        return false;
    });
    A("GotoOutPutFolder2")->trigger();
    EXPECT_EQ(urls, QStringList{QUrl::fromLocalFile(chosen).toString()});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_EQ(messages[0].text, "Cannot open " + QUrl::fromLocalFile(chosen).toString() + ": the desktop has no program for it");
}

TEST(DialogFilters, WindowsFilterPairsBecomeQtNameFilters) {
    EXPECT_EQ(NameFilters("A|*.a;*.b|B Files(*.c)|*.c"), (QStringList{"A (*.a *.b)", "B Files(*.c) (*.c)"}));
    const QStringList all = DialogNameFilters();
    EXPECT_EQ(all.size(), 20);
}
