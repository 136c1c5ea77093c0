#include "gui/options/optionspage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace kelvora {

OptionsPage::OptionsPage(OptionsPageId id, OptionsBinder& binder, OptionsHost& host)
    : binder_(binder), host_(host), id_(id) {
    binder_.SetBuildingPage(id);
}

OptionsPage::~OptionsPage() = default;

void OptionsPage::Reset(const Settings& defaults) { binder_.ResetPage(id_, defaults); }

QLabel* OptionsPage::Caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

QGridLayout* OptionsPage::NewPage(const char* name, const QString& caption) {
    widget_ = new QWidget;
    widget_->setObjectName(name);
    auto* outer = new QVBoxLayout(widget_);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(caption);
    outer->addWidget(box);
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    return grid;
}

int OptionsPage::ListRows(QGridLayout* g, int row, std::initializer_list<ListRow> rows, int column, int span,
                          int indent) {
    for (const ListRow& r : rows) {
        QComboBox* combo = binder_.MakeList(r.section, r.name, r.control);
        QLabel* label = Caption(r.caption, combo);
        label->setIndent(indent);
        g->addWidget(label, row, 0, 1, column);
        g->addWidget(combo, row++, column, 1, span);
    }
    return row;
}

void OptionsPage::ListPage(const char* name, const QString& caption, std::initializer_list<ListRow> rows) {
    QGridLayout* g = NewPage(name, caption);
    g->setRowStretch(ListRows(g, 0, rows), 1);
}

} // namespace kelvora
