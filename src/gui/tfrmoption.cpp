#include "gui/tfrmoption.h"

#include "conversion/outputfolder.h"
#include "conversion/outputnaming.h"
#include "gui/messagebox.h"
#include "gui/options/aacpage.h"
#include "gui/options/alacpage.h"
#include "gui/options/apepage.h"
#include "gui/options/cuepage.h"
#include "gui/options/dsppage.h"
#include "gui/options/loudnesspage.h"
#include "gui/options/equalizerpage.h"
#include "gui/options/flacpage.h"
#include "gui/options/miscpage.h"
#include "gui/options/mp3page.h"
#include "gui/options/mpcpage.h"
#include "gui/options/oggpage.h"
#include "gui/options/opuspage.h"
#include "gui/options/outputpage.h"
#include "gui/options/wavpackpage.h"
#include "gui/options/wavpage.h"
#include "gui/options/wmapage.h"
#include "session/convertersession.h"
#include "settings/settingsnormaliser.h"
#include "settings/settingsstore.h"
#include "settings/userfolders.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace kelvora {

namespace {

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

// The tree: each node and the page it shows; "Encoding" shows none.
struct TreeNode {
    const char* text;
    std::optional<OptionsPageId> page;
};
constexpr TreeNode kTopNodes[]{{QT_TRANSLATE_NOOP("kelvora::Tfrmoption", "Output"), OptionsPageId::Output},
                               {QT_TRANSLATE_NOOP("kelvora::Tfrmoption", "Misc"), OptionsPageId::Misc},
                               {"DSP", OptionsPageId::Dsp},
                               {QT_TRANSLATE_NOOP("kelvora::Tfrmoption", "Equalizer"), OptionsPageId::Equalizer},
                               {QT_TRANSLATE_NOOP("kelvora::Tfrmoption", "Encoding"), std::nullopt}};
constexpr TreeNode kEncodingNodes[]{
    {"WAV", OptionsPageId::Wav},       {"MP3", OptionsPageId::Mp3},         {"WMA", OptionsPageId::Wma},
    {"OGG", OptionsPageId::Ogg},       {"APE", OptionsPageId::Ape},         {"FLAC", OptionsPageId::Flac},
    {"WAVPACK", OptionsPageId::WavPack}, {"MPC", OptionsPageId::Mpc},       {"AAC/MP4", OptionsPageId::Aac},
    {"CUE", OptionsPageId::Cue},         {"OPUS", OptionsPageId::Opus},       {"ALAC", OptionsPageId::Alac}};

QTreeWidgetItem* AddNode(QTreeWidgetItem* item, const TreeNode& node) {
    item->setText(0, Tfrmoption::tr(node.text));
    if (node.page) item->setData(0, Qt::UserRole, static_cast<int>(*node.page));
    return item;
}

} // namespace

