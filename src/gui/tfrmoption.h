#pragma once
// The options dialog: a tree of fourteen pages whose controls edit the
// session's one settings record in place. A control change writes the record
// at once (and acts on the playing stream, the skin or the output folder
// where it should); "&Apply" saves the record to kelv.ini and closes, "&Ok"
// and the close box close without saving.
#include "settings/settingskeys.h"

#include <QDialog>
#include <QString>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvora {

class ConverterSession;

class Tfrmoption : public QDialog {
    Q_OBJECT

public:
    static constexpr int PageCount = 14;
    // The fixed size of the dialog.
    static constexpr int DesignWidth = 660;
    static constexpr int DesignHeight = 470;

    // The questions the dialog asks the desktop; tests replace them.
    struct Prompts {
        // A folder for the output files; empty on Cancel.
        std::function<QString(QWidget* parent, const QString& start)> PickFolder;
        // A sound font file; empty on Cancel.
        std::function<QString(QWidget* parent, const QString& start)> PickSoundFont;
        std::function<void(QWidget* parent, const QString& text)> Information;
        std::function<void(QWidget* parent, const QString& text)> Error;
    };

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

    // The operations of the dialog.
    void FillMp3BitrateLists();
    void UpdateMp3Controls();
    void UpdateOggControls();
    // Asks the WMA encoder for the rates of the chosen format; "No Codec on
    // this settings" when it offers none. Does nothing while loading.
    void FillWmaRateLists();
    void ApplyEqPreset();
    // "&Default" on page 0..13.
    void ResetPage(int page);

    // The page that holds the key's control, 0..13.
    static int PageOf(const SettingKey& key);
    // The page shown, 0..13.
    int PageIndex() const;
    QTreeWidget* Tree() const { return treeopt_; }
    QStackedWidget* Pages() const { return pages_; }
    // The control bound to a key of the settings table (null for a step).
    QWidget* Control(const SettingKey& key) const;
    QSlider* EqSlider(int band) const { return eq_.at(band); }
    // The value label of a slider key, if it has one.
    QLabel* ValueLabel(const SettingKey& key) const;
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
    struct Binding {
        const SettingKey* key = nullptr;
        QWidget* widget = nullptr;
    };

    Settings& S();
    const SettingKey& Key(const char* section, const char* name) const;
    Binding& Bind(const SettingKey& key, QWidget* widget);
    Binding* BindingOf(const SettingKey& key);
    Binding* BindingOf(const char* section, const char* name);

    // Control makers: each binds its key and writes the record on a change.
    QComboBox* MakeList(const char* section, const char* name, const char* control);
    QCheckBox* MakeCheck(const char* section, const char* name, const char* control, const char* caption);
    QRadioButton* MakeRadio(const char* section, const char* name, const char* control, const char* caption);
    QSlider* MakeSlider(const char* section, const char* name, const char* control);
    QSpinBox* MakeSpin(const char* section, const char* name, const char* control);
    QLineEdit* MakeText(const char* section, const char* name, const char* control, int maxLength);
    // The label of a slider: its design caption, then prefix + position /
    // divisor + suffix after every change.
    QLabel* MakeValueLabel(const char* section, const char* name, const char* control, const char* caption,
                           const char* prefix, int divisor, const char* suffix);
    // Runs `action` after the record took the key's new value.
    void OnChange(const char* section, const char* name, std::function<void()> action);

    struct ListRow {
        const char* section;
        const char* name;
        const char* control;
        const char* caption;
    };
    // Captioned lists, one a row from `row` on: the caption spans the
    // columns before `column`, the list `span` columns from it. The next row.
    int ListRows(QGridLayout* g, int row, std::initializer_list<ListRow> rows, int column = 1, int span = 1,
                 int indent = -1);

    // A page of captioned lists only.
    void ListPage(const char* name, const char* caption, std::initializer_list<ListRow> rows);

    // Page builders, in tree order.
    QWidget* NewPage(const char* name, const char* caption, QGridLayout*& grid);
    void BuildOutputPage();
    void BuildMiscPage();
    void BuildDspPage();
    void BuildEqualizerPage();
    void BuildWavPage();
    void BuildMp3Page();
    void BuildWmaPage();
    void BuildOggPage();
    void BuildApePage();
    void BuildFlacPage();
    void BuildWavpackPage();
    void BuildMpcPage();
    void BuildAacPage();
    void BuildCuePage();
    void BuildTree();

    // Sets every control from the record; a control whose value changes runs
    // its action, a list choice does not.
    void Refresh();
    void Store(const Binding& b);
    void Show(const Binding& b);
    void ControlChanged(const Binding& b);
    // After a change: the rules between keys (NormaliseSettings), shown on
    // the controls they changed, and the controls they enable.
    void ApplyRules();
    // False, after the message, when the join's image name cannot be used.
    bool CueImageNameAccepted();
    void ResetControl(const Binding& b, const Settings& defaults);
    void SetItems(QComboBox* combo, const std::vector<int>& values, const char* suffix, int choice);
    void FillMp3Combos();
    void FillWmaCombos();
    void Mp3AbrClick();
    void CueFormatChanged();
    void UpdateCueEmbedBox();
    void TreeChanged(QTreeWidgetItem* current);
    void BrowseFolder();
    void BrowseSoundFont();
    void SoundFontEdited(const QString& text);
    void EmitOutputFolder();
    void EmitSkin();

    ConverterSession& session_;
    std::optional<std::filesystem::path> settingsPath_;
    Prompts prompts_;
    bool loading_ = false;        // while set, FillWmaRateLists does nothing
    bool soundFontMarked_ = false; // set by the browse button of esf2

    std::deque<Binding> bindings_;
    std::unordered_map<const SettingKey*, Binding*> byKey_;
    std::unordered_map<const SettingKey*, std::vector<std::function<void()>>> actions_;
    std::unordered_map<const SettingKey*, QLabel*> valueLabels_;
    std::unordered_map<const RadioGroup*, QButtonGroup*> radioGroups_;
    std::array<QSlider*, 10> eq_{};

    QTreeWidget* treeopt_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QPushButton* sButton1_ = nullptr;
    QPushButton* Btnok_ = nullptr;
    QPushButton* sButton2_ = nullptr;
};

} // namespace kelvora
