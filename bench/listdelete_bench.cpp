// Deleting selected rows from the main window's list: N rows (10,000 by
// default) all selected, then every other run of 100 kept, removed through
// the list's Delete as the Delete key does, against the same removal from a
// QStandardItemModel under a plain QTreeView measured in the same run.
// Prints both times, their ratio and the 200 ms goal.
//   QT_QPA_PLATFORM=offscreen listdelete_bench [ROWS]
#include "gui/audiolistview.h"
#include "gui/filelistmodel.h"
#include "session/convertersession.h"
#include "support/sessionseam.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

using namespace kelvora;

namespace {

class QuietHost : public HeadlessHost {
public:
    void SetStatus(const std::string&) override {}
    void ShowError(const std::string&) override {}
    void ShowInformation(const std::string&) override {}
};

double OwnList(int rows, bool runs) {
    QuietHost host;
    ConverterSession session(host);
    FileList& list = SessionTestSeam::Rows(session);
    FileListModel model(session);
    AudioListView view(session);
    view.SetListModel(&model);
    view.resize(663, 400);
    view.show();
    for (int i = 0; i < rows; ++i) {
        FileRow row;
        row.Caption = "track " + std::to_string(i);
        list.AddRow(std::move(row));
    }
    session.SelectAll();
    if (runs)
        for (int i = 0; i < rows; ++i)
            if ((i / 100) % 2 == 1) session.SetRowSelected(static_cast<size_t>(i), false);
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    session.DeleteRows();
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
