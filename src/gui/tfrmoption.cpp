#include "gui/tfrmoption.h"

#include "conversion/effectschain.h"
#include "conversion/outputfolder.h"
#include "conversion/outputnaming.h"
#include "gui/messagebox.h"
#include "session/convertersession.h"
#include "settings/settingslists.h"
#include "settings/settingsnormaliser.h"
#include "settings/settingsstore.h"
#include "settings/userfolders.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <tuple>

namespace kelvora {

namespace {

// The page of each section of kelv.ini.
int PageOfSection(std::string_view section) {
    static constexpr std::pair<std::string_view, int> pages[]{
        {"output", 0}, {"misc", 1}, {"dsp", 2},      {"equ", 3},  {"wave", 4}, {"mp3", 5},  {"wma", 6},  {"ogg", 7},
        {"ape", 8},    {"flac", 9}, {"falc", 9},     {"wavpack", 10}, {"mpc", 11}, {"aac", 12}, {"cue", 13}};
    for (const auto& [name, page] : pages)
        if (name == section) return page;
    return -1;
}

// The controls as they are before any settings reach them.
const Settings& Design() {
    static const Settings design = DefaultSettings(std::string());
    return design;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Gives each labelled control of a page an accelerator of its own: the first
// letter of a word of its caption that no other control of the dialog's page
// (or its buttons) uses yet, else any unused letter of the caption.
void AssignAccelerators(QWidget* page, QString used) {
    auto pick = [&used](const QString& text) -> QString {
        if (text.contains('&')) return text;
        auto free = [&used](QChar c) { return c.isLetterOrNumber() && !used.contains(c.toLower()); };
        int at = -1;
        for (int i = 0; i < text.size() && at < 0; ++i)
            if ((i == 0 || !text[i - 1].isLetterOrNumber()) && free(text[i])) at = i;
        for (int i = 0; i < text.size() && at < 0; ++i)
            if (free(text[i])) at = i;
        if (at < 0) return text;
        used += text[at].toLower();
        return text.left(at) + '&' + text.mid(at);
    };
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy()) label->setText(pick(label->text()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!qobject_cast<QToolButton*>(button)) button->setText(pick(button->text()));
        }
    }
}

QLabel* Caption(const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setBuddy(buddy);
    return label;
}

} // namespace

int Tfrmoption::PageOf(const SettingKey& key) { return key.section ? PageOfSection(key.section) : -1; }

Tfrmoption::Tfrmoption(ConverterSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setObjectName("frmoption");
    setWindowTitle("Options");
    setModal(true);
    prompts_.PickFolder = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, "Select a directory to store output files", start);
    };
    prompts_.PickSoundFont = [](QWidget* parent, const QString& start) {
        return QFileDialog::getOpenFileName(parent, "Use Custom Sound Font (SF2) for MIDI:", start,
                                            "SF2/SF2PACK (*.sf2 *.sf2pack)");
    };
    prompts_.Information = [](QWidget* parent, const QString& text) {
        ShowMessage(parent, MessageKind::Information, text);
    };
    prompts_.Error = [](QWidget* parent, const QString& text) { ShowMessage(parent, MessageKind::Error, text); };

    treeopt_ = new QTreeWidget;
    treeopt_->setObjectName("treeopt");
    pages_ = new QStackedWidget;
    pages_->setObjectName("sPageControl1");
    BuildOutputPage();
    BuildMiscPage();
    BuildDspPage();
    BuildEqualizerPage();
    BuildWavPage();
    BuildMp3Page();
    BuildWmaPage();
    BuildOggPage();
    BuildApePage();
    BuildFlacPage();
    BuildWavpackPage();
    BuildMpcPage();
    BuildAacPage();
    BuildCuePage();
    BuildTree();

    sButton1_ = new QPushButton("&Default");
    sButton1_->setObjectName("sButton1");
    sButton1_->setToolTip("Set the controls of this page to their default values");
    Btnok_ = new QPushButton("&Apply");
    Btnok_->setObjectName("Btnok");
    Btnok_->setToolTip("Save the settings and close");
    sButton2_ = new QPushButton("&Ok");
    sButton2_->setObjectName("sButton2");
    sButton2_->setToolTip("Close; the changes stay in effect until the program ends but are not saved");
    sButton2_->setDefault(true);
    connect(sButton1_, &QPushButton::clicked, this, &Tfrmoption::sButton1Click);
    connect(Btnok_, &QPushButton::clicked, this, &Tfrmoption::BtnokClick);
    connect(sButton2_, &QPushButton::clicked, this, &Tfrmoption::sButton2Click);

    auto* product = new QLabel("Kelvora");
    product->setObjectName("lproduct");
    QFont font = product->font();
    font.setBold(true);
    font.setItalic(true);
    font.setPointSizeF(font.pointSizeF() * 1.6);
    product->setFont(font);
    product->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(treeopt_, 0, 0);
    grid->addWidget(pages_, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sButton1_);
    buttons->addWidget(Btnok_);
    buttons->addWidget(sButton2_);
    grid->addWidget(product, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->setColumnStretch(1, 1);
    treeopt_->setFixedWidth(140);

    for (int i = 0; i < pages_->count(); ++i) AssignAccelerators(pages_->widget(i), "dao");
    setFixedSize(DesignWidth, DesignHeight);

    LoadFromSettings();
}

Tfrmoption::~Tfrmoption() = default;

void Tfrmoption::SetPrompts(Prompts prompts) {
    if (prompts.PickFolder) prompts_.PickFolder = std::move(prompts.PickFolder);
    if (prompts.PickSoundFont) prompts_.PickSoundFont = std::move(prompts.PickSoundFont);
    if (prompts.Information) prompts_.Information = std::move(prompts.Information);
    if (prompts.Error) prompts_.Error = std::move(prompts.Error);
}

Settings& Tfrmoption::S() { return session_.CurrentSettings(); }

const SettingKey& Tfrmoption::Key(const char* section, const char* name) const {
    const SettingKey* key = FindSettingKey(section, name);
    if (!key) {
        std::fprintf(stderr, "options dialog: no settings key [%s] %s\n", section, name);
        std::abort();
    }
    return *key;
}

Tfrmoption::Binding& Tfrmoption::Bind(const SettingKey& key, QWidget* widget) {
    Binding& b = bindings_.emplace_back(Binding{&key, widget});
    byKey_[&key] = &b;
    return b;
}

