#include "gui/tfrmsplit.h"

#include "gui/messagebox.h"
#include "session/convertersession.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kelvora {

Tfrmsplit::Tfrmsplit(ConverterSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("frmsplit"));
    setWindowTitle(tr("Split Editor"));
    // A tool window stays above its main window without blocking it: the
    // user keeps playing and seeking while adding stamps.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    ShowError = [this](const QString& message) { ShowMessage(this, MessageKind::Error, message); };

    auto spin = [this](const char* name, int maximum, const QString& tip) {
        auto* box = new QSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, maximum);
        box->setAccelerated(true);
        box->setToolTip(tip);
        return box;
    };
    hedit = spin("hedit", 24, tr("Hours from the start of the file"));
    medit = spin("medit", 59, tr("Minutes"));
    sedit = spin("sedit", 59, tr("Seconds"));
    for (QSpinBox* box : {hedit, medit, sedit})
        connect(box, &QSpinBox::valueChanged, this,
                [this] { session_.SetSplitTime(hedit->value(), medit->value(), sedit->value()); });

    splitlist = new QListWidget(this);
    splitlist->setObjectName(QStringLiteral("splitlist"));
    splitlist->setSelectionMode(QAbstractItemView::SingleSelection);
    splitlist->setToolTip(tr("The file is cut at the checked time-stamps; "
                             "select one to load its time above"));
    connect(splitlist, &QListWidget::itemSelectionChanged, this, &Tfrmsplit::splitlistClick);
    connect(splitlist, &QListWidget::itemChanged, this, &Tfrmsplit::splitlistItemChanged);

    btnadd = new QPushButton(tr("Add time-stamp "), this);
    btndel = new QPushButton(tr("Del time-stamp "), this);
    btnedit = new QPushButton(tr("Edit time-stamp "), this);
    btnadd->setObjectName(QStringLiteral("btnadd"));
    btndel->setObjectName(QStringLiteral("btndel"));
    btnedit->setObjectName(QStringLiteral("btnedit"));
    btnadd->setToolTip(tr("Add the time above as a split point"));
    btndel->setToolTip(tr("Remove the selected time-stamp (Delete)"));
    btnedit->setToolTip(tr("Give the selected time-stamp the time above"));
    // Enter in a spin box adds its time.
    btnadd->setDefault(true);
    btndel->setAutoDefault(false);
    btnedit->setAutoDefault(false);
    connect(btnadd, &QPushButton::clicked, this, &Tfrmsplit::btnaddClick);
    connect(btndel, &QPushButton::clicked, this, &Tfrmsplit::btndelClick);
    connect(btnedit, &QPushButton::clicked, this, &Tfrmsplit::btneditClick);

    auto* remove = new QAction(splitlist);
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, &Tfrmsplit::btndelClick);
    splitlist->addAction(remove);

    auto* time = new QGridLayout;
    const std::pair<const char*, QSpinBox*> spins[] = {{QT_TR_NOOP("Hour"), hedit}, {QT_TR_NOOP("Min"), medit}, {QT_TR_NOOP("Sec"), sedit}};
    int column = 0;
    for (const auto& [caption, box] : spins) {
        auto* label = new QLabel(tr(caption), this);
        label->setBuddy(box);
        time->addWidget(label, 0, column);
        time->addWidget(box, 1, column);
        time->setColumnStretch(column, 1);
        ++column;
    }
    auto* commands = new QVBoxLayout;
    commands->addWidget(btnadd);
    commands->addWidget(btndel);
    commands->addWidget(btnedit);
    commands->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(splitlist, 1);
    body->addLayout(commands);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 8);
    form->addLayout(time);
    form->addLayout(body, 1);
    resize(DesignWidth, DesignHeight);

    Rebuild();
}

const SplitEditor& Tfrmsplit::Editor() const { return session_.SplitTable(); }

bool Tfrmsplit::OpenFor(size_t row) {
    const EditModeDrivers& modes = session_.Modes();
    const FileList& list = session_.List();
    if (!modes.SplitModeOn() || row >= list.Count() || list.Row(row).Item.get() != modes.SplitEntry()) return false;
    session_.ShowSplitEditor();
    Rebuild();
    hedit->setFocus();
    show();
    raise();
    activateWindow();
    emit pointsChanged();
    return true;
}

void Tfrmsplit::CloseEditor() {
    hide();
    Rebuild();
    emit pointsChanged();
}

void Tfrmsplit::btnaddClick() {
    const int before = Editor().RowCount();
    const std::string message = session_.AddSplitPoint();
    if (!message.empty()) {
        if (ShowError) ShowError(QString::fromStdString(message));
        return;
    }
    if (Editor().RowCount() == before) return; // a time of 0 adds nothing
    Rebuild();
    emit pointsChanged();
}

void Tfrmsplit::btndelClick() {
    const int row = SelectedRow();
    if (row < 0) return;
    session_.DeleteSplitPoint(row);
    Rebuild();
    emit pointsChanged();
}

void Tfrmsplit::btneditClick() {
    if (Editor().RememberedRow() < 0) return;
    session_.EditSplitPoint();
    Rebuild();
    emit pointsChanged();
}

void Tfrmsplit::splitlistClick() {
    if (rebuilding_) return;
    session_.SelectSplitPoint(SelectedRow());
    ShowSpins();
    btnedit->setEnabled(Editor().EditEnabled());
}

void Tfrmsplit::splitlistItemChanged(QListWidgetItem* item) {
    if (rebuilding_) return;
    const int row = splitlist->row(item);
    const bool checked = item->checkState() == Qt::Checked;
    if (Editor().IsChecked(row) == checked) return;
    session_.CheckSplitPoint(row, checked);
    emit pointsChanged();
}

int Tfrmsplit::SelectedRow() const {
    const QList<QListWidgetItem*> selected = splitlist->selectedItems();
    int first = -1;
    for (const QListWidgetItem* item : selected) {
        const int row = splitlist->row(item);
        if (first < 0 || row < first) first = row;
    }
    return first;
}

void Tfrmsplit::ShowSpins() {
    const SplitEditor& editor = Editor();
    const QSignalBlocker h(hedit), m(medit), s(sedit);
    hedit->setValue(editor.hedit);
    medit->setValue(editor.medit);
    sedit->setValue(editor.sedit);
}

void Tfrmsplit::Rebuild() {
    const SplitEditor& editor = Editor();
    rebuilding_ = true;
    splitlist->clear();
    for (int row = 0; row < editor.RowCount(); ++row) {
        // The editor's row text, in the language shown.
        const QString stamp = QString::fromStdString(StampText(editor.SplitPoints[row]));
        auto* item = new QListWidgetItem(tr("Audio Track %1 Stamp:%2").arg(row + 1).arg(stamp), splitlist);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(editor.IsChecked(row) ? Qt::Checked : Qt::Unchecked);
    }
    rebuilding_ = false;
    ShowSpins();
    btnedit->setEnabled(editor.EditEnabled());
}

} // namespace kelvora
