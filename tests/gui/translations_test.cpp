// The window in another language: with a German locale the menus, the
// toolbar and the dialogs speak German; with C or English the texts are
// exactly the program's own, letter for letter and space for space.
#include "mainwindowfixture.h"

#include "encoding/uitext.h"
#include "gui/tfrmabout.h"
#include "gui/tfrmoption.h"
#include "gui/tfrmprop.h"
#include "gui/tfrmsplit.h"
#include "gui/translations.h"
#include "settings/settingskeys.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>

#include <functional>
#include <set>
#include <string>

using namespace kelvora;
using guitest::MainWindowTest;

namespace {

QStringList MenuTitles(Tfrmmain& window) {
    QStringList titles;
    for (QAction* menu : window.menuBar()->actions()) titles << menu->text();
    return titles;
}

// The split editor's buttons and the captions of its time boxes.
QStringList SplitTexts(Tfrmsplit& editor) {
    QStringList texts;
    for (const char* name : {"btnadd", "btndel", "btnedit"}) texts << editor.findChild<QPushButton*>(name)->text();
    for (const QLabel* label : editor.findChildren<QLabel*>())
        if (qobject_cast<QSpinBox*>(label->buddy())) texts << label->text();
    return texts;
}

template <typename Locale>
class LanguageTest : public MainWindowTest {
protected:
    void SetUp() override {
        language = InstallTranslations(Locale::Get());
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        InstallTranslations(QLocale::c());
    }
    QString language;
};

struct German {
    static QLocale Get() { return QLocale(QLocale::German, QLocale::Germany); }
};
struct English {
    static QLocale Get() { return QLocale(QLocale::English, QLocale::UnitedStates); }
};
using GermanWindow = LanguageTest<German>;
using EnglishWindow = LanguageTest<English>;

// The options tree's top nodes, the property dialog's tabs and the list's
// column captions.
QStringList DialogTexts(Tfrmmain& window) {
    QStringList texts;
    QTreeWidget* tree = window.OptionsDialog()->Tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
    auto* tabs = window.PropertiesDialog()->findChild<QTabWidget*>();
    for (int i = 0; tabs && i < tabs->count(); ++i) texts << tabs->tabText(i);
    for (const char* page : {"Miscsheet", "Equsheet", "outsheet", "cuesheet", "wavsheet", "mp3sheet", "wmasheet", "oggsheet",
                             "flacsheet", "wavpacksheet", "mpcsheet", "aacsheet", "opussheet", "alacsheet", "apesheet",
                             "Dspsheet", "Loudnesssheet"})
        texts << window.OptionsDialog()->findChild<QWidget*>(page)->findChild<QGroupBox*>()->title();
    const QAbstractItemModel* list = window.audiolist()->model();
    for (int c = 0; c < list->columnCount(); ++c) texts << list->headerData(c, Qt::Horizontal).toString();
    return texts;
}

// Every list of the options dialog shows its items as `shown` gives them.
void ExpectListItems(Tfrmoption& options, const std::function<QString(const SettingKey&, const std::string&)>& shown) {
    for (const SettingKey& key : SettingKeys()) {
        if (key.kind != SettingKind::List || !key.items) continue;
        auto* combo = qobject_cast<QComboBox*>(options.Control(key));
        ASSERT_NE(combo, nullptr) << key.section << "/" << key.name;
        ASSERT_EQ(combo->count(), int(key.items->size())) << key.section << "/" << key.name;
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_EQ(combo->itemText(i), shown(key, (*key.items)[i])) << key.section << "/" << key.name;
    }
}

QStringList Items(Tfrmoption& options, const char* section, const char* name) {
    auto* combo = qobject_cast<QComboBox*>(options.Control(*FindSettingKey(section, name)));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// The status bar's panels, the output folder's without the folder.
QStringList StatusTexts(Tfrmmain& window) {
    return {window.StatusText(0), window.StatusText(1), window.StatusText(2).section(':', 0, 0) + ':'};
}

// The progress dialog's caption, its gauge's text and the effect names.
QStringList ProgressTexts(Tfrmmain& window) {
    Tfrmenc* enc = window.ProgressDialog();
    QStringList texts{enc->windowTitle(), enc->onebar()->format()};
    for (int i = 0; i < enc->dsplistbox()->count(); ++i) texts << enc->dsplistbox()->item(i)->text();
    return texts;
}

} // namespace

TEST_F(GermanWindow, MenusToolbarAndDialogsAreGerman) {
    EXPECT_EQ(language, "de");
    EXPECT_EQ(MenuTitles(*window), QStringList({"&Datei", "&Bearbeiten", "&Aktion", "&Einstellungen", "&Hilfe"}));
    EXPECT_EQ(A("btnadd")->text(), "Hinzufügen");
    EXPECT_EQ(A("btnadd")->toolTip(), "Audiodateien zur Liste hinzufügen");
    EXPECT_EQ(A("AddFolder1")->text(), "Ordner hinzufügen");
    // The output format table's captions, in the menu and the toolbar's drop-down.
    EXPECT_EQ(A("Converttomp32")->text(), "In MP3 umwandeln");
    EXPECT_EQ(A("ConverttoWavPack2")->text(), "In WavPack umwandeln");
    EXPECT_EQ(window->SplitEditor()->windowTitle(), "Teilen");
    EXPECT_EQ(SplitTexts(*window->SplitEditor()),
              QStringList({"Zeitmarke hinzufügen ", "Zeitmarke löschen ", "Zeitmarke ändern ", "Std.", "Min.", "Sek."}));
    EXPECT_EQ(Tfrmabout::VersionText(), "Version " KELVORA_VERSION);
    EXPECT_EQ(DialogTexts(*window), QStringList({"Ausgabe", "Sonstiges", "DSP", "Equalizer", "Kodierung", "Allgemein", "Tag",
                                                 "Sonstige Einstellungen", "Equalizer", "Ausgabeeinstellungen",
                                                 "CueSheet-Einstellungen", "WAVE-PCM-Einstellungen", "MP3-Einstellungen",
                                                 "WMA-Einstellungen", "OGG-Einstellungen", "FLAC-Einstellungen",
                                                 "WAVPACK-Einstellungen", "MPC-Einstellungen", "AAC-Einstellungen",
                                                 "OPUS-Einstellungen", "ALAC-Einstellungen", "APE-Einstellungen",
                                                 "DSP-Einstellungen", "Lautheit",
                                                 "Dateiname", "Länge", "Größe", "Typ", "Dateiinformation"}));
    // The slider value labels put their values after German captions.
    Tfrmoption* options = window->OptionsDialog();
    options->findChild<QSlider*>("barlowcut")->setValue(2500);
    options->findChild<QSlider*>("barbandhighcut")->setValue(9000);
    EXPECT_EQ(options->findChild<QLabel*>("llowcut")->text(), "Grenzfrequenz:25%");
    EXPECT_EQ(options->findChild<QLabel*>("lbandlow")->text(), "Untere Grenze:2000 hz");
    EXPECT_EQ(options->findChild<QLabel*>("lbandhigh")->text(), "Obere Grenze:9000 hz");
    // Qt's own texts come in German too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

// The words of the lists come in German; numbers with their units and the
// names of formats and skins stay as they are.
TEST_F(GermanWindow, ListItemsShowTheirWordsInGerman) {
    QTranslator german;
    ASSERT_TRUE(german.load(":/translations/kelvora_de.qm"));
    static const QRegularExpression numberWithUnit(R"(^(?:[-0-9.,/~ ]|oo)+ ?(Hz|hz|bit|kbps|kpbs|LUFS|db)?$)");
    const std::set<std::string> names{"outformat", "skin", "format", "Codec"};
    ExpectListItems(*window->OptionsDialog(), [&](const SettingKey& key, const std::string& item) {
        const QString text = QString::fromStdString(item);
        if (names.contains(key.name) || numberWithUnit.match(text).hasMatch()) return text;
        const QString translated = german.translate("kelvora::ListItems", item.c_str());
        EXPECT_FALSE(translated.isEmpty()) << "no German for " << item;
        return translated;
    });
    Tfrmoption& options = *window->OptionsDialog();
    EXPECT_EQ(Items(options, "output", "existing"), QStringList({"Nummerieren", "Ersetzen", "Überspringen"}));
    EXPECT_EQ(Items(options, "wave", "channel"), QStringList({"mono", "stereo", "Wie die Quelle"}));
    EXPECT_EQ(Items(options, "dsp", "loudtarget"),
              QStringList({"-14 LUFS", "-16 LUFS", "-18 LUFS", "-23 LUFS", "Anderes (LUFS):"}));
    EXPECT_EQ(Items(options, "misc", "skin").last(), "System");
}

TEST_F(EnglishWindow, TheTextsAreExactlyTheProgramsOwn) {
    EXPECT_EQ(language, "");
    EXPECT_EQ(InstallTranslations(QLocale::c()), "");
    EXPECT_EQ(MenuTitles(*window), QStringList({"&File", "&Edit", "&Action", "&Preference", "&Help"}));
    const std::pair<const char*, const char*> captions[] = {
        {"btnadd", "Add"},
        {"ItemUP1", "Item UP"},
        {"Converttomp32", "Convert to MP3"},
        {"ConverttoWavPack2", "Convert to WavPAck"},
        {"ConverttoAACMP42", "Convert  to AAC/MP4"},
        {"GotoOutPutFolder1", "Go to Output Folder"},
    };
    for (const auto& [name, text] : captions) EXPECT_EQ(A(name)->text(), text) << name;
    EXPECT_EQ(SplitTexts(*window->SplitEditor()),
              QStringList({"Add time-stamp ", "Del time-stamp ", "Edit time-stamp ", "Hour", "Min", "Sec"}));
    EXPECT_EQ(window->SplitEditor()->windowTitle(), "Split Editor");
    EXPECT_EQ(DialogTexts(*window), QStringList({"Output", "Misc", "DSP", "Equalizer", "Encoding", "General", "Tag", "Misc Settings", "Equalizer",
                                                 "Output Settings", "CueSheet Settings", "WAVE PCM Settings", "MP3 Settings",
                                                 "WMA Settings", "OGG Settings", "FLAC Settings", "WAVPACK Settings",
                                                 "MPC Settings", "AAC Settings", "OPUS Settings", "ALAC Settings",
                                                 "APE Settings", "DSP Settings", "Loudness",
                                                 "File Name", "Length", "Size", "Type", "File Information"}));
    ExpectListItems(*window->OptionsDialog(),
                    [](const SettingKey&, const std::string& item) { return QString::fromStdString(item); });
    // The status bar and the progress dialog as they first show.
    EXPECT_EQ(StatusTexts(*window), QStringList({"Welcome to use Kelvora", "Total Selected:0",
                                                 "Output Folder:"}));
    EXPECT_EQ(ProgressTexts(*window), QStringList({"Convert Audio Files", "%p% Done", "Low Pass", "High Pass", "Band Pass",
                                                   "Equalizer", "Gain", "Normalize"}));
}

// Every text the German file lists has its translation, and each keeps
// the source's menu accelerator and its leading and trailing spaces.
TEST(GermanTranslation, IsCompleteAndKeepsAcceleratorsAndSpaces) {
    QFile ts(KELVORA_SOURCE_DIR "/data/translations/kelvora_de.ts");
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ts.readAll());
    QTranslator german;
    ASSERT_TRUE(german.load(":/translations/kelvora_de.qm"));
    static const QRegularExpression contextPattern(R"(<context>\s*<name>([^<]*)</name>(.*?)</context>)",
                                                   QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression messagePattern("<source>([^<]*)</source>\\s*(?:<comment>([^<]*)</comment>)?");
    int count = 0;
    for (auto c = contextPattern.globalMatch(text); c.hasNext();) {
        const auto context = c.next();
        for (auto m = messagePattern.globalMatch(context.captured(2)); m.hasNext();) {
            const auto message = m.next();
            auto unescape = [](QString text) {
                return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
            };
            const QString source = unescape(message.captured(1));
            const QByteArray comment = unescape(message.captured(2)).toUtf8();
            const QString translated = german.translate(context.captured(1).toUtf8(), source.toUtf8(),
                                                        comment.isEmpty() ? nullptr : comment.constData());
            ++count;
            EXPECT_FALSE(translated.isEmpty()) << source.toStdString();
            EXPECT_EQ(source.contains('&'), translated.contains('&')) << source.toStdString();
            EXPECT_EQ(source.startsWith(' '), translated.startsWith(' ')) << source.toStdString();
            EXPECT_EQ(source.endsWith(' '), translated.endsWith(' ')) << source.toStdString();
        }
    }
    EXPECT_GT(count, 80);
    EXPECT_EQ(text.count("type=\"unfinished\""), 0);
}

// A conversion as a German user sees it: the engine's texts in the status
// bar, the progress dialog and the message boxes come through the
// translation with their names, counts and paths filled in.
TEST_F(GermanWindow, AConversionAndItsFailuresSpeakGerman) {
    EXPECT_EQ(StatusTexts(*window), QStringList({"Willkommen bei Kelvora", "Ausgewählt:0",
                                                 "Ausgabeordner:"}));
    EXPECT_EQ(ProgressTexts(*window), QStringList({"Audiodateien umwandeln", "%p% erledigt", "Tiefpass", "Hochpass",
                                                   "Bandpass", "Equalizer", "Verstärkung", "Normalisieren"}));
    Run("Convert1");
    ShowWindow();
    SessionTestSeam::SettingsRecord(window->Session()).spinparallel = 1;
    const std::string song = Audio("song.flac", 200.0), gone = Audio("gone.wav");
    AddFiles({QString::fromStdString(song), QString::fromStdString(gone)});
    EXPECT_EQ(window->StatusText(1), "Ausgewählt:2");

    Tfrmenc* enc = window->ProgressDialog();
    std::set<QString> files, statuses;
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            files.insert(enc->lname()->text());
            statuses.insert(window->StatusText(0));
        });
        watch.start(0);
        List().SetChecked(1, false);
        Run("ConverttoWAVE2");
        ASSERT_TRUE(guitest::WaitUntil([&] { return enc->btnok()->isEnabled(); }));
    }
    EXPECT_NEAR(testsupport::FfProbe(Path("out/song.wav")).duration, 200.0, 0.01);
    EXPECT_TRUE(files.count("Umwandeln:song.flac"));
    EXPECT_TRUE(statuses.count("Umwandlung läuft"));
    EXPECT_EQ(enc->windowTitle(), "Audiodateien in WAV-Dateien umwandeln");
    EXPECT_EQ(enc->lname()->text(), "Umwandlung abgeschlossen");
    EXPECT_EQ(window->StatusText(0), "Umwandlung abgeschlossen");
    EXPECT_TRUE(enc->ltime()->text().startsWith("Verstrichene Zeit:")) << enc->ltime()->text().toStdString();
    QTest::mouseClick(enc->btnok(), Qt::LeftButton);

    // The second file is gone when its turn comes: the run stops on it, and
    // so does the player.
    std::filesystem::remove(gone);
    List().SetChecked(0, false);
    List().SetChecked(1, true);
    Run("ConverttoWAVE2");
    ClickRow(1);
    A("btnplay")->trigger();
    // A command-line file that is not there.
    window->AddPaths({QString::fromStdString(gone)}, Tfrmmain::AddMode::CommandLine);
    WaitAdded();
    ASSERT_TRUE(guitest::WaitUntil([&] { return messages.size() >= 4; }));
    const QString missing = QString::fromStdString(gone);
    const std::pair<MessageKind, QString> expected[] = {
        {MessageKind::Information, "Bitte fügen Sie der Liste Audiodateien hinzu!"},
        {MessageKind::Error, "Nicht gefunden: " + missing},
        {MessageKind::Error, "Nicht gefunden: " + missing},
        {MessageKind::Error, "Diese Datei wurde nicht hinzugefügt:\n" + missing + ": nicht gefunden"},
    };
    ASSERT_EQ(messages.size(), std::size(expected));
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].kind, expected[i].first) << i;
        EXPECT_EQ(messages[i].text, expected[i].second) << i;
    }
}

