#include "gui/filelistmodel.h"

#include "session/convertersession.h"

#include "gui/filetypeicon.h"

#include <QMimeData>

namespace kelvora {

FileListModel::FileListModel(ConverterSession& session, QObject* parent)
    : QAbstractItemModel(parent), session_(session), list_(session.List()) {
    FileListEvents events;
    events.RowsAboutToBeInserted = [this](size_t first, size_t last) {
        changing_ = true;
        beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
    };
    events.RowsInserted = [this](size_t, size_t) {
        changing_ = false;
        endInsertRows();
    };
    events.RowsAboutToBeRemoved = [this](size_t first, size_t last) {
        changing_ = true;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
    };
    events.RowsRemoved = [this](size_t, size_t) {
        changing_ = false;
        endRemoveRows();
    };
    events.RowAboutToBeMoved = [this](size_t from, size_t before) {
        changing_ = true;
        beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(before));
    };
    events.RowMoved = [this](size_t, size_t) {
        changing_ = false;
        endMoveRows();
    };
    events.RowsChanged = [this](size_t first, size_t last, unsigned changes) {
        QList<int> roles;
        if (changes & RowCheck) roles << Qt::CheckStateRole;
        if (changes & (RowCaption | RowColumns)) roles << Qt::DisplayRole << Qt::ToolTipRole;
        if (!roles.isEmpty())
            emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), columnCount() - 1),
                             roles);
        if (changes & (RowHighlight | RowFocus)) emit rowStatesChanged(static_cast<int>(first), static_cast<int>(last));
    };
    session_.SetListEvents(std::move(events));
}

FileListModel::~FileListModel() { session_.SetListEvents({}); }

QModelIndex FileListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return createIndex(row, column);
}

QModelIndex FileListModel::parent(const QModelIndex&) const { return {}; }

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.Count());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FileList::ColumnSpecs.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FileRow& row = list_.Row(static_cast<size_t>(index.row()));
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (column == 0) {
            if (role == Qt::ToolTipRole && row.Item) return QString::fromStdString(row.Item->FileName);
            return QString::fromStdString(row.Caption);
        }
        return QString::fromStdString(row.Columns[static_cast<size_t>(column - 1)]);
    case Qt::CheckStateRole:
        if (column == 0) return row.Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (column == 0) return FileTypeIcon(row.IconKey);
        return {};
    default:
        return {};
    }
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
    session_.SetRowChecked(static_cast<size_t>(index.row()), value.toInt() == Qt::Checked);
    session_.ListClicked();
    return true;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    // The list's own captions, for the translations.
    [[maybe_unused]] static constexpr const char* captions[] = {QT_TR_NOOP("File Name"), QT_TR_NOOP("Length"), QT_TR_NOOP("Size"),
                                                                QT_TR_NOOP("Type"), QT_TR_NOOP("File Information")};
    return tr(FileList::ColumnSpecs[static_cast<size_t>(section)].Caption);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QStringList FileListModel::mimeTypes() const { return {RowsMimeType, "text/uri-list"}; }

// A drag inside the list moves the focused row; the data only marks the
// drag as the list's own.
QMimeData* FileListModel::mimeData(const QModelIndexList&) const {
    auto* data = new QMimeData;
    data->setData(RowsMimeType, QByteArray::number(list_.FocusedIndex()));
    return data;
}

Qt::DropActions FileListModel::supportedDropActions() const {
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

} // namespace kelvora