Tfrmoption::Tfrmoption(ConverterSession& session, QWidget* parent)
    : QDialog(parent), session_(session), binder_(this, [this]() -> Settings& { return S(); }) {
    setObjectName("frmoption");
    setWindowTitle(tr("Options"));
    setModal(true);
    prompts_.PickFolder = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, tr("Select a directory to store output files"), start);
    };
    prompts_.PickSoundFont = [](QWidget* parent, const QString& start) {
        return QFileDialog::getOpenFileName(parent, tr("Use Custom Sound Font (SF2) for MIDI:"), start,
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
    OptionsHost& host = *this;
    auto equalizer = std::make_unique<options::EqualizerPage>(binder_, host);
    equalizer_ = equalizer.get();
    pageObjects_ = {std::make_unique<options::OutputPage>(binder_, host),  std::make_unique<options::MiscPage>(binder_, host),
                    std::make_unique<options::DspPage>(binder_, host),     std::move(equalizer),
                    std::make_unique<options::WavPage>(binder_, host),     std::make_unique<options::Mp3Page>(binder_, host),
                    std::make_unique<options::WmaPage>(binder_, host),     std::make_unique<options::OggPage>(binder_, host),
                    std::make_unique<options::ApePage>(binder_, host),     std::make_unique<options::FlacPage>(binder_, host),
                    std::make_unique<options::WavPackPage>(binder_, host), std::make_unique<options::MpcPage>(binder_, host),
                    std::make_unique<options::AacPage>(binder_, host),     std::make_unique<options::CuePage>(binder_, host),
                    std::make_unique<options::LoudnessPage>(binder_, host),
                    std::make_unique<options::OpusPage>(binder_, host),    std::make_unique<options::AlacPage>(binder_, host)};
    for (const auto& page : pageObjects_) pages_->addWidget(page->Widget());
    binder_.SetAfterChange([this] {
        SettingsEdited();
        UpdateDependents();
    });
    BuildTree();
    sButton1_ = new QPushButton(tr("&Default"));
    sButton1_->setObjectName("sButton1");
    sButton1_->setToolTip(tr("Set the controls of this page to their default values"));
    Btnok_ = new QPushButton(tr("&Apply"));
    Btnok_->setObjectName("Btnok");
    Btnok_->setToolTip(tr("Save the settings and close"));
    sButton2_ = new QPushButton(tr("&Ok"));
    sButton2_->setObjectName("sButton2");
    sButton2_->setToolTip(tr("Close; the changes stay in effect until the program ends but are not saved"));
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

void Tfrmoption::SettingsEdited() { session_.ApplySettings(draft_); }

QSlider* Tfrmoption::EqSlider(int band) const { return equalizer_->Band(band); }

void Tfrmoption::LoadFromSettings() {
    Refresh();
    AnnounceOutputFolder();
    AnnounceSkin();
}

void Tfrmoption::Refresh() {
    draft_ = session_.CurrentSettings();
    NormaliseSettings(draft_);
    loading_ = true;
    for (const auto& page : pageObjects_) page->LoadUnbound();
    binder_.ShowAll();
    loading_ = false;
    SettingsEdited();
    UpdateDependents();
}

void Tfrmoption::UpdateDependents() {
    for (const auto& page : pageObjects_) page->UpdateDependents();
}

void Tfrmoption::ResetPage(OptionsPageId page) {
    pageObjects_.at(static_cast<size_t>(page))->Reset(DefaultSettings(UserMusicFolder()));
    binder_.ApplyRules();
    SettingsEdited();
    UpdateDependents();
}

int Tfrmoption::PageIndex() const { return pages_->currentIndex(); }

void Tfrmoption::AnnounceOutputFolder() {
    const QString folder = Q(S().efolder);
    emit outputFolderChanged(folder);
    emit statusTextChanged(2, Q(OutputFolderText(S().efolder)));
}

void Tfrmoption::AnnounceSkin() { emit skinChanged(S().skincom, S().barskinhue); }

void Tfrmoption::BuildTree() {
    treeopt_->setHeaderHidden(true);
    treeopt_->setColumnCount(1);
    treeopt_->setItemsExpandable(false);
    treeopt_->setRootIsDecorated(false);
    treeopt_->setIndentation(14);
    treeopt_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QTreeWidgetItem* encoding = nullptr;
    QTreeWidgetItem* dsp = nullptr;
    for (const TreeNode& node : kTopNodes) {
        encoding = AddNode(new QTreeWidgetItem(treeopt_), node);
        if (node.page == OptionsPageId::Dsp) dsp = encoding;
    }
    AddNode(new QTreeWidgetItem(dsp), {QT_TRANSLATE_NOOP("kelvora::Tfrmoption", "Loudness"), OptionsPageId::Loudness});
    for (const TreeNode& node : kEncodingNodes) AddNode(new QTreeWidgetItem(encoding), node);
    treeopt_->expandAll();
    connect(treeopt_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { TreeChanged(current); });
}

void Tfrmoption::TreeChanged(QTreeWidgetItem* current) {
    if (!current) return;
    const QVariant page = current->data(0, Qt::UserRole);
    if (!page.isValid()) return; // "Encoding" has no page of its own
    pages_->setCurrentIndex(page.toInt());
}

void Tfrmoption::SelectPage(OptionsPageId page) {
    for (QTreeWidgetItemIterator it(treeopt_); *it; ++it) {
        const QVariant data = (*it)->data(0, Qt::UserRole);
        if (data.isValid() && data.toInt() == static_cast<int>(page)) {
            treeopt_->setCurrentItem(*it);
            return;
        }
    }
}

void Tfrmoption::showEvent(QShowEvent* event) {
    // The main window changes some settings itself (the output folder).
    Refresh();
    SelectPage(OptionsPageId::Output);
    pages_->setCurrentIndex(static_cast<int>(OptionsPageId::Output));
    treeopt_->scrollToTop();
    QDialog::showEvent(event);
}

void Tfrmoption::sButton1Click() { ResetPage(static_cast<OptionsPageId>(PageIndex())); }

bool Tfrmoption::CueImageNameAccepted() {
    const std::string error = CueImageNameError(S());
    if (error.empty()) return true;
    SelectPage(OptionsPageId::Cue);
    prompts_.Error(this, Q(error));
    binder_.Control(OptionsBinder::Key("cue", "cuename"))->setFocus();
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

} // namespace kelvora
