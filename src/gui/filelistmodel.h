#pragma once
// The Qt item model of the file list: five columns over FileList's rows,
// following the list's row events one to one (it never resets). The check
// box of column 0 goes to the session's list and counts as a click in it.
// Highlight and focus live in the list too; the model passes their changes
// on as rowStatesChanged, for the view to mirror in its selection.
#include "catalogue/filelist.h"

#include <QAbstractItemModel>

namespace kelvora {

class ConverterSession;

class FileListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr const char* RowsMimeType = "application/x-kelvora-rows";

    explicit FileListModel(ConverterSession& session, QObject* parent = nullptr);
    ~FileListModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;

    // True between the list's "about to" event of an insert, removal or
    // move and the event that ends it: a view must not write its selection
    // back into rows that are changing.
    bool Changing() const { return changing_; }

signals:
    // Rows first..last changed their highlight or focus in the list.
    void rowStatesChanged(int first, int last);

private:
    ConverterSession& session_;
    const FileList& list_;
    bool changing_ = false;
};

} // namespace kelvora