Tfrmoption::Binding* Tfrmoption::BindingOf(const SettingKey& key) {
    auto it = byKey_.find(&key);
    return it == byKey_.end() ? nullptr : it->second;
}

Tfrmoption::Binding* Tfrmoption::BindingOf(const char* section, const char* name) {
    return BindingOf(Key(section, name));
}

QWidget* Tfrmoption::Control(const SettingKey& key) const {
    auto it = byKey_.find(&key);
    return it == byKey_.end() ? nullptr : it->second->widget;
}

QLabel* Tfrmoption::ValueLabel(const SettingKey& key) const {
    auto it = valueLabels_.find(&key);
    return it == valueLabels_.end() ? nullptr : it->second;
}

void Tfrmoption::OnChange(const char* section, const char* name, std::function<void()> action) {
    actions_[&Key(section, name)].push_back(std::move(action));
}

// ---- control makers ----

QComboBox* Tfrmoption::MakeList(const char* section, const char* name, const char* control) {
    const SettingKey& key = Key(section, name);
    auto* combo = new QComboBox;
    combo->setObjectName(control);
    if (key.items) {
        for (const std::string& item : *key.items) combo->addItem(Q(item));
        combo->setCurrentIndex(Design().*key.number);
    }
    Binding& b = Bind(key, combo);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, &b] { ControlChanged(b); });
    return combo;
}

QCheckBox* Tfrmoption::MakeCheck(const char* section, const char* name, const char* control, const char* caption) {
    const SettingKey& key = Key(section, name);
    auto* box = new QCheckBox(QString::fromUtf8(caption));
    box->setObjectName(control);
    box->setChecked(Design().*key.flag);
    Binding& b = Bind(key, box);
    connect(box, &QCheckBox::toggled, this, [this, &b] { ControlChanged(b); });
    return box;
}

QRadioButton* Tfrmoption::MakeRadio(const char* section, const char* name, const char* control, const char* caption) {
    const SettingKey& key = Key(section, name);
    auto* radio = new QRadioButton(QString::fromUtf8(caption));
    radio->setObjectName(control);
    QButtonGroup*& group = radioGroups_[key.group];
    if (!group) group = new QButtonGroup(this);
    group->addButton(radio);
    radio->setChecked(Design().*key.flag);
    Binding& b = Bind(key, radio);
    connect(radio, &QRadioButton::toggled, this, [this, &b] { ControlChanged(b); });
    return radio;
}

QSlider* Tfrmoption::MakeSlider(const char* section, const char* name, const char* control) {
    const SettingKey& key = Key(section, name);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(control);
    slider->setRange(key.lo, key.hi);
    slider->setValue(Design().*key.number);
    slider->setPageStep(std::max(1, (key.hi - key.lo) / 20));
    slider->setMinimumWidth(120);
    Binding& b = Bind(key, slider);
    connect(slider, &QSlider::valueChanged, this, [this, &b] { ControlChanged(b); });
    return slider;
}

QSpinBox* Tfrmoption::MakeSpin(const char* section, const char* name, const char* control) {
    const SettingKey& key = Key(section, name);
    auto* spin = new QSpinBox;
    spin->setObjectName(control);
    spin->setRange(key.lo, key.hi);
    spin->setValue(Design().*key.number);
    Binding& b = Bind(key, spin);
    connect(spin, &QSpinBox::valueChanged, this, [this, &b] { ControlChanged(b); });
    return spin;
}

QLineEdit* Tfrmoption::MakeText(const char* section, const char* name, const char* control, int maxLength) {
    const SettingKey& key = Key(section, name);
    auto* edit = new QLineEdit;
    edit->setObjectName(control);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setText(Q(Design().*key.text));
    Binding& b = Bind(key, edit);
    connect(edit, &QLineEdit::textChanged, this, [this, &b] { ControlChanged(b); });
    return edit;
}

QLabel* Tfrmoption::MakeValueLabel(const char* section, const char* name, const char* control, const char* caption,
                                   const char* prefix, int divisor, const char* suffix) {
    const SettingKey& key = Key(section, name);
    auto* label = new QLabel(QString::fromUtf8(caption));
    label->setObjectName(control);
    valueLabels_[&key] = label;
    actions_[&key].insert(actions_[&key].begin(), [this, &key, label, prefix, divisor, suffix] {
        label->setText(QString::fromUtf8(prefix) + Q(FormatFraction(S().*key.number, divisor)) +
                       QString::fromUtf8(suffix));
    });
    return label;
}

// ---- record and controls ----

void Tfrmoption::Store(const Binding& b) {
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
        break;
    }
}

void Tfrmoption::Show(const Binding& b) {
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
        // rebuilt by the caller.
        auto* combo = static_cast<QComboBox*>(b.widget);
        QSignalBlocker block(combo);
        const int index = s.*k.number;
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        break;
    }
    case SettingKind::Step:
        break;
    }
}

void Tfrmoption::ControlChanged(const Binding& b) {
    Store(b);
    if (b.key->kind == SettingKind::Radio && !(S().*b.key->flag)) return; // actions run when turned on
    if (auto it = actions_.find(b.key); it != actions_.end())
        for (const auto& action : it->second) action();
    ApplyRules();
}

void Tfrmoption::ApplyRules() {
    const Settings before = S();
    if (NormaliseSettings(S()))
        for (const Binding& c : bindings_)
            if (c.key->flag && before.*c.key->flag != S().*c.key->flag) Show(c);
    UpdateCueEmbedBox();
}

void Tfrmoption::ResetControl(const Binding& b, const Settings& defaults) {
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
    case SettingKind::Index:   // the encoder's lists are chosen below
    case SettingKind::Step:
        break;
    }
}

void Tfrmoption::LoadFromSettings() {
    Refresh();
    EmitOutputFolder();
    EmitSkin();
}

void Tfrmoption::Refresh() {
    NormaliseSettings(S());
    loading_ = true;
    for (auto& [group, buttons] : radioGroups_) buttons->setExclusive(false);
    FillMp3Combos();
    FillWmaCombos();
    for (const Binding& b : bindings_) Show(b);
    for (auto& [group, buttons] : radioGroups_) buttons->setExclusive(true);
    for (int band = 0; band < 10; ++band) eq_[band]->setValue(S().EqBand(band));
    loading_ = false;
    UpdateMp3Controls();
    Mp3AbrClick();
    UpdateOggControls();
    UpdateCueEmbedBox();
}

