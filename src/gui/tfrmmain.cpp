#include "gui/tfrmmain.h"

#include "catalogue/addorder.h"
#include "catalogue/addrefusal.h"
#include "catalogue/decoderkind.h"
#include "conversion/outputfolder.h"
#include "encoding/uitext.h"
#include "gui/analyserwidget.h"
#include "gui/appicons.h"
#include "gui/audiolistview.h"
#include "gui/bandmenu.h"
#include "gui/desktophelp.h"
#include "gui/dialogfilters.h"
#include "gui/filelistmodel.h"
#include "gui/messagebox.h"
#include "gui/playercontroller.h"
#include "gui/seekbarwidget.h"
#include "gui/skinmanager.h"
#include "gui/tfrmabout.h"
#include "gui/tfrmenc.h"
#include "gui/tfrmoption.h"
#include "gui/tfrmprop.h"
#include "gui/tfrmsplit.h"
#include "gui/translations.h"
#include "settings/settingsstore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace kelvora {

namespace {

// The "Convert to" captions of the output format table, for the translations.
[[maybe_unused]] constexpr const char* FormatCaptions[] = {
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to WAVE"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to MP3"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to OGG"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to WMA"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to APE"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to FLAC"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to WavPack"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to WavPAck"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to MPC"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to AAC/MP4"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert  to AAC/MP4"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to Opus"),
    QT_TRANSLATE_NOOP("kelvora::Tfrmmain", "Convert to ALAC"),
};

} // namespace

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::vector<std::string> Utf8Paths(const QStringList& paths) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(paths.size()));
    for (const QString& p : paths) out.push_back(p.toStdString());
    return out;
}

} // namespace

Tfrmmain::Tfrmmain(const std::string& musicFolder, QWidget* parent)
    : QMainWindow(parent), musicFolder_(musicFolder),
      session_(std::make_unique<ConverterSession>(*this, DefaultSettings(musicFolder))) {
    setObjectName("frmmain");
    setWindowTitle("Kelvora");
    setAcceptDrops(false);

    filePicker_ = [this](const QString& title, const QStringList& filters) {
        return QFileDialog::getOpenFileNames(this, title, QString(), filters.join(";;"), nullptr,
                                             QFileDialog::HideNameFilterDetails);
    };
    directoryPicker_ = [this](const QString& caption) {
        return QFileDialog::getExistingDirectory(this, caption, pickerStart_);
    };

    model_ = std::make_unique<FileListModel>(*session_);
    session_->SetListDisplay([this](const std::string& text) { panels_[1]->setText(Q(text)); },
                             [this](const CommandStates& states) { ApplyCommands(states); });

    CreateActions();
    CreateMenus();
    CreateToolbar();
    CreateCentralArea();
    CreateStatusBar();
    CreatePlayer();

    // The progress dialog is a window of its own: disabling the main window
    // during a run must leave it working.
    enc_ = std::make_unique<Tfrmenc>(*session_);
    enc_->setAttribute(Qt::WA_QuitOnClose, false);
    CreateDialogs();

    // A job reports from its own thread, and so do the scans adding files:
    // what they report is applied here, from the window's event loop, which
    // they never hold up.
    session_->SetJobWake([this] { QMetaObject::invokeMethod(this, &Tfrmmain::DrainJob, Qt::QueuedConnection); });
    session_->SetJobEnded([this] {
        RedrawHeldProgress();
        UpdateCommands();
        FinishPendingClose();
        emit jobEnded();
    });
    session_->SetAddsChanged([this] { AddsChanged(); });

    // Everything shows at the designed size: the window gets no smaller
    // (PlaceMainWindow lowers this on a screen smaller than that).
    setMinimumSize(DesignedSize());
    resize(DesignedSize());
    UpdateCommands();
}

Tfrmmain::~Tfrmmain() {
    // A job still running lets go of its files before anything goes.
    session_->SetJobWake({});
    session_->SetJobEnded({});
    session_->SetAddsChanged({});
    session_->CancelAdds();
    session_->Cancel();
    session_->WaitForJob();
    session_->SetListDisplay({}, {});
    // The player and its widgets let go of the session's player, and the
    // dialogs of the session, before it goes.
    delete player_;
    player_ = nullptr;
    delete seekBar_;
    delete analyserWidget_;
    seekPanel_ = seekBar_ = nullptr;
    analyser_ = analyserWidget_ = nullptr;
    about_.reset();
    split_.reset();
    prop_.reset();
    option_.reset();
    audiolist_->setModel(nullptr);
    enc_.reset();
    model_.reset();
    session_.reset();
}

QAction* Tfrmmain::NewAction(const char* name, const QString& text, void (Tfrmmain::*handler)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    if (handler) connect(action, &QAction::triggered, this, handler);
    actions_[name] = action;
    return action;
}

void Tfrmmain::Bind(Command command, QAction* action) { commandActions_[command].push_back(action); }

