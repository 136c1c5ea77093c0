#pragma once
// The main window: toolbar, seek bar, the file list `audiolist`, status bar
// and menus over one ConverterSession, with the player, the skins, help and
// the dialogs it owns (progress, options, properties, split editor, about).
// Its handlers call the session and show what it answers; the commands for
// the player, the dialogs and help also go out as the signals below, which
// the window itself connects to them.
#include "catalogue/commandstates.h"
#include "conversion/conversionui.h"
#include "encoding/uitext.h"
#include "session/convertersession.h"
#include "settings/userfolders.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QUrl;
class QMenu;
class QToolBar;

namespace kelvora {

class AnalyserWidget;
class AudioListView;
class DesktopHelp;
class FileListModel;
class PlayerController;
class SeekBarWidget;
class SkinManager;
class Tfrmabout;
class Tfrmenc;
class Tfrmoption;
class Tfrmprop;
class Tfrmsplit;

class Tfrmmain : public QMainWindow, public ProgressHost {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 663;
    static constexpr int ClientHeight = 421;
    // The designed client area with the menu bar above it.
    QSize DesignedSize() const;
    static constexpr const char* WelcomeText = QT_TR_NOOP("Welcome to use Kelvora");
    static constexpr const char* NoPlaybackDevice = KV_TRANSLATE_NOOP("Engine", "Cannot start default Playback device!");

    // How paths reach the list: the Add dialog's files, a folder of Add
    // Folder, a drop from a file manager, the command line.
    enum class AddMode { Files, Folder, Drop, CommandLine };

    // The Add dialog: the chosen files, none on Cancel.
    using FilePicker = std::function<QStringList(const QString& title, const QStringList& filters)>;
    // A folder picker with a caption: the chosen folder, empty on Cancel.
    using DirectoryPicker = std::function<QString(const QString& caption)>;
    // Opens a folder in the desktop's file manager.
    using Opener = std::function<void(const QString& folder)>;
    // Opens the manual, the web site or a mail in the desktop's programs.
    using UrlOpener = std::function<bool(const QUrl& url)>;

    // musicFolder (with a trailing "/") is the default output folder.
    explicit Tfrmmain(const std::string& musicFolder = UserMusicFolder(), QWidget* parent = nullptr);
    ~Tfrmmain() override;

    ConverterSession& Session() { return *session_; }
    AudioListView* audiolist() const { return audiolist_; }
    FileListModel* Model() const { return model_.get(); }
    Tfrmenc* ProgressDialog() const { return enc_.get(); }
    // Made when first wanted (the Options command opens it): its hundreds
    // of controls would otherwise be polished again by every skin applied
    // before, the first one at start among them.
    Tfrmoption* OptionsDialog();
    Tfrmprop* PropertiesDialog() const { return prop_.get(); }
    Tfrmsplit* SplitEditor() const { return split_.get(); }
    PlayerController* Player() const { return player_; }
    SeekBarWidget* SeekBar() const { return seekBar_; }
    AnalyserWidget* Analyser() const { return analyserWidget_; }
    SkinManager* Skins() const { return skins_; }
    // The seek-bar panel and the analyser area, for the player's widgets.
    QWidget* SeekPanel() const { return seekPanel_; }
    QWidget* AnalyserArea() const { return analyser_; }
    QMenu* ContextMenu() const { return contextMenu_; }
    QToolBar* Toolbar() const { return toolbar_; }
    // The action of a command of the list's table (the first one when a
    // command has two, as the Convert to entries of the drop-down).
    QAction* Action(Command command) const;
    QString StatusText(int panel) const;

    // The files named on the command line, added at first show.
    void SetCommandLineFiles(const QStringList& files) { commandLineFiles_ = files; }
    // The settings file read at first show; empty: the defaults stay.
    void SetSettingsFile(const std::string& path) { settingsFile_ = path; }
    void SetFilePicker(FilePicker picker) { filePicker_ = std::move(picker); }
    void SetDirectoryPicker(DirectoryPicker picker) { directoryPicker_ = std::move(picker); }
    // Where the last folder picker opened: the output folder for Set Output
    // Folder, the folder added last (at first the output folder) for Add Folder.
    const QString& DirectoryPickerStart() const { return pickerStart_; }
    // Replaces the file manager; without one, folders open through the
    // URL opener (the desktop's), and a failure shows an error box.
    void SetOpener(Opener opener) { opener_ = std::move(opener); }
    void SetUrlOpener(UrlOpener opener);

    // Opens the playback device; without one the message is shown once and
    // playback stays off, everything else works.
    void InitPlayback();
    bool PlaybackAvailable() const { return playbackAvailable_; }

    // Every route into the list goes through here. The Add dialog's files,
    // a folder and a drop are probed on worker threads and appear in order
    // while the window goes on working (status-bar panel 0 counts them);
    // the command line's files are added at once.
    void AddPaths(const QStringList& paths, AddMode mode);
    // Files are still being added.
    bool Adding() const { return session_->Adding(); }
    // The context menu with its entries set for the list as it is now.
    QMenu* PrepareContextMenu();

    // ProgressHost
    void SetStatus(const std::string& text) override;
    void ShowError(const std::string& message) override;
    void ShowInformation(const std::string& message) override;
    void StopPlayer() override;
    void SetMainWindowEnabled(bool enabled) override;
    void OpenFolder(const std::string& folder) override;
    void CloseSplitEditor() override;
    void ProgressChanged() override;

public slots:
    void UpdateCommands();
    // The output folder of the settings changed (the options dialog):
    // status-bar panel 2 follows.
    void OutputFolderChanged();