void Tfrmoption::SetItems(QComboBox* combo, const std::vector<int>& values, const char* suffix, int choice) {
    QSignalBlocker block(combo);
    combo->clear();
    for (int v : values) combo->addItem(QString::number(v) + QString::fromUtf8(suffix));
    combo->setCurrentIndex(choice >= 0 && choice < combo->count() ? choice : -1);
}

void Tfrmoption::FillMp3Combos() {
    const Settings& s = S();
    SetItems(static_cast<QComboBox*>(BindingOf("mp3", "cbrvalue")->widget), s.mp3bitrateitems, " kbps",
             s.mp3cbrbitratecom);
    SetItems(static_cast<QComboBox*>(BindingOf("mp3", "minvbr")->widget), s.mp3bitrateitems, " kbps",
             s.mp3minbitratecom);
    SetItems(static_cast<QComboBox*>(BindingOf("mp3", "maxvbr")->widget), s.mp3bitrateitems, " kbps",
             s.mp3maxbitratecom);
}

void Tfrmoption::FillWmaCombos() {
    const Settings& s = S();
    SetItems(static_cast<QComboBox*>(BindingOf("wma", "bitrate")->widget), s.wmacbrbitrateitems, "",
             s.wmacbrbitratecom);
    SetItems(static_cast<QComboBox*>(BindingOf("wma", "quality")->widget), s.wmaqualityitems, "", s.wmaqualitycom);
}

// ---- operations ----

void Tfrmoption::FillMp3BitrateLists() {
    kelvora::FillMp3BitrateLists(S());
    FillMp3Combos();
}

void Tfrmoption::UpdateMp3Controls() {
    const Settings& s = S();
    BindingOf("mp3", "cbrvalue")->widget->setEnabled(s.cmp3cbr);
    for (const char* name : {"minvbr", "maxvbr", "quality", "abr"}) BindingOf("mp3", name)->widget->setEnabled(s.cmp3vbr);
    if (!s.cmp3vbr) {
        static_cast<QAbstractButton*>(BindingOf("mp3", "abr")->widget)->setChecked(false);
        BindingOf("mp3", "abrvalue")->widget->setEnabled(false);
    }
    BindingOf("mp3", "presetvalue")->widget->setEnabled(s.cmp3preset);
}

void Tfrmoption::Mp3AbrClick() {
    const Settings& s = S();
    if (s.cmp3vbr) BindingOf("mp3", "quality")->widget->setEnabled(!s.cmp3abr);
    BindingOf("mp3", "abrvalue")->widget->setEnabled(s.cmp3abr);
}

void Tfrmoption::UpdateOggControls() {
    const Settings& s = S();
    BindingOf("ogg", "quality")->widget->setEnabled(s.coggquality);
    for (const char* name : {"normalbitrate", "ninbitrate", "maxbitrate"})
        BindingOf("ogg", name)->widget->setEnabled(s.coggaverage);
}

void Tfrmoption::FillWmaRateLists() {
    if (loading_) return;
    const bool offered = kelvora::FillWmaRateLists(S());
    FillWmaCombos();
    if (!offered) prompts_.Information(this, NoWmaCodecMessage);
}

void Tfrmoption::ApplyEqPreset() {
    Settings& s = S();
    if (s.equcom < 0 || s.equcom >= int(EqPresets.size())) return;
    // Each slider's own change handler acts on the playing stream.
    for (int band = 0; band < 10; ++band) eq_[band]->setValue(EqPresets[s.equcom][band]);
}

void Tfrmoption::CueFormatChanged() {
    Settings& s = S();
    if (const std::string ext = TargetExtension(s, s.CueImageTarget()); !ext.empty()) {
        std::filesystem::path name = std::filesystem::path(s.ecuename);
        name.replace_extension(ext);
        static_cast<QLineEdit*>(BindingOf("cue", "cuename")->widget)->setText(Q(name.string()));
    }
}

void Tfrmoption::UpdateCueEmbedBox() {
    BindingOf("cue", "insidecuesheet")->widget->setEnabled(S().CueImageTakesSheet());
}

void Tfrmoption::ResetPage(int page) {
    if (page < 0 || page >= PageCount) return;
    Settings& s = S();
    const Settings defaults = DefaultSettings(UserMusicFolder());
    const bool wmaCbrWasOn = s.cwmacbr;
    const auto wmaFormat = std::tuple(s.wmasamplecom, s.wmabitcom, s.wmachannelcom, s.wmacodeccom);
    for (const Binding& b : bindings_)
        if (PageOf(*b.key) == page) ResetControl(b, defaults);
    switch (page) {
    case 1:
        EmitSkin();
        break;
    case 3:
        ApplyEqPreset();
        break;
    case 5:
    {
        // The rate lists must offer what the restored sample rate allows.
        Settings rebuilt = s;
        kelvora::FillMp3BitrateLists(rebuilt);
        if (rebuilt.mp3bitrateitems != s.mp3bitrateitems) FillMp3BitrateLists();
        break;
    }
    case 6:
        // Turning CBR on rebuilt the lists; a CBR already on still needs
        // them for the restored format.
        if (wmaCbrWasOn && wmaFormat != std::tuple(s.wmasamplecom, s.wmabitcom, s.wmachannelcom, s.wmacodeccom))
            FillWmaRateLists();
        if (!s.wmacbrbitrateitems.empty()) {
            auto* combo = static_cast<QComboBox*>(BindingOf("wma", "bitrate")->widget);
            QSignalBlocker block(combo);
            combo->setCurrentIndex(0);
            s.wmacbrbitratecom = 0;
        }
        break;
    default:
        break;
    }
    ApplyRules();
}

int Tfrmoption::PageIndex() const { return pages_->currentIndex(); }

// ---- immediate actions ----

void Tfrmoption::EmitOutputFolder() {
    const QString folder = Q(S().efolder);
    emit outputFolderChanged(folder);
    emit statusTextChanged(2, Q(OutputFolderText(S().efolder)));
}

void Tfrmoption::EmitSkin() { emit skinChanged(S().skincom, S().barskinhue); }

void Tfrmoption::BrowseFolder() {
    const QString chosen = prompts_.PickFolder(this, Q(S().efolder));
    if (chosen.isEmpty()) return;
    QString folder = chosen;
    if (!folder.endsWith('/')) folder += '/';
    static_cast<QLineEdit*>(BindingOf("output", "outfolder")->widget)->setText(folder);
}

