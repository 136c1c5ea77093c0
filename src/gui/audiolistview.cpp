#include "gui/audiolistview.h"

#include "gui/filelistmodel.h"
#include "gui/translations.h"
#include "session/convertersession.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace kelvora {

AudioListView::AudioListView(ConverterSession& session, QWidget* parent)
    : QTreeView(parent), session_(session), list_(session.List()) {
    setObjectName("audiolist");
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // File Information takes the spare width; no scroll bar while the columns fit.
    header()->setStretchLastSection(true);
    designedPalette_ = palette();
    designedPalette_.setColor(QPalette::Base, Qt::white);
    designedPalette_.setColor(QPalette::AlternateBase, QColor(0xEB, 0xEB, 0xEB));
    setPalette(designedPalette_);
}

void AudioListView::UseDesignedRowColours(bool designed) {
    if (designed == designedRows_) return;
    designedRows_ = designed;
    setPalette(designed ? designedPalette_ : QPalette());
    // The viewport keeps the colours handed down before unless told too.
    viewport()->setPalette(QPalette());
}

void AudioListView::SetListModel(FileListModel* model) {
    listModel_ = model;
    setModel(model);
    for (size_t c = 0; c < FileList::ColumnSpecs.size(); ++c)
        if (const int width = FileList::ColumnSpecs[c].Width; width > 0) setColumnWidth(static_cast<int>(c), width);
    connect(model, &FileListModel::rowStatesChanged, this, &AudioListView::MirrorRows);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &AudioListView::FocusFromView, Qt::QueuedConnection);
}

bool AudioListView::ListChanging() const { return listModel_ && model() == listModel_ && listModel_->Changing(); }

void AudioListView::FocusFromView() {
    if (!selectionModel() || ListChanging()) return;
    const QModelIndex current = selectionModel()->currentIndex();
    mirroring_ = true;
    session_.SetFocusedRow(current.isValid() ? current.row() : -1);
    mirroring_ = false;
}

// The list changed which rows are highlighted or focused: the view's
// selection follows without reporting back.
void AudioListView::MirrorRows(int first, int last) {
    QItemSelectionModel* selection = selectionModel();
    // The view's own change coming back: the view's current row is newer
    // than the list's focused row while the selection moves.
    if (mirroring_ || !selection || !model() || first > last) return;
    mirroring_ = true;
    const int lastColumn = model()->columnCount() - 1;
    selection->select(QItemSelection(model()->index(first, 0), model()->index(last, lastColumn)),
                      QItemSelectionModel::Deselect);
    // One range per run of highlighted rows: a selection of single rows
    // makes every later removal walk all of them.
    QItemSelection highlighted;
    for (int r = first; r <= last; ++r) {
        if (!list_.Row(static_cast<size_t>(r)).Highlighted) continue;
        const int runStart = r;
        while (r < last && list_.Row(static_cast<size_t>(r + 1)).Highlighted) ++r;
        highlighted.select(model()->index(runStart, 0), model()->index(r, lastColumn));
    }
    selection->select(highlighted, QItemSelectionModel::Select);
    const int focused = list_.FocusedIndex();
    if (focused >= 0 && selection->currentIndex().row() != focused)
        selection->setCurrentIndex(model()->index(focused, 0), QItemSelectionModel::NoUpdate);
    mirroring_ = false;
    viewport()->update();
}

void AudioListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    // Rows going away leave the selection by themselves; the list already
    // knows.
    if (mirroring_ || ListChanging()) return;
    mirroring_ = true;
    std::vector<bool> rows(list_.Count(), false);
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (index.row() >= 0 && static_cast<size_t>(index.row()) < rows.size()) rows[static_cast<size_t>(index.row())] = true;
    session_.SetSelectedRows(rows);
    mirroring_ = false;
    session_.ListClicked();
}

void AudioListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (mirroring_ || ListChanging()) return;
    mirroring_ = true;
    session_.SetFocusedRow(current.isValid() ? current.row() : -1);
    mirroring_ = false;
}

// Space and Enter belong to the list while it has the focus: the window's
// Pause shortcut on Space gives way here.
bool AudioListView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            event->accept();
            return true;
        }
    }
    return QTreeView::event(event);
}

void AudioListView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Space) {
        ToggleSelectedChecks();
        return;
    }
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (const int row = list_.FocusedIndex(); row >= 0) emit rowActivated(row);
        return;
    }
    QTreeView::keyPressEvent(event);
}

// The selected rows all take the opposite of the focused row's mark (of the
// first selected row's without a focused one among them).
void AudioListView::ToggleSelectedChecks() {
    std::vector<size_t> rows;
    for (size_t i = 0; i < list_.Count(); ++i)
        if (list_.Row(i).Highlighted) rows.push_back(i);
    const int focused = list_.FocusedIndex();
    if (rows.empty() && focused >= 0) rows.push_back(static_cast<size_t>(focused));
    if (rows.empty()) return;
    const bool focusedSelected = focused >= 0 && list_.Row(static_cast<size_t>(focused)).Highlighted;
    const size_t model = focusedSelected ? static_cast<size_t>(focused) : rows.front();
    const bool checked = !list_.Row(model).Checked;
    for (size_t r : rows) session_.SetRowChecked(r, checked);
    session_.ListClicked();
}

// A row dragged inside the list is only moved by the drop; nothing is
// removed when the drag ends.
void AudioListView::startDrag(Qt::DropActions) {
    if (!model() || list_.FocusedIndex() < 0) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(selectedIndexes()));
    drag->exec(Qt::MoveAction);
}

bool AudioListView::AcceptDrag(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (event->source() == this && data->hasFormat(FileListModel::RowsMimeType)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return true;
    }
    if (event->source() != this && data->hasUrls()) {
        if (event->possibleActions() & Qt::CopyAction)
            event->setDropAction(Qt::CopyAction);
        else if (event->possibleActions() & Qt::LinkAction)
            event->setDropAction(Qt::LinkAction);
        else
            return false;
        event->accept();
        return true;
    }
    return false;
}

void AudioListView::dragEnterEvent(QDragEnterEvent* event) {
    if (!AcceptDrag(event)) event->ignore();
}

void AudioListView::dragMoveEvent(QDragMoveEvent* event) {
    if (!AcceptDrag(event)) event->ignore();
}

void AudioListView::dropEvent(QDropEvent* event) {
    if (!AcceptDrag(event)) {
        event->ignore();
        return;
    }
    if (event->source() == this) {
        emit rowDropped(indexAt(event->position().toPoint()).row());
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (!paths.isEmpty()) emit filesDropped(paths);
}

void AudioListView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (model() && model()->rowCount() > 0) return;
    QPainter painter(viewport());
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSize(20);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawText(QRect(160, 120, viewport()->width(), viewport()->height()), Qt::AlignLeft | Qt::AlignTop,
                     EngineText(FileList::EmptyHint));
}

} // namespace kelvora