void Tfrmmain::CreateActions() {
    struct Spec {
        const char* name;
        const char* text;
        void (Tfrmmain::*handler)();
        std::vector<Command> commands;
        QKeySequence shortcut;
        const char* tip;
    };
    // The "Convert to" captions are the output format table's.
    const auto Menu = [](int target) { return FindOutputFormat(target)->MenuCaption; };
    const auto Toolbar = [](int target) { return FindOutputFormat(target)->ToolbarCaption; };
    const std::vector<Spec> specs = {
        // Toolbar
        {"btnconvert", QT_TR_NOOP("Convert"), nullptr, {Command::ToolbarConvert}, {}, QT_TR_NOOP("Convert the checked files")},
        {"btnadd", QT_TR_NOOP("Add"), &Tfrmmain::AddClick, {}, {}, QT_TR_NOOP("Add audio files to the list")},
        {"btndelete", QT_TR_NOOP("Delete"), &Tfrmmain::DeleteClick, {Command::ToolbarDelete}, {}, QT_TR_NOOP("Remove the selected files from the list")},
        {"btnplay", QT_TR_NOOP("Play"), &Tfrmmain::PlayClick, {Command::ToolbarPlay}, QKeySequence("Ctrl+P"), QT_TR_NOOP("Play the selected file")},
        {"btnpause", QT_TR_NOOP("Pause"), &Tfrmmain::PauseClick, {Command::ToolbarPause}, {}, QT_TR_NOOP("Pause playback")},
        {"btnstop", QT_TR_NOOP("Stop"), &Tfrmmain::StopClick, {Command::ToolbarStop}, {}, QT_TR_NOOP("Stop playback")},
        {"btnproperty", QT_TR_NOOP("Property"), &Tfrmmain::PropertyClick, {Command::ToolbarProperty}, {}, QT_TR_NOOP("Show and edit the tags of the selected file")},
        {"btnoption", QT_TR_NOOP("Options"), &Tfrmmain::OptionsClick, {}, {}, QT_TR_NOOP("Output formats, effects and folders")},
        {"btnhelp", QT_TR_NOOP("Help"), &Tfrmmain::HelpClick, {}, {}, QT_TR_NOOP("Open the manual")},
        // File
        {"AddFile1", QT_TR_NOOP("Add File"), &Tfrmmain::AddClick, {}, QKeySequence::Open, QT_TR_NOOP("Add audio files to the list")},
        {"AddFolder1", QT_TR_NOOP("Add Folder"), &Tfrmmain::AddFolderClick, {}, QKeySequence("Ctrl+Shift+O"), QT_TR_NOOP("Add every audio file of a folder and its subfolders")},
        {"DeleteFile1", QT_TR_NOOP("Delete File"), &Tfrmmain::DeleteClick, {Command::DeleteFile}, QKeySequence(Qt::Key_Delete), QT_TR_NOOP("Remove the selected files from the list")},
        {"ClearFileList1", QT_TR_NOOP("Clear File List"), &Tfrmmain::ClearFileListClick, {}, {}, QT_TR_NOOP("Remove every file from the list")},
        {"Exit1", QT_TR_NOOP("Exit"), &Tfrmmain::ExitClick, {}, QKeySequence::Quit, nullptr},
        // Edit
        {"SelectAll1", QT_TR_NOOP("Select All"), &Tfrmmain::SelectAllClick, {}, QKeySequence::SelectAll, QT_TR_NOOP("Check and select every file")},
        {"SelectNone1", QT_TR_NOOP("Select None"), &Tfrmmain::SelectNoneClick, {}, QKeySequence("Ctrl+Shift+A"), QT_TR_NOOP("Uncheck every file")},
        {"InvertSelection1", QT_TR_NOOP("Invert Selection"), &Tfrmmain::InvertSelectionClick, {}, QKeySequence("Ctrl+I"), QT_TR_NOOP("Invert the check marks")},
        {"ItemUP1", QT_TR_NOOP("Item UP"), &Tfrmmain::ItemUpClick, {Command::ItemUp}, QKeySequence("Alt+Up"), QT_TR_NOOP("Move the current file up")},
        {"ItemDown1", QT_TR_NOOP("Item Down"), &Tfrmmain::ItemDownClick, {Command::ItemDown}, QKeySequence("Alt+Down"), QT_TR_NOOP("Move the current file down")},
        {"Property1", QT_TR_NOOP("Property"), &Tfrmmain::PropertyClick, {Command::EditProperty}, QKeySequence("Alt+Return"), nullptr},
        // Action
        {"CutAudio1", QT_TR_NOOP("Cut Audio"), &Tfrmmain::CutAudio1Click, {Command::CutAudio}, QKeySequence("Ctrl+K"), QT_TR_NOOP("Convert a part of the selected file")},
        {"SplitAudio1", QT_TR_NOOP("Split Audio"), &Tfrmmain::SplitAudio1Click, {Command::SplitAudio}, QKeySequence("Ctrl+L"), QT_TR_NOOP("Split the selected file at time stamps")},
        {"ConverttoWAVE2", Menu(TargetWav), &Tfrmmain::ConverttoWAVE2Click, {Command::ConvertToWave}, {}, nullptr},
        {"Converttomp32", Menu(TargetMp3), &Tfrmmain::Converttomp32Click, {Command::ConvertToMp3}, {}, nullptr},
        {"ConverttoOGG2", Menu(TargetOgg), &Tfrmmain::ConverttoOGG2Click, {Command::ConvertToOgg}, {}, nullptr},
        {"ConverttoWMA2", Menu(TargetWma), &Tfrmmain::ConverttoWMA2Click, {Command::ConvertToWma}, {}, nullptr},
        {"ConverttoAPE1", Menu(TargetApe), &Tfrmmain::ConverttoAPE1Click, {Command::ConvertToApe}, {}, nullptr},
        {"ConverttoFlac1", Menu(TargetFlac), &Tfrmmain::ConverttoFlac1Click, {Command::ConvertToFlac}, {}, nullptr},
        {"ConverttoWavPack1", Menu(TargetWavPack), &Tfrmmain::ConverttoWavPack1Click, {Command::ConvertToWavPack}, {}, nullptr},
        {"ConverttoMPC1", Menu(TargetMpc), &Tfrmmain::ConverttoMPC1Click, {Command::ConvertToMpc}, {}, nullptr},
        {"ConverttoAACMP41", Menu(TargetAac), &Tfrmmain::ConverttoAACMP41Click, {Command::ConvertToAac}, {}, nullptr},
        {"ConverttoOpus1", Menu(TargetOpus), &Tfrmmain::ConverttoOpusClick, {Command::ConvertToOpus}, {}, nullptr},
        {"ConverttoALAC1", Menu(TargetAlac), &Tfrmmain::ConverttoAlacClick, {Command::ConvertToAlac}, {}, nullptr},
        {"ConverttoCUE1", QT_TR_NOOP("Convert to CUE"), &Tfrmmain::ConverttoCUE1Click, {Command::ConvertToCue}, {}, nullptr},
        {"CalculateReplayGain1", QT_TR_NOOP("Calculate ReplayGain"), &Tfrmmain::CalculateReplayGain1Click, {}, {},
         QT_TR_NOOP("Measure the checked files and write ReplayGain tags into them (only the tags change)")},
        // The toolbar's drop-down, with its own captions
        {"ConverttoWAVE1", Toolbar(TargetWav), &Tfrmmain::ConverttoWAVE2Click, {Command::ConvertToWave}, {}, nullptr},
        {"Converttomp31", Toolbar(TargetMp3), &Tfrmmain::Converttomp32Click, {Command::ConvertToMp3}, {}, nullptr},
        {"ConverttoOGG1", Toolbar(TargetOgg), &Tfrmmain::ConverttoOGG2Click, {Command::ConvertToOgg}, {}, nullptr},
        {"ConverttoWMA1", Toolbar(TargetWma), &Tfrmmain::ConverttoWMA2Click, {Command::ConvertToWma}, {}, nullptr},
        {"ConverttoAPE2", Toolbar(TargetApe), &Tfrmmain::ConverttoAPE1Click, {Command::ConvertToApe}, {}, nullptr},
        {"ConverttoFlac2", Toolbar(TargetFlac), &Tfrmmain::ConverttoFlac1Click, {Command::ConvertToFlac}, {}, nullptr},
        {"ConverttoWavPack2", Toolbar(TargetWavPack), &Tfrmmain::ConverttoWavPack1Click, {Command::ConvertToWavPack}, {}, nullptr},
        {"ConverttoMPC2", Toolbar(TargetMpc), &Tfrmmain::ConverttoMPC1Click, {Command::ConvertToMpc}, {}, nullptr},
        {"ConverttoAACMP42", Toolbar(TargetAac), &Tfrmmain::ConverttoAACMP41Click, {Command::ConvertToAac}, {}, nullptr},
        {"ConverttoOpus2", Toolbar(TargetOpus), &Tfrmmain::ConverttoOpusClick, {Command::ConvertToOpus}, {}, nullptr},
        {"ConverttoALAC2", Toolbar(TargetAlac), &Tfrmmain::ConverttoAlacClick, {Command::ConvertToAlac}, {}, nullptr},
        {"ConverttoCUE2", QT_TR_NOOP("Convert to CUE"), &Tfrmmain::ConverttoCUE1Click, {Command::ConvertToCue}, {}, nullptr},
        // Preference
        {"Options1", QT_TR_NOOP("Options"), &Tfrmmain::OptionsClick, {}, QKeySequence("Ctrl+,"), nullptr},
        {"SetOutPutFolder2", QT_TR_NOOP("Set Output Folder"), &Tfrmmain::SetOutPutFolder1Click, {}, {}, nullptr},
        {"GotoOutPutFolder2", QT_TR_NOOP("Go to Output Folder"), &Tfrmmain::GotoOutPutFolder1Click, {}, {}, nullptr},
        // Help
        {"ContentsandIndex1", QT_TR_NOOP("Contents and Index"), &Tfrmmain::HelpClick, {}, QKeySequence::HelpContents, nullptr},
        {"WebSite1", QT_TR_NOOP("Web Site"), &Tfrmmain::WebSiteClick, {}, {}, nullptr},
        {"MailUs1", QT_TR_NOOP("Mail Us"), &Tfrmmain::MailUsClick, {}, {}, nullptr},
        {"About1", QT_TR_NOOP("About"), &Tfrmmain::AboutClick, {}, {}, nullptr},
        // The list's context menu
        {"AddAudioFile1", QT_TR_NOOP("Add Audio File"), &Tfrmmain::AddClick, {}, {}, nullptr},
        {"DeleteFile2", QT_TR_NOOP("Delete File"), &Tfrmmain::DeleteClick, {Command::MenuDeleteFile}, {}, nullptr},
        {"SelectAll2", QT_TR_NOOP("Select All"), &Tfrmmain::SelectAllClick, {}, {}, nullptr},
        {"SelectNone2", QT_TR_NOOP("Select None"), &Tfrmmain::SelectNoneClick, {}, {}, nullptr},
        {"PlayAudioFile1", QT_TR_NOOP("Play Audio File"), &Tfrmmain::PlayClick, {Command::MenuPlayAudioFile}, {}, nullptr},
        {"Property2", QT_TR_NOOP("Property"), &Tfrmmain::PropertyClick, {Command::MenuProperty}, {}, nullptr},
        {"CutAudio2", QT_TR_NOOP("Cut Audio"), &Tfrmmain::CutAudio1Click, {Command::MenuCutAudio}, {}, nullptr},
        {"SplitAudio2", QT_TR_NOOP("Split Audio"), &Tfrmmain::SplitAudio1Click, {Command::MenuSplitAudio}, {}, nullptr},
        {"Convert1", QT_TR_NOOP("Convert"), &Tfrmmain::Convert1Click, {Command::MenuConvert}, {}, nullptr},
        {"CalculateReplayGain2", QT_TR_NOOP("Calculate ReplayGain"), &Tfrmmain::CalculateReplayGain1Click, {}, {}, nullptr},
        {"SetOutPutFolder1", QT_TR_NOOP("Set Output Folder"), &Tfrmmain::SetOutPutFolder1Click, {}, {}, nullptr},
        {"GotoOutPutFolder1", QT_TR_NOOP("Go to Output Folder"), &Tfrmmain::GotoOutPutFolder1Click, {}, {}, nullptr},
    };
    for (const Spec& spec : specs) {
        QAction* action = NewAction(spec.name, tr(spec.text), spec.handler);
        for (Command c : spec.commands) Bind(c, action);
        if (!spec.shortcut.isEmpty()) action->setShortcut(spec.shortcut);
        if (spec.tip) action->setToolTip(tr(spec.tip));
    }
    // The Delete key removes the selected rows wherever the focus is in the window.
    actions_["DeleteFile1"]->setShortcutContext(Qt::WindowShortcut);

    const struct {
        const char* name;
        const char* role;
    } icons[] = {
        {"btnconvert", "Convert"}, {"btnadd", "Add"},           {"btndelete", "Delete"},
        {"btnplay", "Play"},       {"btnpause", "Pause"},       {"btnstop", "Stop"},
        {"btnproperty", "Property"}, {"btnoption", "Options"}, {"btnhelp", "Help"},
    };
    for (const auto& icon : icons) actions_[icon.name]->setIcon(ToolbarIcon(icon.role));
}