void Tfrmoption::BrowseSoundFont() {
    soundFontMarked_ = true;
    const QString chosen = prompts_.PickSoundFont(this, Q(S().esf2));
    if (!chosen.isEmpty()) static_cast<QLineEdit*>(BindingOf("misc", "sf2")->widget)->setText(chosen);
}

void Tfrmoption::SoundFontEdited(const QString& text) {
    if (!soundFontMarked_ || text.isEmpty()) return;
    soundFontMarked_ = false;
    // A font that cannot be loaded leaves the current one, without a message.
    (void)session_.SoundFont().SetSoundFont(std::filesystem::path(text.toStdString()), session_.Live().Playing());
}

void Tfrmoption::TreeChanged(QTreeWidgetItem* current) {
    if (!current) return;
    // The absolute index of the node over the whole tree, in order.
    int index = 0;
    for (QTreeWidgetItemIterator it(treeopt_); *it && *it != current; ++it) ++index;
    if (index == 4) return; // "Encoding" has no page of its own
    pages_->setCurrentIndex(index < 4 ? index : index - 1);
}

void Tfrmoption::showEvent(QShowEvent* event) {
    // The main window changes some settings itself (the output folder).
    Refresh();
    treeopt_->setCurrentItem(treeopt_->topLevelItem(0));
    pages_->setCurrentIndex(0);
    treeopt_->scrollToTop();
    QDialog::showEvent(event);
}

void Tfrmoption::sButton1Click() { ResetPage(PageIndex()); }

bool Tfrmoption::CueImageNameAccepted() {
    const std::string error = CueImageNameError(S());
    if (error.empty()) return true;
    QTreeWidgetItem* encoding = treeopt_->topLevelItem(4);
    treeopt_->setCurrentItem(encoding->child(encoding->childCount() - 1)); // "CUE"
    prompts_.Error(this, Q(error));
    BindingOf("cue", "cuename")->widget->setFocus();
    return false;
}

void Tfrmoption::done(int result) {
    if (!CueImageNameAccepted()) return;
    QDialog::done(result);
}

void Tfrmoption::BtnokClick() {
    if (!CueImageNameAccepted()) return;
    const std::filesystem::path path = settingsPath_ ? *settingsPath_ : std::filesystem::path(SettingsFilePath());
    const SaveSettingsResult saved = SaveSettings(path, S());
    if (!saved.ok) prompts_.Error(this, Q(saved.message));
    emit settingsSaved(saved.ok);
    accept();
}

void Tfrmoption::sButton2Click() { accept(); }

// ---- pages ----

int Tfrmoption::ListRows(QGridLayout* g, int row, std::initializer_list<ListRow> rows, int column, int span,
                         int indent) {
    for (const ListRow& r : rows) {
        QComboBox* combo = MakeList(r.section, r.name, r.control);
        QLabel* label = Caption(r.caption, combo);
        label->setIndent(indent);
        g->addWidget(label, row, 0, 1, column);
        g->addWidget(combo, row++, column, 1, span);
    }
    return row;
}

void Tfrmoption::ListPage(const char* name, const char* caption, std::initializer_list<ListRow> rows) {
    QGridLayout* g;
    NewPage(name, caption, g);
    g->setRowStretch(ListRows(g, 0, rows), 1);
}

QWidget* Tfrmoption::NewPage(const char* name, const char* caption, QGridLayout*& grid) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QString::fromUtf8(caption));
    outer->addWidget(box);
    grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    pages_->addWidget(page);
    return page;
}

void Tfrmoption::BuildOutputPage() {
    QGridLayout* g;
    NewPage("outsheet", "Output Settings", g);
    QLineEdit* folder = MakeText("output", "outfolder", "efolder", 255);
    auto* browse = new QToolButton;
    browse->setObjectName("efolderbrowse");
    browse->setText("...");
    browse->setToolTip("Choose the output folder");
    connect(browse, &QToolButton::clicked, this, &Tfrmoption::BrowseFolder);
    g->addWidget(Caption("Select a directory to store output files", folder), 0, 0, 1, 3);
    g->addWidget(folder, 1, 0, 1, 2);
    g->addWidget(browse, 1, 2);
    QComboBox* name = MakeList("output", "namerule", "namecom");
    g->addWidget(Caption("Naming rule for output files", name), 2, 0, 1, 3);
    g->addWidget(name, 3, 0, 1, 3);
    g->addWidget(MakeCheck("output", "overwrite", "coverwrite", "Always overwrite file when file exists"), 4, 0, 1, 3);
    g->addWidget(MakeCheck("output", "openfloder", "copen", "Open output folder when converting completed"), 5, 0, 1, 3);
    g->addWidget(MakeCheck("output", "writetag", "ctag", "Write tag Information after connverting completed"), 6, 0, 1,
                 3);
    QSpinBox* parallel = MakeSpin("output", "parallel", "spinparallel");
    parallel->setToolTip("How many files a batch converts at once; 1 converts one after another");
    parallel->setMaximumWidth(90);
    g->addWidget(Caption("Files converted at once:", parallel), 7, 0);
    g->addWidget(parallel, 7, 1);
    QCheckBox* verify = MakeCheck("output", "verifypcm", "cverifypcm", "Check lossless outputs by decoding them");
    verify->setToolTip("Decodes each WAV, FLAC, APE and WavPack output whole and compares it with the audio encoded");
    g->addWidget(verify, 8, 0, 1, 3);
    g->setRowStretch(9, 1);
    OnChange("output", "outfolder", [this] { EmitOutputFolder(); });
}