    void AddClick();
    void AddFolderClick();
    void DeleteClick();
    void ClearFileListClick();
    void SelectAllClick();
    void SelectNoneClick();
    void InvertSelectionClick();
    void ItemUpClick();
    void ItemDownClick();
    void PropertyClick();
    void PlayClick();
    void PauseClick();
    void StopClick();
    void OptionsClick();
    void HelpClick();
    void WebSiteClick();
    void MailUsClick();
    void AboutClick();
    void ExitClick();
    void CutAudio1Click();
    void SplitAudio1Click();
    void ConverttoWAVE2Click();
    void Converttomp32Click();
    void ConverttoWMA2Click();
    void ConverttoOGG2Click();
    void ConverttoAPE1Click();
    void ConverttoFlac1Click();
    void ConverttoWavPack1Click();
    void ConverttoMPC1Click();
    void ConverttoAACMP41Click();
    void ConverttoOpusClick();
    void ConverttoAlacClick();
    void ConverttoCUE1Click();
    void Convert1Click();
    void CalculateReplayGain1Click();
    void SetOutPutFolder1Click();
    void GotoOutPutFolder1Click();

signals:
    // For the player: play the row (Play, "Play Audio File", a double
    // click, Split Audio), pause, stop, and stop before a conversion or a
    // cut-mode load reads the files (connect directly: it must be done
    // when the call returns).
    void playRequested(int row);
    void pauseRequested();
    void stopRequested();
    void stopPlayerRequested();
    // Cut mode is on for the row and its waveform scan runs; the scan has
    // finished (stop the waveform's repaint timer, then play).
    void cutAudioStarted(int row);
    void cutScanFinished();
    // For the dialogs: properties of the row, the options, the split
    // editor for the row (split mode is on), close the split editor.
    void propertyRequested(int row);
    void optionsRequested();
    void splitEditorRequested(int row);
    void closeSplitEditorRequested();
    // For help: "Help" and "Contents and Index", "Web Site", "Mail Us", "About".
    void helpRequested();
    void webSiteRequested();
    void mailUsRequested();
    void aboutRequested();
    // The first show has been handled (settings loaded, files added).
    void firstShown();
    // Every file of the Add, Add Folder and drop commands so far is in the list.
    void filesAdded();
    // A conversion (or a tag save) has ended and all it reported is shown.
    void jobEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolbar();
    void CreateCentralArea();
    void CreateStatusBar();
    void CreatePlayer();
    void CreateDialogs();
    void ShowHelpResult(bool ok, const QString& message);
    QAction* NewAction(const char* name, const QString& text, void (Tfrmmain::*handler)());
    void Bind(Command command, QAction* action);
    void ApplyCommands(const CommandStates& states);
    void FirstShow();
    // Applies what the running job has reported (a queued call). The
    // progress dialog is redrawn once after the pass, not once per event:
    // a gauge's setValue paints at once, and a fast batch reports its
    // gauges thousands of times a second.
    void DrainJob();
    // Redraws the progress dialog from the model now.
    void RedrawProgress();
    // The progress dialog's redraw held back by the pass under way, if any.
    void RedrawHeldProgress();
    // A close asked for during a job happens when it has ended.
    void FinishPendingClose();
    std::string OutputFolder() const;

    std::string musicFolder_;
    std::unique_ptr<ConverterSession> session_;
    std::unique_ptr<FileListModel> model_;
    // The dialogs hold references into the session: they go before it.
    std::unique_ptr<Tfrmenc> enc_;
    std::unique_ptr<Tfrmoption> option_;
    std::unique_ptr<Tfrmprop> prop_;
    std::unique_ptr<Tfrmsplit> split_;
    std::unique_ptr<Tfrmabout> about_;
    std::unique_ptr<DesktopHelp> help_;
    PlayerController* player_ = nullptr;
    SeekBarWidget* seekBar_ = nullptr;
    AnalyserWidget* analyserWidget_ = nullptr;
    SkinManager* skins_ = nullptr;

    AudioListView* audiolist_ = nullptr;
    QWidget* seekPanel_ = nullptr;
    QWidget* analyser_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* convertMenu_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QLabel* panels_[3] = {};
    std::map<Command, std::vector<QAction*>> commandActions_;
    std::map<std::string, QAction*> actions_; // by object name

    QStringList commandLineFiles_;
    std::vector<std::string> refusals_; // of the command line's files, shown when its scans are done
    std::string settingsFile_;
    FilePicker filePicker_;
    DirectoryPicker directoryPicker_;
    QString pickerStart_;
    QString lastAddedFolder_;
    Opener opener_;
    bool firstShow_ = true;
    bool playbackAvailable_ = true;
    bool closePending_ = false;
    bool draining_ = false;       // DrainJob's pass is under way
    bool progressChanged_ = false; // the model changed in it: redraw after
    // Rows of the scans adding files were applied, or the last scan ended.
    void AddsChanged();

    bool adding_ = false; // the status bar shows the adding
    QString statusBeforeScan_;
    std::string playbackMessage_; // shown at the first show
    bool hueApplied_ = false; // the skin's hue is applied one second after the first show
};

} // namespace kelvora
