#pragma once
// The options dialog's controls bound to the keys of the settings table:
// each control is made for its key, writes the record when the user changes
// it, is shown from the record, and goes back to the key's default on
// "&Default". Actions added with OnChange run after the record took a new
// value; then the rules between keys (NormaliseSettings) are applied.
#include "gui/options/optionspageid.h"
#include "settings/settingskeys.h"

#include <QString>

#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QRadioButton;
class QSlider;
class QSpinBox;
class QWidget;

namespace kelvora {

class OptionsBinder {
public:
    struct Binding {
        const SettingKey* key = nullptr;
        QWidget* widget = nullptr;
        OptionsPageId page = OptionsPageId::Output;
    };

    // owner: the parent of the radio groups and the context of every
    // connection; record: the settings record the controls edit.
    OptionsBinder(QObject* owner, std::function<Settings&()> record);
    OptionsBinder(const OptionsBinder&) = delete;
    OptionsBinder& operator=(const OptionsBinder&) = delete;

    Settings& S() const { return record_(); }
    // The key by section and name; a name the table lacks is a programming
    // error and stops the program.
    static const SettingKey& Key(const char* section, const char* name);

    // The page the controls made from now on belong to.
    void SetBuildingPage(OptionsPageId page) { building_ = page; }
    // Runs after every change a control makes, once the rules were applied.
    void SetAfterChange(std::function<void()> action) { afterChange_ = std::move(action); }

    // Control makers: the object name is the control's design name, the
    // starting value the default.
    QComboBox* MakeList(const char* section, const char* name, const char* control);
    QCheckBox* MakeCheck(const char* section, const char* name, const char* control, const QString& caption);
    QRadioButton* MakeRadio(const char* section, const char* name, const char* control, const QString& caption);
    QSlider* MakeSlider(const char* section, const char* name, const char* control);
    QSpinBox* MakeSpin(const char* section, const char* name, const char* control);
    QLineEdit* MakeText(const char* section, const char* name, const char* control, int maxLength);
    // The label of a slider: its design caption, then prefix + position /
    // divisor + suffix after every change.
    QLabel* MakeValueLabel(const char* section, const char* name, const char* control, const QString& caption,
                           const QString& prefix, int divisor, const char* suffix);
    // Runs `action` after the record took the key's new value (for a radio
    // button: when it was turned on).
    void OnChange(const char* section, const char* name, std::function<void()> action);

    QWidget* Control(const SettingKey& key) const;
    template <class W> W* Widget(const char* section, const char* name) const {
        return static_cast<W*>(Control(Key(section, name)));
    }
    QLabel* ValueLabel(const SettingKey& key) const;
    // The page of the key's control; -1 for a key without one.
    int PageOf(const SettingKey& key) const;

    // Every control from the record; a control whose value changes runs its
    // action, a list choice does not.
    void ShowAll();
    // Every control of the page to its key's default, as ShowAll does.
    void ResetPage(OptionsPageId page, const Settings& defaults);
    // The rules between keys, shown on the controls they changed.
    void ApplyRules();

private:
    Binding& Bind(const SettingKey& key, QWidget* widget);
    const Binding* BindingOf(const SettingKey& key) const;
    void Store(const Binding& b);
    void Show(const Binding& b);
    void ControlChanged(const Binding& b);
    void ResetControl(const Binding& b, const Settings& defaults);

    QObject* owner_;
    std::function<Settings&()> record_;
    std::function<void()> afterChange_;
    OptionsPageId building_ = OptionsPageId::Output;
    std::deque<Binding> bindings_;
    std::unordered_map<const SettingKey*, const Binding*> byKey_;
    std::unordered_map<const SettingKey*, std::vector<std::function<void()>>> actions_;
    std::unordered_map<const SettingKey*, QLabel*> valueLabels_;
    std::unordered_map<const RadioGroup*, QButtonGroup*> radioGroups_;
};

} // namespace kelvora