void Tfrmoption::BuildMiscPage() {
    QGridLayout* g;
    NewPage("Miscsheet", "Misc Settings", g);
    QComboBox* format = MakeList("misc", "outformat", "cdefaultformatcom");
    format->setToolTip("The format of the toolbar's Convert button");
    g->addWidget(Caption("Default Output format :", format), 0, 0);
    g->addWidget(format, 0, 1, 1, 2);
    QComboBox* part = MakeList("misc", "cutaction", "cpartcom");
    part->setToolTip("What a conversion in cut mode writes: the selection or everything but it");
    g->addWidget(Caption("Default cut action:", part), 1, 0);
    g->addWidget(part, 1, 1, 1, 2);
    QComboBox* play = MakeList("misc", "playmode", "playmodecom");
    g->addWidget(Caption("Play Mode:", play), 2, 0);
    g->addWidget(play, 2, 1, 1, 2);
    QLineEdit* sf2 = MakeText("misc", "sf2", "esf2", 255);
    sf2->setToolTip("The sound font used to play and convert MIDI files");
    auto* browse = new QToolButton;
    browse->setObjectName("esf2browse");
    browse->setText("...");
    browse->setToolTip("Choose a sound font file (SF2/SF2PACK)");
    connect(browse, &QToolButton::clicked, this, &Tfrmoption::BrowseSoundFont);
    connect(sf2, &QLineEdit::textChanged, this, &Tfrmoption::SoundFontEdited);
    g->addWidget(Caption("Use Custom Sound Font (SF2) for MIDI:", sf2), 3, 0, 1, 3);
    g->addWidget(sf2, 4, 0, 1, 2);
    g->addWidget(browse, 4, 2);
    QComboBox* skin = MakeList("misc", "skin", "skincom");
    g->addWidget(Caption("Skin:", skin), 5, 0);
    g->addWidget(skin, 5, 1, 1, 2);
    QSlider* hue = MakeSlider("misc", "skinhue", "barskinhue");
    hue->setToolTip("Rotates the colours of the skin (0 to 360 degrees)");
    g->addWidget(Caption("Skin HUE:", hue), 6, 0);
    g->addWidget(hue, 6, 1, 1, 2);
    QCheckBox* damaged = MakeCheck("misc", "allowdamaged", "callowdamaged", "Allow damaged input");
    damaged->setToolTip("Keep an output even when more than a second of its source was damaged and skipped; "
                        "any damage is reported either way");
    g->addWidget(damaged, 7, 0, 1, 3);
    g->setRowStretch(8, 1);
    OnChange("misc", "skin", [this] { EmitSkin(); });
    OnChange("misc", "skinhue", [this] { EmitSkin(); });
}

void Tfrmoption::BuildDspPage() {
    QGridLayout* g;
    NewPage("Dspsheet", "DSP Settings", g);
    g->addWidget(new QLabel("When Converting"), 0, 0, 1, 3);
    QCheckBox* norm = MakeCheck("dsp", "normalize", "cnorm", "Normalize");
    norm->setToolTip("Raise or lower the level adaptively towards the target level");
    QSpinBox* level = MakeSpin("dsp", "normvalue", "spinnorm");
    level->findChild<QLineEdit*>()->setReadOnly(true);
    level->setToolTip("Target level of the normaliser, percent of full scale");
    g->addWidget(norm, 1, 0);
    g->addWidget(level, 1, 1, Qt::AlignLeft);

    auto filterRow = [&](int row, const char* flag, const char* control, const char* caption, const char* value,
                         const char* slider, QLabel* label, const char* tip) {
        if (flag) g->addWidget(MakeCheck("dsp", flag, control, caption), row, 0);
        QSlider* bar = MakeSlider("dsp", value, slider);
        bar->setToolTip(tip);
        g->addWidget(bar, row, 1);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance("High Cut:10000 hz") + 4);
        g->addWidget(label, row, 2);
    };
    filterRow(2, "lowpass", "clowpass", "Low Pass:", "lowpassvalue", "barlowcut",
              MakeValueLabel("dsp", "lowpassvalue", "llowcut", "Low Cut:50%", "low Cut:", 100, "%"),
              "Cut-off as a share of half the source's sample rate");
    filterRow(3, "highpass", "chighpass", "High Pass:", "highpassvalue", "barhighcut",
              MakeValueLabel("dsp", "highpassvalue", "lhighcut", "HighCut:50%", "HighCut:", 100, "%"),
              "Cut-off as a share of half the source's sample rate");
    filterRow(4, "bandpass", "cbandpass", "Band Pass", "bandlowvalue", "barbandlowcut",
              MakeValueLabel("dsp", "bandlowvalue", "lbandlow", "Low Cut:2000 hz", "low Cut:", 1, " hz"),
              "Lower edge of the band, in Hz");
    filterRow(5, nullptr, nullptr, nullptr, "bandhighvalue", "barbandhighcut",
              MakeValueLabel("dsp", "bandhighvalue", "lbandhigh", "High Cut:8000 hz", "High Cut:", 1, " hz"),
              "Upper edge of the band, in Hz");
    auto* note = new QLabel("Note:low/high pass max value is half source's sample \n"
                            "(eg source is 44100hz then max value:22050hz)");
    g->addWidget(note, 6, 0, 1, 3);
    g->setRowStretch(7, 1);

    LiveEffects& live = session_.Live();
    auto toggle = [this, &live](DspKind kind) {
        const LiveEffectResult r = live.ToggleFilterLive(kind, S());
        if (!r.ok) prompts_.Error(this, Q(r.message));
    };
    OnChange("dsp", "normalize", [toggle] { toggle(DspKind::Normaliser); });
    OnChange("dsp", "normvalue", [this, &live] { live.SetNormLevelLive(S().spinnorm); });
    OnChange("dsp", "lowpass", [toggle] { toggle(DspKind::LowPass); });
    OnChange("dsp", "highpass", [toggle] { toggle(DspKind::HighPass); });
    OnChange("dsp", "bandpass", [toggle] { toggle(DspKind::BandPass); });
    OnChange("dsp", "lowpassvalue", [this, &live] { live.ApplyLowPassLive(S()); });
    OnChange("dsp", "highpassvalue", [this, &live] { live.ApplyHighPassLive(S()); });
    OnChange("dsp", "bandlowvalue", [this, &live] { live.ApplyBandPassLive(S()); });
    OnChange("dsp", "bandhighvalue", [this, &live] { live.ApplyBandPassLive(S()); });
}