void Tfrmmain::CreateMenus() {
    auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (*name == '-')
                menu->addSeparator();
            else
                menu->addAction(actions_.at(name));
        }
    };
    QMenuBar* bar = menuBar();
    add(bar->addMenu(tr("&File")), {"AddFile1", "AddFolder1", "-", "DeleteFile1", "ClearFileList1", "-", "Exit1"});
    add(bar->addMenu(tr("&Edit")), {"SelectAll1", "SelectNone1", "InvertSelection1", "-", "ItemUP1", "ItemDown1", "-",
                                "Property1"});
    add(bar->addMenu(tr("&Action")),
        {"CutAudio1", "SplitAudio1", "-", "ConverttoWAVE2", "Converttomp32", "ConverttoOGG2", "ConverttoWMA2",
         "ConverttoAPE1", "ConverttoFlac1", "ConverttoWavPack1", "ConverttoMPC1", "ConverttoAACMP41", "ConverttoOpus1",
         "ConverttoALAC1", "-", "ConverttoCUE1", "-", "CalculateReplayGain1"});
    add(bar->addMenu(tr("&Preference")), {"Options1", "-", "SetOutPutFolder2", "GotoOutPutFolder2"});
    add(bar->addMenu(tr("&Help")), {"ContentsandIndex1", "WebSite1", "MailUs1", "-", "About1"});

    convertMenu_ = new QMenu(this);
    convertMenu_->setObjectName("convertmenu");
    add(convertMenu_, {"ConverttoWAVE1", "Converttomp31", "ConverttoOGG1", "ConverttoWMA1", "ConverttoAPE2",
                       "ConverttoFlac2", "ConverttoWavPack2", "ConverttoMPC2", "ConverttoAACMP42", "ConverttoOpus2",
                       "ConverttoALAC2", "-",
                       "ConverttoCUE2"});
    actions_.at("btnconvert")->setMenu(convertMenu_);

    contextMenu_ = new BandMenu("Kelvora", this);
    contextMenu_->setObjectName("listmenu");
    add(contextMenu_, {"AddAudioFile1", "DeleteFile2", "-", "SelectAll2", "SelectNone2", "-", "PlayAudioFile1",
                       "Property2", "-", "CutAudio2", "SplitAudio2", "Convert1", "CalculateReplayGain2", "-", "SetOutPutFolder1",
                       "GotoOutPutFolder1"});
}

