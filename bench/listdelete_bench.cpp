// Deleting selected rows from the main window's list: N rows (10,000 by
// default) all selected, then every other run of 100 kept, removed through
// the list's Delete as the Delete key does, against the same removal from a
// QStandardItemModel under a plain QTreeView measured in the same run.
// Prints both times, their ratio and the 200 ms goal.
//   QT_QPA_PLATFORM=offscreen listdelete_bench [ROWS]
#include "catalogue/filelist.h"
#include "gui/audiolistview.h"
#include "gui/filelistmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

using namespace kelvora;

namespace {

double OwnList(int rows, bool runs) {
    FileList list;
    FileListModel model(list);
    AudioListView view(list);
    view.SetListModel(&model);
    view.resize(663, 400);
    view.show();
    for (int i = 0; i < rows; ++i) {
        FileRow row;
        row.Caption = "track " + std::to_string(i);
        list.AddRow(std::move(row));
    }
    list.SelectAll();
    if (runs)
        for (int i = 0; i < rows; ++i)
            if ((i / 100) % 2 == 1) list.SetHighlighted(static_cast<size_t>(i), false);
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    list.Delete();
    QApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double Reference(int rows, bool runs) {
    QStandardItemModel model(0, 5);
    QTreeView view;
    view.setModel(&model);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(663, 400);
    view.show();
    for (int i = 0; i < rows; ++i) model.appendRow(new QStandardItem(QString("track %1").arg(i)));
    view.selectAll();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    // From the end, one call per run, as a careful Qt program removes them.
    const int step = runs ? 100 : rows;
    for (int end = rows; end > 0; end -= runs ? 2 * step : step) {
        const int first = std::max(0, end - step);
        model.removeRows(first, end - first);
    }
    QApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
    for (const bool runs : {false, true}) {
        const double own = OwnList(rows, runs);
        const double reference = Reference(rows, runs);
        std::printf("%d rows, %s: Delete %.1f ms, QStandardItemModel %.1f ms, ratio %.2f (goal: under 200 ms)\n", rows,
                    runs ? "runs of 100" : "all selected", own, reference, reference > 0 ? own / reference : 0.0);
    }
    return 0;
}