void Tfrmoption::BuildEqualizerPage() {
    QGridLayout* g;
    NewPage("Equsheet", "Equalizer", g);
    g->setColumnStretch(1, 0);
    // Column 0: the scale; 1..10 the bands; 11 a gap; 12 the gain.
    auto* top = new QLabel("+18db");
    auto* middle = new QLabel("0");
    auto* bottom = new QLabel("-18db");
    top->setAlignment(Qt::AlignRight | Qt::AlignTop);
    middle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    auto* scale = new QVBoxLayout;
    scale->addWidget(top);
    scale->addStretch();
    scale->addWidget(middle);
    scale->addStretch();
    scale->addWidget(bottom);
    g->addLayout(scale, 0, 0);
    static constexpr const char* bands[]{"60", "170", "310", "600", "1 K", "3 K", "6 K", "12 K", "14 K", "16 K"};
    LiveEffects& live = session_.Live();
    for (int band = 0; band < 10; ++band) {
        auto* slider = new QSlider(Qt::Vertical);
        slider->setObjectName(QString("eq%1").arg(band + 1));
        slider->setRange(ranges::eqband.lo, ranges::eqband.hi);
        // As the gain slider: the minimum (+18 dB) at the top, Up raises the band.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
        slider->setPageStep(10);
        slider->setMinimumHeight(150);
        slider->setToolTip(QString("%1 Hz band, +18 dB at the top to -18 dB at the bottom").arg(int(EqBandCentres[band])));
        slider->setValue(0);
        eq_[band] = slider;
        connect(slider, &QSlider::valueChanged, this, [this, band, &live](int position) {
            S().EqBand(band) = position;
            if (S().ceq) live.SetEqBandLive(band, EqBandGain(S(), band));
        });
        g->addWidget(slider, 0, band + 1, Qt::AlignHCenter);
        auto* label = new QLabel(bands[band]);
        label->setAlignment(Qt::AlignHCenter);
        g->addWidget(label, 1, band + 1);
    }
    g->setColumnMinimumWidth(11, 12);
    QSlider* gain = MakeSlider("equ", "gain", "bargain");
    gain->setOrientation(Qt::Vertical);
    gain->setMinimumWidth(0);
    gain->setMinimumHeight(150);
    // The gain factor is 10^(-position/20): the top end (-12) is the loudest.
    gain->setInvertedAppearance(true);
    gain->setInvertedControls(true);
    gain->setPageStep(3);
    gain->setToolTip("Gain, +12 dB at the top to -12 dB at the bottom");
    g->addWidget(gain, 0, 12, Qt::AlignHCenter);
    auto* gainLabel = new QLabel("Gain");
    gainLabel->setAlignment(Qt::AlignHCenter);
    g->addWidget(gainLabel, 1, 12);

    QCheckBox* on = MakeCheck("equ", "enbale", "ceq", "Enabled Equalizer");
    g->addWidget(on, 2, 0, 1, 6);
    QComboBox* preset = MakeList("equ", "equpreset", "equcom");
    auto* row = new QHBoxLayout;
    row->addWidget(Caption("Preset:", preset));
    row->addWidget(preset, 1);
    g->addLayout(row, 3, 0, 1, 13);
    g->setRowStretch(4, 1);

    OnChange("equ", "enbale", [this, &live] { live.ApplyEqualiserLive(S()); });
    OnChange("equ", "gain", [this, &live] { live.ApplyGainLive(S()); });
    OnChange("equ", "equpreset", [this] { ApplyEqPreset(); });
}

void Tfrmoption::BuildWavPage() {
    ListPage("wavsheet", "WAVE PCM Settings",
             {{"wave", "channel", "wavchannelcom", "Channel:"},
              {"wave", "sample", "wavsamplecom", "SampleRate:"},
              {"wave", "bit", "wavbitcom", "Bits Per Sample:"}});
}

void Tfrmoption::BuildMp3Page() {
    QGridLayout* g;
    NewPage("mp3sheet", "MP3 Settings", g);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    int row = ListRows(g, 0,
                       {{"mp3", "channel", "mp3channelcom", "Channel:"},
                        {"mp3", "sample", "mp3samplecom", "SampleRate:"},
                        {"mp3", "bit", "mp3bitcom", "Bits Per Sample:"}},
                       1, 3);
    g->addWidget(MakeRadio("mp3", "preset", "cmp3preset", "Use Preset:"), row, 0);
    g->addWidget(MakeList("mp3", "presetvalue", "mp3presetcom"), row++, 1, 1, 3);
    g->addWidget(MakeRadio("mp3", "cbr", "cmp3cbr", "Use CBR:"), row, 0);
    g->addWidget(MakeList("mp3", "cbrvalue", "mp3cbrbitratecom"), row++, 1, 1, 3);
    g->addWidget(MakeRadio("mp3", "vbr", "cmp3vbr", "Use VBR:"), row++, 0);
    QComboBox* min = MakeList("mp3", "minvbr", "mp3minbitratecom");
    QComboBox* max = MakeList("mp3", "maxvbr", "mp3maxbitratecom");
    auto* minLabel = Caption("Min:", min);
    minLabel->setIndent(20);
    g->addWidget(minLabel, row, 0);
    g->addWidget(min, row, 1);
    g->addWidget(Caption("Max:", max), row, 2);
    g->addWidget(max, row++, 3);
    QComboBox* quality = MakeList("mp3", "quality", "mp3qualitycom");
    quality->setEditable(true);
    quality->setInsertPolicy(QComboBox::NoInsert);
    quality->setToolTip("VBR quality: 0 is the highest, 9 the lowest");
    auto* qualityLabel = Caption("Quailty:", quality);
    qualityLabel->setIndent(20);
    g->addWidget(qualityLabel, row, 0);
    g->addWidget(quality, row++, 1);
    QCheckBox* abr = MakeCheck("mp3", "abr", "cmp3abr", "Use ABR Inside of VBR:");
    abr->setToolTip("Aim at an average bit rate instead of a quality level");
    QSpinBox* abrValue = MakeSpin("mp3", "abrvalue", "emp3abr");
    abrValue->setToolTip("Average bit rate, 4 to 320 kbit/s");
    g->addWidget(abr, row, 0);
    auto* abrRow = new QHBoxLayout;
    abrRow->addWidget(abrValue);
    abrRow->addWidget(new QLabel("Kbps"));
    abrRow->addStretch();
    g->addLayout(abrRow, row++, 1, 1, 3);
    auto* header = new QGroupBox("Header Options");
    auto* h = new QHBoxLayout(header);
    h->addWidget(MakeCheck("mp3", "crc", "cmp3crc", "CRC"));
    h->addWidget(MakeCheck("mp3", "copy", "cmp3copy", "Copyright"));
    h->addWidget(MakeCheck("mp3", "original", "cmp3non", "non-Original"));
    h->addStretch();
    g->addWidget(header, row++, 0, 1, 4);
    g->setRowStretch(row, 1);

    OnChange("mp3", "sample", [this] { FillMp3BitrateLists(); });
    for (const char* mode : {"preset", "cbr", "vbr"}) OnChange("mp3", mode, [this] { UpdateMp3Controls(); });
    OnChange("mp3", "abr", [this] { Mp3AbrClick(); });
}

