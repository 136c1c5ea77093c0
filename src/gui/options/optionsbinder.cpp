#include "gui/options/optionsbinder.h"

#include "gui/options/listitemtexts.h"
#include "settings/settingslists.h"
#include "settings/settingsnormaliser.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kelvora {

namespace {

// The controls as they are before any settings reach them.
const Settings& Design() {
    static const Settings design = DefaultSettings(std::string());
    return design;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

OptionsBinder::OptionsBinder(QObject* owner, std::function<Settings&()> record)
    : owner_(owner), record_(std::move(record)) {}

const SettingKey& OptionsBinder::Key(const char* section, const char* name) {
    const SettingKey* key = FindSettingKey(section, name);
    if (!key) {
        std::fprintf(stderr, "options dialog: no settings key [%s] %s\n", section, name);
        std::abort();
    }
    return *key;
}

OptionsBinder::Binding& OptionsBinder::Bind(const SettingKey& key, QWidget* widget) {
    Binding& b = bindings_.emplace_back(Binding{&key, widget, building_});
    byKey_[&key] = &b;
    return b;
}

const OptionsBinder::Binding* OptionsBinder::BindingOf(const SettingKey& key) const {
    auto it = byKey_.find(&key);
    return it == byKey_.end() ? nullptr : it->second;
}

QWidget* OptionsBinder::Control(const SettingKey& key) const {
    const Binding* b = BindingOf(key);
    return b ? b->widget : nullptr;
}

QLabel* OptionsBinder::ValueLabel(const SettingKey& key) const {
    auto it = valueLabels_.find(&key);
    return it == valueLabels_.end() ? nullptr : it->second;
}

int OptionsBinder::PageOf(const SettingKey& key) const {
    const Binding* b = BindingOf(key);
    return b ? static_cast<int>(b->page) : -1;
}

void OptionsBinder::OnChange(const char* section, const char* name, std::function<void()> action) {
    actions_[&Key(section, name)].push_back(std::move(action));
}

// ---- control makers ----

QComboBox* OptionsBinder::MakeList(const char* section, const char* name, const char* control) {
    const SettingKey& key = Key(section, name);
    auto* combo = new QComboBox;
    combo->setObjectName(control);
    if (key.items) {
        for (const std::string& item : *key.items) combo->addItem(ListItemText(item));
        combo->setCurrentIndex(Design().*key.number);
    }
    const Binding& b = Bind(key, combo);
    QObject::connect(combo, &QComboBox::currentIndexChanged, owner_, [this, &b] { ControlChanged(b); });
    return combo;
}

QCheckBox* OptionsBinder::MakeCheck(const char* section, const char* name, const char* control, const QString& caption) {
    const SettingKey& key = Key(section, name);
    auto* box = new QCheckBox(caption);
    box->setObjectName(control);
    box->setChecked(Design().*key.flag);
    const Binding& b = Bind(key, box);
    QObject::connect(box, &QCheckBox::toggled, owner_, [this, &b] { ControlChanged(b); });
    return box;
}

QRadioButton* OptionsBinder::MakeRadio(const char* section, const char* name, const char* control,
                                       const QString& caption) {
    const SettingKey& key = Key(section, name);
    auto* radio = new QRadioButton(caption);
    radio->setObjectName(control);
    QButtonGroup*& group = radioGroups_[key.group];
    if (!group) group = new QButtonGroup(owner_);
    group->addButton(radio);
    radio->setChecked(Design().*key.flag);
    const Binding& b = Bind(key, radio);
    QObject::connect(radio, &QRadioButton::toggled, owner_, [this, &b] { ControlChanged(b); });
    return radio;
}

QSlider* OptionsBinder::MakeSlider(const char* section, const char* name, const char* control) {
    const SettingKey& key = Key(section, name);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(control);
    slider->setRange(key.lo, key.hi);
    slider->setValue(Design().*key.number);
    slider->setPageStep(std::max(1, (key.hi - key.lo) / 20));
    slider->setMinimumWidth(120);
    const Binding& b = Bind(key, slider);
    QObject::connect(slider, &QSlider::valueChanged, owner_, [this, &b] { ControlChanged(b); });
    return slider;
}

QSpinBox* OptionsBinder::MakeSpin(const char* section, const char* name, const char* control) {
    const SettingKey& key = Key(section, name);
    auto* spin = new QSpinBox;
    spin->setObjectName(control);
    spin->setRange(key.lo, key.hi);
    spin->setValue(Design().*key.number);
    const Binding& b = Bind(key, spin);
    QObject::connect(spin, &QSpinBox::valueChanged, owner_, [this, &b] { ControlChanged(b); });
    return spin;
}

QLineEdit* OptionsBinder::MakeText(const char* section, const char* name, const char* control, int maxLength) {
    const SettingKey& key = Key(section, name);
    auto* edit = new QLineEdit;
    edit->setObjectName(control);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setText(Q(Design().*key.text));
    const Binding& b = Bind(key, edit);
    QObject::connect(edit, &QLineEdit::textChanged, owner_, [this, &b] { ControlChanged(b); });
    return edit;
}

QLabel* OptionsBinder::MakeValueLabel(const char* section, const char* name, const char* control,
                                      const QString& caption, const QString& prefix, int divisor, const char* suffix) {
    const SettingKey& key = Key(section, name);
    auto* label = new QLabel(caption);
    label->setObjectName(control);
    valueLabels_[&key] = label;
    actions_[&key].insert(actions_[&key].begin(), [this, &key, label, prefix, divisor, suffix] {
        label->setText(prefix + Q(FormatFraction(S().*key.number, divisor)) +
                       QString::fromUtf8(suffix));
    });
    return label;
}

// ---- record and controls ----

void OptionsBinder::Store(const Binding& b) {
    Settings& s = S();
    const SettingKey& k = *b.key;
    switch (k.kind) {
    case SettingKind::Text:
        s.*k.text = static_cast<QLineEdit*>(b.widget)->text().toStdString();
        break;
    case SettingKind::Flag:
        s.*k.flag = static_cast<QAbstractButton*>(b.widget)->isChecked();
        break;
    case SettingKind::Radio:
        s.*k.flag = static_cast<QAbstractButton*>(b.widget)->isChecked();
        if (s.*k.flag)
            for (bool Settings::* other : *k.group)
                if (other != k.flag) s.*other = false;
        break;
    case SettingKind::Range:
        if (auto* slider = qobject_cast<QSlider*>(b.widget))
            s.*k.number = slider->value();
        else
            s.*k.number = static_cast<QSpinBox*>(b.widget)->value();
        break;
    case SettingKind::List:
    case SettingKind::Mp3Rate:
    case SettingKind::Index:
        s.*k.number = static_cast<QComboBox*>(b.widget)->currentIndex();
        break;
    case SettingKind::Step:
    case SettingKind::Follows:
        break;
    }
}

void OptionsBinder::Show(const Binding& b) {
    const Settings& s = S();
    const SettingKey& k = *b.key;
    switch (k.kind) {
    case SettingKind::Text:
        static_cast<QLineEdit*>(b.widget)->setText(Q(s.*k.text));
        break;
    case SettingKind::Flag:
    case SettingKind::Radio:
        static_cast<QAbstractButton*>(b.widget)->setChecked(s.*k.flag);
        break;
    case SettingKind::Range:
        if (auto* slider = qobject_cast<QSlider*>(b.widget))
            slider->setValue(s.*k.number);
        else
            static_cast<QSpinBox*>(b.widget)->setValue(s.*k.number);
        break;
    case SettingKind::List:
    case SettingKind::Mp3Rate:
    case SettingKind::Index: {
        // Choosing an item runs no action; the lists whose change matters are
        // rebuilt by their pages.
        auto* combo = static_cast<QComboBox*>(b.widget);
        QSignalBlocker block(combo);
        const int index = s.*k.number;
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        break;
    }
    case SettingKind::Step:
    case SettingKind::Follows:
        break;
    }
}

void OptionsBinder::ShowAll() {
    for (auto& [group, buttons] : radioGroups_) buttons->setExclusive(false);
    for (const Binding& b : bindings_) Show(b);
    for (auto& [group, buttons] : radioGroups_) buttons->setExclusive(true);
}

void OptionsBinder::ControlChanged(const Binding& b) {
    Store(b);
    if (b.key->kind == SettingKind::Radio && !(S().*b.key->flag)) return; // actions run when turned on
    if (auto it = actions_.find(b.key); it != actions_.end())
        for (const auto& action : it->second) action();
    ApplyRules();
    if (afterChange_) afterChange_();
}

void OptionsBinder::ApplyRules() {
    const Settings before = S();
    if (!NormaliseSettings(S())) return;
    for (const Binding& b : bindings_)
        if (b.key->flag && before.*b.key->flag != S().*b.key->flag) Show(b);
}

void OptionsBinder::ResetControl(const Binding& b, const Settings& defaults) {
    const SettingKey& k = *b.key;
    switch (k.kind) {
    case SettingKind::List: {
        auto* combo = static_cast<QComboBox*>(b.widget);
        QSignalBlocker block(combo);
        combo->setCurrentIndex(defaults.*k.number);
        Store(b);
        break;
    }
    case SettingKind::Radio:
        // Turning the group's default button on turns the others off.
        if (defaults.*k.flag) static_cast<QAbstractButton*>(b.widget)->setChecked(true);
        break;
    case SettingKind::Text:
        static_cast<QLineEdit*>(b.widget)->setText(Q(defaults.*k.text));
        break;
    case SettingKind::Flag:
        static_cast<QAbstractButton*>(b.widget)->setChecked(defaults.*k.flag);
        break;
    case SettingKind::Range:
        if (auto* slider = qobject_cast<QSlider*>(b.widget))
            slider->setValue(defaults.*k.number);
        else
            static_cast<QSpinBox*>(b.widget)->setValue(defaults.*k.number);
        break;
    case SettingKind::Mp3Rate: // the rebuilt lists keep their choices
    case SettingKind::Index:   // the encoder's lists are chosen by their page
    case SettingKind::Step:
    case SettingKind::Follows:
        break;
    }
}

void OptionsBinder::ResetPage(OptionsPageId page, const Settings& defaults) {
    for (const Binding& b : bindings_)
        if (b.page == page) ResetControl(b, defaults);
}

} // namespace kelvora