void Tfrmmain::CreateToolbar() {
    toolbar_ = addToolBar(tr("Toolbar"));
    toolbar_->setObjectName("toolbar");
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->setIconSize(QSize(24, 24));
    toolbar_->setMinimumHeight(50);
    for (const char* name : {"btnconvert", "btnadd", "btndelete", "btnplay", "btnpause", "btnstop", "btnproperty",
                             "btnoption", "btnhelp"})
        toolbar_->addAction(actions_.at(name));
    if (auto* convert = qobject_cast<QToolButton*>(toolbar_->widgetForAction(actions_.at("btnconvert"))))
        convert->setPopupMode(QToolButton::InstantPopup);
    // Buttons as wide as their captions, so that the analyser still fits at
    // the toolbar's end in the designed width.
    toolbar_->layout()->setSpacing(0);
    for (QAction* action : toolbar_->actions()) {
        auto* button = qobject_cast<QToolButton*>(toolbar_->widgetForAction(action));
        if (!button) continue;
        const int text = button->fontMetrics().horizontalAdvance(action->text());
        const int arrow = action->menu() ? 12 : 0;
        button->setFixedWidth(std::max(40, text + 12 + arrow));
    }

    auto* spacer = new QWidget(toolbar_);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar_->addWidget(spacer);
    // The analyser paints over a picture of the toolbar behind it.
    analyserWidget_ = new AnalyserWidget(*session_, toolbar_);
    analyser_ = analyserWidget_;
    analyser_->setToolTip(tr("Spectrum of what is playing; click to switch its style"));
    toolbar_->addWidget(analyser_);
}

