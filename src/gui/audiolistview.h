#pragma once
// The list `audiolist`: a report-style view of the file list with check
// boxes, whole-row selection of several rows, alternating row colours and
// the hint on an empty list. Its selection and current row mirror the
// list's highlighted and focused rows both ways; it keeps no state of its
// own. Files and folders dropped from a file manager come out as
// filesDropped, a drag of a row inside the list as rowDropped. Space
// toggles the selected rows' check marks, Enter plays the focused row.
#include "catalogue/filelist.h"

#include <QPalette>
#include <QStringList>
#include <QTreeView>

namespace kelvora {

class ConverterSession;
class FileListModel;

class AudioListView : public QTreeView {
    Q_OBJECT
public:
    AudioListView(ConverterSession& session, QWidget* parent = nullptr);
    // The rows white and light grey as designed (under the skins), or in the
    // application's colours (the desktop's own look).
    void UseDesignedRowColours(bool designed);

    void SetListModel(FileListModel* model);

signals:
    // Local paths of the dropped URLs, in the order given.
    void filesDropped(const QStringList& paths);
    // A row dragged inside the list was dropped over row `target`, or
    // below the last row (-1).
    void rowDropped(int target);
    // Enter on the focused row (played as a double-click plays it).
    void rowActivated(int row);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MirrorRows(int first, int last);
    // Space: the check marks of the selected rows.
    void ToggleSelectedChecks();
    // The view moved its current row itself (its row went away): the list's
    // focused row follows once the list has finished changing.
    void FocusFromView();
    bool ListChanging() const;
    // Accepts the drag as a move inside the list or a copy (or link) of
    // files from outside; false when it is neither.
    bool AcceptDrag(QDropEvent* event);

    ConverterSession& session_;
    const FileList& list_;
    FileListModel* listModel_ = nullptr;
    bool mirroring_ = false;
    QPalette designedPalette_;
    bool designedRows_ = true;
};

} // namespace kelvora
