#pragma once
// The options dialog: a tree of fourteen pages whose controls edit a copy of
// the session's settings record, taken when the dialog is filled. A control
// change writes the copy and the session applies it at once (and the change
// acts on the playing stream, the skin or the output folder where it
// should); "&Apply" saves the record to kelv.ini and closes, "&Ok" and the
// close box close without saving. Each page is a class of its own
// under gui/options/; the dialog holds them, maps the tree's nodes to them
// and runs the buttons.
#include "gui/options/optionsbinder.h"
#include "gui/options/optionshost.h"
#include "gui/options/optionspageid.h"

#include <QDialog>
#include <QString>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvora {

class ConverterSession;
class OptionsPage;
namespace options {
class EqualizerPage;
}

class Tfrmoption : public QDialog, private OptionsHost {
    Q_OBJECT

public:
    static constexpr int PageCount = kOptionsPageCount;
    // The fixed size of the dialog.
    static constexpr int DesignWidth = 660;
    static constexpr int DesignHeight = 470;

    using Prompts = OptionsPrompts;

    explicit Tfrmoption(ConverterSession& session, QWidget* parent = nullptr);
    ~Tfrmoption() override;

    // Sets every control from the session's settings record, as after the
    // settings were loaded: the value labels and dependent controls follow,
    // the output folder and the skin are announced again. Showing the dialog
    // also refreshes the controls, without the announcements.
    void LoadFromSettings();
    // Where "&Apply" saves; SettingsFilePath() unless set.
    void SetSettingsPath(const std::filesystem::path& path) { settingsPath_ = path; }
    void SetPrompts(Prompts prompts);

    // "&Default" on a page.
    void ResetPage(OptionsPageId page);

    // The page that holds the key's control, 0..13 (-1 for a key without one).
    int PageOf(const SettingKey& key) const { return binder_.PageOf(key); }
    // The page shown, 0..13.
    int PageIndex() const;
    QTreeWidget* Tree() const { return treeopt_; }
    QStackedWidget* Pages() const { return pages_; }
    // The control bound to a key of the settings table (null for a step).
    QWidget* Control(const SettingKey& key) const { return binder_.Control(key); }
    QSlider* EqSlider(int band) const;
    // The value label of a slider key, if it has one.
    QLabel* ValueLabel(const SettingKey& key) const { return binder_.ValueLabel(key); }
    QPushButton* DefaultButton() const { return sButton1_; }
    QPushButton* ApplyButton() const { return Btnok_; }
    QPushButton* OkButton() const { return sButton2_; }

signals:
    // The output folder box changed (and at every refresh).
    void outputFolderChanged(const QString& folder);
    // A status-bar panel's new text: panel 2 "Output Folder:" + folder.
    void statusTextChanged(int panel, const QString& text);
    // The skin list or the hue slider changed: the skin index (into the
    // built-in skins) and the hue offset 0..360.
    void skinChanged(int skin, int hue);
    // "&Apply" wrote the settings file (ok) or failed to.
    void settingsSaved(bool ok);

public slots:
    void sButton1Click(); // "&Default"
    void BtnokClick();    // "&Apply"
    void sButton2Click(); // "&Ok"
    // Every way of closing ("&Apply", "&Ok", Esc, the close box) first
    // refuses a join image name that cannot be used, with a message, and
    // shows it on the CUE page.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // OptionsHost
    ConverterSession& Session() override { return session_; }
    QWidget* Window() override { return this; }
    const OptionsPrompts& Prompt() const override { return prompts_; }
    bool Loading() const override { return loading_; }
    void AnnounceOutputFolder() override;
    void AnnounceSkin() override;
    void SettingsEdited() override;

    Settings& S() { return draft_; }
    // Sets every control from the record; a control whose value changes runs
    // its action, a list choice does not.
    void Refresh();
    // The controls that depend on others, on every page.
    void UpdateDependents();
    void BuildTree();
    void TreeChanged(QTreeWidgetItem* current);
    void SelectPage(OptionsPageId page);
    // False, after the message, when the join's image name cannot be used.
    bool CueImageNameAccepted();

    ConverterSession& session_;
    std::optional<std::filesystem::path> settingsPath_;
    OptionsPrompts prompts_;
    bool loading_ = false;
    Settings draft_; // the controls' record, applied to the session on every change
    OptionsBinder binder_;
    std::array<std::unique_ptr<OptionsPage>, kOptionsPageCount> pageObjects_;
    options::EqualizerPage* equalizer_ = nullptr;

    QTreeWidget* treeopt_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* sButton1_ = nullptr;
    QPushButton* Btnok_ = nullptr;
    QPushButton* sButton2_ = nullptr;
};

} // namespace kelvora