void Tfrmoption::BuildWmaPage() {
    QGridLayout* g;
    NewPage("wmasheet", "WMA Settings", g);
    int row = ListRows(g, 0,
                       {{"wma", "bit", "wmabitcom", "Bits Per Sample:"},
                        {"wma", "channel", "wmachannelcom", "Channel:"},
                        {"wma", "sample", "wmasamplecom", "SampleRate:"},
                        {"wma", "Codec", "wmacodeccom", "WMA Codec:"}},
                       2, 1);
    for (const char* name : {"bit", "channel", "sample", "Codec"})
        OnChange("wma", name, [this] { FillWmaRateLists(); });
    g->setColumnStretch(1, 0);
    g->setColumnStretch(2, 1);
    g->addWidget(MakeRadio("wma", "cbr", "cwmacbr", "CBR"), row++, 0, 1, 3);
    QComboBox* rate = MakeList("wma", "bitrate", "wmacbrbitratecom");
    rate->setToolTip("The bit rates the WMA encoder offers for this format");
    g->setColumnMinimumWidth(0, 20);
    g->addWidget(Caption("BitRate(kbps):", rate), row, 1);
    g->addWidget(rate, row++, 2);
    g->addWidget(MakeRadio("wma", "vbr", "cwmavbr", "VBR"), row++, 0, 1, 3);
    QComboBox* quality = MakeList("wma", "quality", "wmaqualitycom");
    quality->setToolTip("The quality levels the WMA encoder offers for this format");
    g->addWidget(Caption("Quality:", quality), row, 1);
    g->addWidget(quality, row++, 2);
    g->setRowStretch(row, 1);
    for (const char* mode : {"cbr", "vbr"}) OnChange("wma", mode, [this] { FillWmaRateLists(); });
}

void Tfrmoption::BuildOggPage() {
    QGridLayout* g;
    NewPage("oggsheet", "OGG Settings", g);
    int row = ListRows(g, 0,
                       {{"ogg", "channel", "oggchannelcom", "Channel:"},
                        {"ogg", "bit", "oggbitcom", "Bits Per Sample:"},
                        {"ogg", "sample", "oggsamplecom", "SampleRate:"}},
                       1, 2);
    g->addWidget(MakeRadio("ogg", "vbr", "coggquality", "Quality based:"), row, 0);
    QSlider* quality = MakeSlider("ogg", "quality", "baroggquality");
    quality->setToolTip("Vorbis quality, -2 to 10");
    g->addWidget(quality, row, 1);
    g->addWidget(MakeValueLabel("ogg", "quality", "loggquality", "Value:2.75", "Value:", 100, ""), row++, 2);
    g->addWidget(MakeRadio("ogg", "abr", "coggaverage", "Average Bitrate"), row++, 0, 1, 3);
    row = ListRows(g, row,
                   {{"ogg", "normalbitrate", "oggnorbitratecom", "Normal Bitrate:"},
                    {"ogg", "ninbitrate", "oggminbitratecom", "Min Bitrate:"},
                    {"ogg", "maxbitrate", "oggmaxbitratecom", "Max Bitrate:"}},
                   1, 2, 20);
    g->setRowStretch(row, 1);
    for (const char* mode : {"vbr", "abr"}) OnChange("ogg", mode, [this] { UpdateOggControls(); });
}

void Tfrmoption::BuildApePage() {
    ListPage("apesheet", "APE Settings",
             {{"ape", "bit", "apebitcom", "Bits Per Sample:"},
              {"ape", "channel", "apechannelcom", "Channel:"},
              {"ape", "sample", "apesamplecom", "SampleRate:"},
              {"ape", "level", "apelevelcom", "Compres level:"}});
}

void Tfrmoption::BuildFlacPage() {
    ListPage("flacsheet", "FLAC Settings",
             {{"falc", "channel", "flacchannelcom", "Channel:"},
              {"flac", "bit", "flacbitcom", "Bits Per Sample:"},
              {"falc", "level", "flaclevelcom", "Compres level:"},
              {"flac", "sample", "flacsamplecom", "SampleRate:"}});
}

void Tfrmoption::BuildWavpackPage() {
    QGridLayout* g;
    NewPage("wavpacksheet", "WAVPACK Settings", g);
    int row = ListRows(g, 0,
                       {{"wavpack", "channel", "wpchannelcom", "Channel:"},
                        {"wavpack", "bit", "wpbitcom", "Bits Per Sample:"},
                        {"wavpack", "sample", "wpsamplecom", "SampleRate:"},
                        {"wavpack", "quality", "wpqualitycom", "Mode:"}});
    QCheckBox* hybrid = MakeCheck("wavpack", "hbird", "cwpcompress", "Hybrid Compression");
    hybrid->setToolTip("Lossy hybrid mode at the bit rate chosen below");
    g->addWidget(hybrid, row++, 0, 1, 2);
    auto* type = new QGroupBox("Compression type");
    auto* t = new QGridLayout(type);
    t->setColumnStretch(1, 1);
    t->addWidget(MakeRadio("wavpack", "bs", "cwpbs", "Bit/Sample"), 0, 0);
    QSlider* bs = MakeSlider("wavpack", "bsvalue", "barwpbs");
    bs->setToolTip("Bits per sample, 0.0 to 23.9");
    t->addWidget(bs, 0, 1);
    t->addWidget(MakeValueLabel("wavpack", "bsvalue", "lwpbs", "Value:23.9", "Value:", 10, ""), 0, 2);
    t->addWidget(MakeRadio("wavpack", "ks", "cwpks", "Kbits/Second"), 1, 0);
    QSlider* ks = MakeSlider("wavpack", "ksvalue", "barwpks");
    ks->setToolTip("Bit rate, 24 to 9600 kbit/s");
    t->addWidget(ks, 1, 1);
    QLabel* ksLabel = MakeValueLabel("wavpack", "ksvalue", "lwpks", "Value:9600", "Value:", 1, "");
    ksLabel->setMinimumWidth(ksLabel->fontMetrics().horizontalAdvance("Value:9600") + 4);
    t->addWidget(ksLabel, 1, 2);
    g->addWidget(type, row++, 0, 1, 2);
    g->setRowStretch(row, 1);
}