// Placeholders are filled in one pass: what a file name holds stays as it is.
TEST(EngineTexts, FillReplacesEachPlaceholderOnce) {
    const struct {
        const char* text;
        std::initializer_list<std::string_view> args;
        const char* filled;
    } cases[] = {
        {"Not Find %1", {"/music/%2 100%.wav", "x"}, "Not Find /music/%2 100%.wav"},
        {"\"%1\" has %2 channels; %3 holds at most %4. Choose Mono or Stereo for %3", {"a", "6", "WAV", "2"},
         "\"a\" has 6 channels; WAV holds at most 2. Choose Mono or Stereo for WAV"},
        {"Scan File's Peak %1% Please Wait", {"40"}, "Scan File's Peak 40% Please Wait"},
        {"%1 lies outside \"%3\"", {"1.00 s", "unused", "a.wav"}, "1.00 s lies outside \"a.wav\""},
        {"%2 and %1, %5 stays", {"one", "two"}, "two and one, %5 stays"},
        {"The pattern has no field %%1%.", {"year"}, "The pattern has no field %year%."},
        {"% Done", {}, "% Done"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fill(c.text, c.args), c.filled) << c.text;
    // Without a translator installed (the command line) the English text comes back.
    SetUiTranslator(nullptr);
    EXPECT_EQ(UiText("Engine", "Convert Completed"), "Convert Completed");
}