void Tfrmmain::CreateCentralArea() {
    auto* central = new QWidget(this);
    central->setObjectName("central");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    seekBar_ = new SeekBarWidget(*session_, central);
    seekPanel_ = seekBar_;
    seekPanel_->setFixedHeight(30);
    seekPanel_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(seekPanel_);

    audiolist_ = new AudioListView(*session_, central);
    audiolist_->SetListModel(model_.get());
    layout->addWidget(audiolist_, 1);
    setCentralWidget(central);

    connect(audiolist_, &AudioListView::filesDropped, this,
            [this](const QStringList& paths) { AddPaths(paths, AddMode::Drop); });
    connect(audiolist_, &AudioListView::rowDropped, this, [this](int target) { session_->DragRows(target); });
    connect(audiolist_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && playbackAvailable_) emit playRequested(index.row());
    });
    connect(audiolist_, &AudioListView::rowActivated, this, [this](int row) {
        if (playbackAvailable_) emit playRequested(row);
    });
    connect(audiolist_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PrepareContextMenu()->popup(audiolist_->viewport()->mapToGlobal(pos));
    });
}

void Tfrmmain::CreatePlayer() {
    player_ = new PlayerController(*session_, this);
    player_->ConnectWidgets(seekBar_, analyserWidget_);
    addAction(player_->PauseAction()); // the space bar
    connect(this, &Tfrmmain::playRequested, player_, [this](int row) { player_->Play(row); });
    connect(this, &Tfrmmain::pauseRequested, player_, &PlayerController::PauseResume);
    connect(this, &Tfrmmain::stopRequested, player_, &PlayerController::Stop);
    // Direct: the player has let go of the file when the signal returns.
    connect(this, &Tfrmmain::stopPlayerRequested, player_, &PlayerController::Stop, Qt::DirectConnection);
    connect(player_, &PlayerController::statusText, this, [this](const QString& text) { SetStatus(text.toStdString()); });
    connect(player_, &PlayerController::errorMessage, this,
            [this](const QString& message) { ShowError(message.toStdString()); });
    connect(player_, &PlayerController::pauseHintChanged, this,
            [this](const QString& hint) { actions_.at("btnpause")->setToolTip(hint); });
    connect(player_, &PlayerController::commandsChanged, this, &Tfrmmain::UpdateCommands);
    connect(player_, &PlayerController::scanFinished, this, &Tfrmmain::cutScanFinished);
}