void Tfrmoption::BuildMpcPage() {
    QGridLayout* g;
    NewPage("mpcsheet", "MPC Settings", g);
    int row = ListRows(g, 0,
                       {{"mpc", "sample", "mpcsamplecom", "SampleRate:"},
                        {"mpc", "channel", "mpcchannelcom", "Channel:"},
                        {"mpc", "bit", "mpcbitcom", "Bits Per Sample:"},
                        {"mpc", "mode", "mpccmodecom", "Channel Mode:"},
                        {"mpc", "format", "mpcformatcom", "Format type:"}});
    auto* quality = new QGroupBox("Quality");
    auto* q = new QGridLayout(quality);
    q->setColumnStretch(1, 1);
    q->addWidget(MakeRadio("mpc", "preset", "cmpcpreset", "PreSet:"), 0, 0);
    q->addWidget(MakeList("mpc", "presetindex", "mpcpresetcom"), 0, 1, 1, 4);
    q->addWidget(MakeRadio("mpc", "custompreset", "cmpccustomset", "Custom Set:"), 1, 0);
    QSlider* bar = MakeSlider("mpc", "quality", "barmpcquality");
    bar->setToolTip("Quality, 0 to 10");
    q->addWidget(new QLabel("Low"), 1, 1);
    q->addWidget(bar, 1, 2);
    q->addWidget(new QLabel("High"), 1, 3);
    q->addWidget(MakeValueLabel("mpc", "quality", "lmpcquality", "Quality:50", "Quality:", 100, ""), 1, 4);
    q->setColumnStretch(1, 0);
    q->setColumnStretch(2, 1);
    g->addWidget(quality, row++, 0, 1, 2);
    g->setRowStretch(row, 1);
}

void Tfrmoption::BuildAacPage() {
    QGridLayout* g;
    NewPage("aacsheet", "AAC Settings", g);
    int row = ListRows(g, 0,
                       {{"aac", "bit", "aacbitcom", "Bits Per Sample:"},
                        {"aac", "channel", "aacchannelcom", "Channel:"},
                        {"aac", "sample", "aacsamplecom", "SampleRate:"},
                        {"aac", "format", "aacformatcom", "Format Type:"},
                        {"aac", "mpeg", "aacmpegcom", "Mpeg Version:"}},
                       1, 2);
    auto sliderRow = [&](QWidget* left, const char* name, const char* control, QLabel* label, const char* tip) {
        g->addWidget(left, row, 0);
        QSlider* bar = MakeSlider("aac", name, control);
        bar->setToolTip(tip);
        g->addWidget(bar, row, 1);
        g->addWidget(label, row++, 2);
    };
    sliderRow(MakeRadio("aac", "vbr", "caacvbr", "VBR"), "quality", "baraacquality",
              MakeValueLabel("aac", "quality", "laacquality", "Quality:100", "Quality:", 1, ""), "Quality, 10 to 500");
    sliderRow(MakeRadio("aac", "abr", "caacabr", "ABR"), "bitrate", "baraacabr",
              MakeValueLabel("aac", "bitrate", "laacbitrate", "Bitrate:128kbps", "Bitrate:", 1, " kbps"),
              "Average bit rate, 8 to 256 kbit/s");
    QLabel* band = MakeValueLabel("aac", "bandwithvalue", "laacbandwith", "Value:16000hz", "Value:", 1, " hz");
    band->setMinimumWidth(band->fontMetrics().horizontalAdvance("Value:48000 hz") + 4);
    sliderRow(MakeCheck("aac", "bandwith", "caacbandwith", "Maximun bandwith"), "bandwithvalue", "baraacbandwith", band,
              "Highest frequency kept, 10000 to 48000 Hz");
    g->setRowStretch(row, 1);
}

void Tfrmoption::BuildCuePage() {
    QGridLayout* g;
    NewPage("cuesheet", "CueSheet Settings", g);
    QComboBox* format = MakeList("cue", "format", "cueformatcom");
    format->setToolTip("The format of the image that joins the checked files");
    g->addWidget(Caption("Output format for CUE:", format), 0, 0);
    g->addWidget(format, 0, 1, 1, 2);
    QCheckBox* gap = MakeCheck("cue", "grap", "ccuegrap", "Inside gap ");
    QSpinBox* gapValue = MakeSpin("cue", "grapvalue", "ecuegrap");
    gapValue->findChild<QLineEdit*>()->setReadOnly(true);
    gapValue->setToolTip("Silence put between the joined tracks");
    g->addWidget(gap, 1, 0);
    auto* gapRow = new QHBoxLayout;
    gapRow->addWidget(gapValue);
    gapRow->addWidget(new QLabel("seconds between tracks"));
    gapRow->addStretch();
    g->addLayout(gapRow, 1, 1, 1, 2);
    QCheckBox* embed = MakeCheck("cue", "insidecuesheet", "ccueape2", "Inside CueSheet into files if can use ape tag v2 ");
    embed->setToolTip("Write the sheet into the image's APE tag instead of a .cue file beside it");
    g->addWidget(embed, 2, 0, 1, 3);
    QCheckBox* multi = MakeCheck("cue", "mutiltrack", "ccuemfile", "Output multi track for CUE");
    multi->setToolTip("Convert the checked files one by one and list them in one sheet");
    g->addWidget(multi, 3, 0, 1, 3);
    QLineEdit* name = MakeText("cue", "cuename", "ecuename", 255);
    g->addWidget(Caption("Out name for CUE:", name), 4, 0);
    g->addWidget(name, 4, 1, 1, 2);
    QComboBox* charset = MakeList("cue", "charset", "cuecharsetcom");
    charset->setToolTip("The code page of sheets that are not Unicode; Detect guesses it from the text");
    g->addWidget(Caption("Sheet code page:", charset), 5, 0);
    g->addWidget(charset, 5, 1, 1, 2);
    g->setRowStretch(6, 1);
    OnChange("cue", "format", [this] { CueFormatChanged(); });
}

void Tfrmoption::BuildTree() {
    treeopt_->setHeaderHidden(true);
    treeopt_->setColumnCount(1);
    treeopt_->setItemsExpandable(false);
    treeopt_->setRootIsDecorated(false);
    treeopt_->setIndentation(14);
    treeopt_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const char* node : {"Output", "Misc", "DSP", "Equalizer"}) new QTreeWidgetItem(treeopt_, QStringList(node));
    auto* encoding = new QTreeWidgetItem(treeopt_, QStringList("Encoding"));
    for (const char* node : {"WAV", "MP3", "WMA", "OGG", "APE", "FLAC", "WAVPACK", "MPC", "AAC/MP4", "CUE"})
        new QTreeWidgetItem(encoding, QStringList(node));
    treeopt_->expandAll();
    connect(treeopt_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { TreeChanged(current); });
}

} // namespace kelvora
