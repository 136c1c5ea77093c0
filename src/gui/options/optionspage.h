#pragma once
// One page of the options dialog: it builds its controls through the
// binder (which loads, stores and resets them through the key table) and
// keeps the controls that depend on others in step with the record.
#include "gui/options/optionsbinder.h"
#include "gui/options/optionshost.h"
#include "gui/options/optionspageid.h"

#include <initializer_list>

class QGridLayout;
class QLabel;
class QWidget;

namespace kelvora {

class OptionsPage {
public:
    OptionsPage(OptionsPageId id, OptionsBinder& binder, OptionsHost& host);
    OptionsPage(const OptionsPage&) = delete;
    OptionsPage& operator=(const OptionsPage&) = delete;
    virtual ~OptionsPage();

    OptionsPageId Id() const { return id_; }
    // The page widget, owned by the dialog's page control once added.
    QWidget* Widget() const { return widget_; }

    // Before the bound controls are shown from the record: the controls the
    // key table does not bind (rebuilt lists, the equaliser bands).
    virtual void LoadUnbound() {}
    // The controls that other controls enable or disable, from the record;
    // after loading and after every change.
    virtual void UpdateDependents() {}
    // "&Default": the page's keys back to their defaults (nothing is saved).
    virtual void Reset(const Settings& defaults);

protected:
    struct ListRow {
        const char* section;
        const char* name;
        const char* control;
        QString caption;
    };

    Settings& S() const { return binder_.S(); }
    // The page widget (object name `name`) holding a group box with the
    // caption, and the grid inside the box.
    QGridLayout* NewPage(const char* name, const QString& caption);
    // Captioned lists, one a row from `row` on: the caption spans the
    // columns before `column`, the list `span` columns from it. The next row.
    int ListRows(QGridLayout* g, int row, std::initializer_list<ListRow> rows, int column = 1, int span = 1,
                 int indent = -1);
    // A page of captioned lists only.
    void ListPage(const char* name, const QString& caption, std::initializer_list<ListRow> rows);
    static QLabel* Caption(const QString& text, QWidget* buddy);
    static QString Q(const std::string& text) { return QString::fromStdString(text); }

    OptionsBinder& binder_;
    OptionsHost& host_;

private:
    OptionsPageId id_;
    QWidget* widget_ = nullptr;
};

} // namespace kelvora