void Tfrmmain::CreateDialogs() {
    prop_ = std::make_unique<Tfrmprop>(*session_, this);
    split_ = std::make_unique<Tfrmsplit>(*session_, this);
    help_ = std::make_unique<DesktopHelp>();
    skins_ = new SkinManager(this);
    skins_->SetSkinFolder(QCoreApplication::applicationDirPath() + "/skin");

    // The dialogs are window-modal and leave the event loop running.
    connect(this, &Tfrmmain::optionsRequested, this, [this] { OptionsDialog()->open(); });
    connect(this, &Tfrmmain::propertyRequested, this, [this](int row) {
        if (row >= 0 && prop_->FillFor(static_cast<size_t>(row))) prop_->open();
    });
    connect(this, &Tfrmmain::splitEditorRequested, this, [this](int row) {
        if (row >= 0) split_->OpenFor(static_cast<size_t>(row));
    });
    connect(this, &Tfrmmain::closeSplitEditorRequested, split_.get(), &Tfrmsplit::CloseEditor);
    connect(split_.get(), &Tfrmsplit::pointsChanged, seekBar_, qOverload<>(&QWidget::update));

    connect(skins_, &SkinManager::SkinApplied, this,
            [this] { audiolist_->UseDesignedRowColours(skins_->CurrentSkin() != SkinManager::SystemSkin()); });
    connect(skins_, &SkinManager::SkinApplied, analyserWidget_, &AnalyserWidget::RecaptureBackground);

    connect(this, &Tfrmmain::helpRequested, this, [this] {
        const HelpResult r = help_->OpenManual(QCoreApplication::applicationDirPath());
        ShowHelpResult(r.ok, r.message);
    });
    connect(this, &Tfrmmain::webSiteRequested, this, [this] {
        const HelpResult r = help_->OpenWebSite();
        ShowHelpResult(r.ok, r.message);
    });
    connect(this, &Tfrmmain::mailUsRequested, this, [this] {
        const HelpResult r = help_->OpenMail();
        ShowHelpResult(r.ok, r.message);
    });
    connect(this, &Tfrmmain::aboutRequested, this, [this] {
        if (!about_) about_ = std::make_unique<Tfrmabout>(this);
        about_->open();
    });
}

Tfrmoption* Tfrmmain::OptionsDialog() {
    if (option_) return option_.get();
    option_ = std::make_unique<Tfrmoption>(*session_, this);
    connect(option_.get(), &Tfrmoption::outputFolderChanged, this, &Tfrmmain::OutputFolderChanged);
    connect(option_.get(), &Tfrmoption::statusTextChanged, this, [this](int panel, const QString& text) {
        if (panel >= 0 && panel < 3) panels_[panel]->setText(text);
    });
    connect(option_.get(), &Tfrmoption::skinChanged, this, [this](int skin, int hue) {
        skins_->SelectSkin(skin);
        if (hueApplied_) skins_->SetHueOffset(hue);
    });
    return option_.get();
}

void Tfrmmain::SetUrlOpener(UrlOpener opener) { help_ = std::make_unique<DesktopHelp>(std::move(opener)); }

void Tfrmmain::ShowHelpResult(bool ok, const QString& message) {
    if (!ok) ShowMessage(this, MessageKind::Error, message);
}

void Tfrmmain::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("sStatusBar1");
    bar->setSizeGripEnabled(true);
    const int widths[3] = {260, 150, 300};
    const QString texts[3] = {tr(WelcomeText), EngineText(FileList::InitialCountText), Q(OutputFolderText(OutputFolder()))};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(texts[i], bar);
        panels_[i]->setObjectName(QString("panel%1").arg(i));
        if (i < 2) {
            panels_[i]->setFixedWidth(widths[i]);
            bar->addWidget(panels_[i]);
        } else {
            // The last panel gives way when the window is narrower than the three.
            panels_[i]->setMinimumWidth(0);
            panels_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            bar->addWidget(panels_[i], 1);
        }
    }
}

QSize Tfrmmain::DesignedSize() const { return {ClientWidth, ClientHeight + menuBar()->sizeHint().height()}; }

QAction* Tfrmmain::Action(Command command) const {
    auto it = commandActions_.find(command);
    return it == commandActions_.end() || it->second.empty() ? nullptr : it->second.front();
}

QString Tfrmmain::StatusText(int panel) const {
    return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

std::string Tfrmmain::OutputFolder() const { return session_->CurrentSettings().efolder; }

void Tfrmmain::ApplyCommands(const CommandStates& states) {
    for (const CommandState& state : states) {
        auto it = commandActions_.find(state.command);
        if (it == commandActions_.end()) continue;
        bool enabled = state.enabled;
        if (state.command == Command::ToolbarPlay || state.command == Command::MenuPlayAudioFile)
            enabled = enabled && playbackAvailable_;
        for (QAction* action : it->second) action->setEnabled(enabled);
    }
}

void Tfrmmain::UpdateCommands() { session_->UpdateListCommands(); }

QMenu* Tfrmmain::PrepareContextMenu() {
    ApplyCommands(session_->List().ContextMenuStates());
    return contextMenu_;
}

void Tfrmmain::OutputFolderChanged() { panels_[2]->setText(Q(OutputFolderText(OutputFolder()))); }

void Tfrmmain::InitPlayback() {
    const std::string error = session_->InitPlayback();
    playbackAvailable_ = error.empty();
    if (!playbackAvailable_) {
        // The reason from the sound system follows the program's own words.
        std::string message = UiText("Engine", NoPlaybackDevice);
        if (error != message) message += "\n" + error;
        // Over the window once it is there, not in place of it.
        if (firstShow_)
            playbackMessage_ = message;
        else
            ShowError(message);
    }
    UpdateCommands();
}

void Tfrmmain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!firstShow_) return;
    firstShow_ = false;
    // After the window has appeared, so that it is on screen while the
    // command line's files are added.
    QTimer::singleShot(0, this, &Tfrmmain::FirstShow);
}

void Tfrmmain::FirstShow() {
    UpdateCommands();
    if (!playbackMessage_.empty()) ShowError(std::exchange(playbackMessage_, std::string()));
    if (!settingsFile_.empty())
        session_->ApplySettings(LoadSettings(settingsFile_, DefaultSettings(musicFolder_)));
    // The command line's files are probed on the scan's threads while this
    // one applies the skin (which polishes every widget again).
    AddPaths(commandLineFiles_, AddMode::CommandLine);
    // The options dialog, where it is made already, loads the settings
    // (normalised, as ApplySettings does); the output folder and the skin
    // follow them.
    if (option_)
        option_->LoadFromSettings();
    else
        session_->ApplySettings(session_->CurrentSettings());
    OutputFolderChanged();
    session_->LoadSoundFont();
    const Settings& settings = session_->CurrentSettings();
    skins_->SelectSkin(settings.skincom);
    QTimer::singleShot(1000, this, [this] {
        hueApplied_ = true;
        skins_->SetHueOffset(session_->CurrentSettings().barskinhue);
    });
    emit firstShown();
}

void Tfrmmain::closeEvent(QCloseEvent* event) {
    // A running conversion is cancelled first; the window closes once it
    // has let go of its files.
    session_->ProgressClose();
    if (session_->Running()) {
        closePending_ = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void Tfrmmain::FinishPendingClose() {
    if (closePending_ && !session_->Running()) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// ---- adding files

void Tfrmmain::AddPaths(const QStringList& paths, AddMode mode) {
    switch (mode) {
    case AddMode::Files: session_->AddFiles(Utf8Paths(paths)); break;
    case AddMode::Folder:
        for (const QString& folder : paths) session_->AddFolder(folder.toStdString());
        break;
    case AddMode::Drop: session_->AddDrop(Utf8Paths(paths)); break;
    case AddMode::CommandLine: {
        // The window takes the folders and the files whose extension a
        // folder scan takes. The other files, and those that then cannot be
        // added, are named with the reason in one message once the scans
        // are done; the rest are in the list.
        std::vector<std::string> taken;
        for (const QString& path : paths) {
            const std::string file = path.toStdString();
            if (TakenFromCommandLine(file))
                taken.push_back(file);
            else
                refusals_.push_back(CommandLineRefusal(file, AddOutcome::Refused));
        }
        session_->AddCommandLine(taken, [this](const std::string& file, AddOutcome outcome) {
            refusals_.push_back(CommandLineRefusal(file, outcome));
        });
        break;
    }
    }
    // The status bar tells of the adding and gets its text back at the end.
    if (!adding_) {
        adding_ = true;
        statusBeforeScan_ = panels_[0]->text();
    }
}

void Tfrmmain::AddsChanged() {
    if (session_->Adding()) {
        SetStatus(session_->AddingText());
        return;
    }
    if (!adding_) return;
    adding_ = false;
    panels_[0]->setText(statusBeforeScan_);
    UpdateCommands();
    if (!refusals_.empty()) ShowError(CommandLineRefusalMessage(std::exchange(refusals_, {})));
    emit filesAdded();
}

void Tfrmmain::AddClick() {
    const QStringList files = filePicker_ ? filePicker_(EngineText(DialogTitle), DialogNameFilters()) : QStringList();
    AddPaths(files, AddMode::Files);
}

void Tfrmmain::AddFolderClick() {
    pickerStart_ = lastAddedFolder_.isEmpty() ? Q(OutputFolder()) : lastAddedFolder_;
    const QString folder = directoryPicker_ ? directoryPicker_(EngineText(FileList::AddFolderCaption)) : QString();
    if (folder.isEmpty()) {
        UpdateCommands();
        return;
    }
    lastAddedFolder_ = folder;
    AddPaths({folder}, AddMode::Folder);
}

// ---- the list commands

void Tfrmmain::DeleteClick() { session_->DeleteRows(); }
void Tfrmmain::ClearFileListClick() { session_->ClearList(); }
void Tfrmmain::SelectAllClick() { session_->SelectAll(); }
void Tfrmmain::SelectNoneClick() { session_->SelectNone(); }
void Tfrmmain::InvertSelectionClick() { session_->InvertSelection(); }
void Tfrmmain::ItemUpClick() { session_->MoveRowUp(); }
void Tfrmmain::ItemDownClick() { session_->MoveRowDown(); }

// ---- commands carried out by the player, the dialogs and help

void Tfrmmain::PropertyClick() {
    if (const int row = session_->List().SelectedIndex(); row >= 0) emit propertyRequested(row);
}

void Tfrmmain::PlayClick() {
    if (!playbackAvailable_) return;
    if (const int row = session_->List().SelectedIndex(); row >= 0) emit playRequested(row);
}

void Tfrmmain::PauseClick() { emit pauseRequested(); }
void Tfrmmain::StopClick() { emit stopRequested(); }
void Tfrmmain::OptionsClick() { emit optionsRequested(); }
void Tfrmmain::HelpClick() { emit helpRequested(); }
void Tfrmmain::WebSiteClick() { emit webSiteRequested(); }
void Tfrmmain::MailUsClick() { emit mailUsRequested(); }
void Tfrmmain::AboutClick() { emit aboutRequested(); }
void Tfrmmain::ExitClick() { close(); }

void Tfrmmain::CutAudio1Click() {
    const int row = session_->List().SelectedIndex();
    if (row < 0) return;
    // The player shows what fails; the waveform then loads and plays.
    player_->CutAudio(row);
    if (session_->Modes().CutModeOn()) emit cutAudioStarted(row);
}

void Tfrmmain::SplitAudio1Click() {
    const int row = session_->SplitAudio();
    if (row < 0) return;
    if (playbackAvailable_) emit playRequested(row);
    emit splitEditorRequested(row);
}

// ---- conversions

// Each starts a job and returns; the session refuses a second one.
void Tfrmmain::ConverttoWAVE2Click() { session_->Convert(TargetWav); }
void Tfrmmain::Converttomp32Click() { session_->Convert(TargetMp3); }
void Tfrmmain::ConverttoWMA2Click() { session_->Convert(TargetWma); }
void Tfrmmain::ConverttoOGG2Click() { session_->Convert(TargetOgg); }
void Tfrmmain::ConverttoAPE1Click() { session_->Convert(TargetApe); }
void Tfrmmain::ConverttoFlac1Click() { session_->Convert(TargetFlac); }
void Tfrmmain::ConverttoWavPack1Click() { session_->Convert(TargetWavPack); }
void Tfrmmain::ConverttoMPC1Click() { session_->Convert(TargetMpc); }
void Tfrmmain::ConverttoAACMP41Click() { session_->Convert(TargetAac); }
void Tfrmmain::ConverttoOpusClick() { session_->Convert(TargetOpus); }
void Tfrmmain::ConverttoAlacClick() { session_->Convert(TargetAlac); }
void Tfrmmain::ConverttoCUE1Click() { session_->ConvertToCue(); }
void Tfrmmain::Convert1Click() { session_->ConvertDefault(); }

void Tfrmmain::DrainJob() {
    // A message box the pass shows runs passes of its own inside it; each
    // one redraws what it applied.
    const bool outer = std::exchange(draining_, true);
    session_->DrainJob();
    draining_ = outer;
    RedrawHeldProgress();
}
void Tfrmmain::CalculateReplayGain1Click() { session_->CalculateReplayGain(); }

// ---- the output folder

void Tfrmmain::SetOutPutFolder1Click() {
    pickerStart_ = Q(OutputFolder());
    const DirectoryPicker& pick = directoryPicker_;
    Settings settings = session_->CurrentSettings();
    const bool chosen = SetOutPutFolder(
        settings,
        [&pick](const std::string& caption) -> std::optional<std::string> {
            const QString folder = pick ? pick(Q(caption)) : QString();
            if (folder.isEmpty()) return std::nullopt;
            return folder.toStdString();
        },
        [this](const std::string& text) { panels_[2]->setText(Q(text)); });
    if (chosen) session_->ApplySettings(settings);
}

void Tfrmmain::GotoOutPutFolder1Click() {
    GotoOutPutFolder(session_->CurrentSettings(), [this](const std::string& folder) { OpenFolder(folder); });
}

// ---- ProgressHost

void Tfrmmain::SetStatus(const std::string& text) { panels_[0]->setText(Q(text)); }

void Tfrmmain::ShowError(const std::string& message) {
    RedrawHeldProgress();
    QWidget* parent = enc_ && enc_->isVisible() ? static_cast<QWidget*>(enc_.get()) : this;
    ShowMessage(parent, MessageKind::Error, Q(message));
}

void Tfrmmain::ShowInformation(const std::string& message) {
    RedrawHeldProgress();
    QWidget* parent = enc_ && enc_->isVisible() ? static_cast<QWidget*>(enc_.get()) : this;
    ShowMessage(parent, MessageKind::Information, Q(message));
}

void Tfrmmain::StopPlayer() { emit stopPlayerRequested(); }

void Tfrmmain::SetMainWindowEnabled(bool enabled) { setEnabled(enabled); }

// Through the desktop's opener, as help's pages: without a file manager
// the user is told so.
void Tfrmmain::OpenFolder(const std::string& folder) {
    if (opener_) {
        opener_(Q(folder));
        return;
    }
    const HelpResult r = help_->OpenFolder(Q(folder));
    ShowHelpResult(r.ok, r.message);
}

void Tfrmmain::CloseSplitEditor() { emit closeSplitEditorRequested(); }

void Tfrmmain::ProgressChanged() {
    if (draining_)
        progressChanged_ = true;
    else
        RedrawProgress();
}

void Tfrmmain::RedrawHeldProgress() {
    if (std::exchange(progressChanged_, false)) RedrawProgress();
}

void Tfrmmain::RedrawProgress() {
    if (!enc_) return;
    const bool wasVisible = enc_->isVisible();
    if (!wasVisible && session_->Progress().Visible() && isVisible()) {
        // It appears over the middle of the window it reports for.
        enc_->adjustSize();
        enc_->move(frameGeometry().center() - enc_->rect().center());
    }
    enc_->Refresh();
    if (!wasVisible && enc_->isVisible() && windowHandle() && enc_->windowHandle())
        enc_->windowHandle()->setTransientParent(windowHandle());
    FinishPendingClose();
}

} // namespace kelvora
