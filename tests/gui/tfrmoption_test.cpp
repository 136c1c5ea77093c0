// The options dialog, driven through its real widgets on the offscreen
// platform: every change lands in the session's one settings record, "&Apply"
// writes kelv.ini, "&Default" restores a page, and the immediate actions reach
// the playing stream, the skin and the output folder.
#include "gui/tfrmoption.h"

#include "catalogue/decoderkind.h"
#include "conversion/effectschain.h"
#include "session/convertersession.h"
#include "settings/settingskeys.h"
#include "settings/settingslists.h"
#include "settings/settingsstore.h"
#include "settings/userfolders.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>

#include "dialogfixtures.h"
#include "support/sessionseam.h"
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace kelvora {
namespace {

using testsupport::TempDir;

// The keys a control of the dialog holds.
bool HasControl(const SettingKey& k) { return k.kind != SettingKind::Step && k.kind != SettingKind::Follows; }

const SettingKey& K(const char* section, const char* name) {
    const SettingKey* key = FindSettingKey(section, name);
    if (!key) std::abort();
    return *key;
}

// The value of a key in a record, whatever its kind.
std::string ValueOf(const SettingKey& k, const Settings& s) {
    if (k.text) return s.*k.text;
    if (k.flag) return s.*k.flag ? "1" : "0";
    if (k.number) return std::to_string(s.*k.number);
    return {};
}

// Shows a page by choosing its node in the tree.
void ShowOptionsPage(Tfrmoption& dialog, int page) {
    // The tree: Output, Misc, DSP with Loudness under it, Equalizer, Encoding and its formats.
    const int loudness = static_cast<int>(OptionsPageId::Loudness);
    // The pages after Loudness (Opus, ALAC) are one node further on than
    // their page numbers say, the others between Equalizer and them two.
    int index = page == loudness ? 3 : page < 3 ? page : page == 3 ? 4 : page > loudness ? page + 1 : page + 2;
    QTreeWidgetItemIterator it(dialog.Tree());
    while (index--) ++it;
    dialog.Tree()->setCurrentItem(*it);
    ASSERT_EQ(dialog.PageIndex(), page);
}

class OptionsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<ConverterSession>(ui, DefaultSettings(UserMusicFolder()));
        dialog = std::make_unique<Tfrmoption>(*session);
        dialog->SetSettingsPath(ini());
        Tfrmoption::Prompts prompts;
        prompts.Information = [this](QWidget*, const QString& text) { informations << text; };
        prompts.Error = [this](QWidget*, const QString& text) { errors << text; };
        prompts.PickFolder = [this](QWidget*, const QString&) { return pickedFolder; };
        prompts.PickSoundFont = [this](QWidget*, const QString&) { return pickedFont; };
        dialog->SetPrompts(prompts);
    }
    void TearDown() override {
        dialog.reset();
        session.reset();
    }

    std::filesystem::path ini() const { return dir / "kelv.ini"; }
    Settings& S() { return SessionTestSeam::SettingsRecord(*session); }
    template <class W> W* Ctl(const char* section, const char* name) {
        auto* w = qobject_cast<W*>(dialog->Control(K(section, name)));
        EXPECT_NE(w, nullptr) << section << "/" << name;
        return w;
    }
    QTreeWidgetItem* Node(const QString& text) {
        for (QTreeWidgetItemIterator it(dialog->Tree()); *it; ++it)
            if ((*it)->text(0) == text) return *it;
        return nullptr;
    }
    void ShowPage(int page) { ShowOptionsPage(*dialog, page); }
    QStringList ComboTexts(QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        return texts;
    }

    // Moves the key's control away from its default as a user would. Radio
    // groups change by turning their last button on; the WMA codec and mode
    // stay on the ones the encoder offers rates for.
    void Change(const SettingKey& k) {
        const Settings defaults = DefaultSettings(UserMusicFolder());
        QWidget* w = dialog->Control(k);
        ASSERT_NE(w, nullptr) << k.section << "/" << k.name;
        const std::string_view section = k.section, name = k.name;
        switch (k.kind) {
        case SettingKind::Text:
            static_cast<QLineEdit*>(w)->setText(section == "cue" ? "Mix – ½ 日本.flac" : "/tmp/Müsik 日本/out put/");
            break;
        case SettingKind::Flag:
            static_cast<QAbstractButton*>(w)->click();
            break;
        case SettingKind::Radio:
            if (section != "wma" && k.flag == k.group->back()) static_cast<QAbstractButton*>(w)->click();
            break;
        case SettingKind::Range:
            if (auto* slider = qobject_cast<QSlider*>(w))
                slider->setValue(k.lo + (k.hi - k.lo) / 3);
            else
                static_cast<QSpinBox*>(w)->setValue(k.lo + (k.hi - k.lo) / 3);
            break;
        case SettingKind::List: {
            if (section == "wma" && name == "Codec") break;
            auto* combo = static_cast<QComboBox*>(w);
            combo->setCurrentIndex((defaults.*k.number + 1) % combo->count());
            break;
        }
        case SettingKind::Mp3Rate:
        case SettingKind::Index: {
            auto* combo = static_cast<QComboBox*>(w);
            if (combo->count() > 3) combo->setCurrentIndex(3);
            break;
        }
        case SettingKind::Step:
        case SettingKind::Follows:
            break;
        }
    }

    testsupport::RecordingUi ui;
    TempDir dir;
    std::unique_ptr<ConverterSession> session;
    std::unique_ptr<Tfrmoption> dialog;
    QStringList informations, errors;
    QString pickedFolder, pickedFont;
};

TEST_F(OptionsDialog, TreeNodesSelectTheirPages) {
    QTreeWidget* tree = dialog->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 5);
    EXPECT_EQ(tree->topLevelItem(4)->text(0), "Encoding");
    EXPECT_EQ(tree->topLevelItem(4)->childCount(), 12);
    EXPECT_TRUE(tree->topLevelItem(4)->isExpanded());
    EXPECT_EQ(dialog->Pages()->count(), Tfrmoption::PageCount);

    const std::vector<std::pair<const char*, int>> cases{
        {"Output", 0}, {"Misc", 1}, {"DSP", 2},     {"Equalizer", 3}, {"WAV", 4},      {"MP3", 5},  {"WMA", 6},
        {"OGG", 7},    {"APE", 8},  {"FLAC", 9},    {"WAVPACK", 10},  {"MPC", 11},     {"AAC/MP4", 12}, {"CUE", 13},
        {"OPUS", 15},  {"ALAC", 16}};
    const QStringList groups{"Output Settings", "Misc Settings", "DSP Settings",     "Equalizer",
                             "WAVE PCM Settings", "MP3 Settings", "WMA Settings",     "OGG Settings",
                             "APE Settings",    "FLAC Settings", "WAVPACK Settings", "MPC Settings",
                             "AAC Settings",    "CueSheet Settings", "Loudness",         "OPUS Settings",
                             "ALAC Settings"};
    for (const auto& [node, page] : cases) {
        tree->setCurrentItem(Node(node));
        EXPECT_EQ(dialog->PageIndex(), page) << node;
        EXPECT_EQ(dialog->Pages()->currentWidget()->findChild<QGroupBox*>()->title(), groups[page]);
    }
    // "Encoding" keeps the page shown.
    tree->setCurrentItem(Node("MPC"));
    tree->setCurrentItem(Node("Encoding"));
    EXPECT_EQ(dialog->PageIndex(), 11);
    tree->setCurrentItem(Node("CUE"));
    EXPECT_EQ(dialog->PageIndex(), 13);
    // Showing again starts on the Output page.
    dialog->show();
    EXPECT_EQ(dialog->PageIndex(), 0);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    dialog->hide();
}

TEST_F(OptionsDialog, Mp3SampleRateRebuildsTheBitRateLists) {
    struct Case {
        int sample;
        int count;
        const char* last;
        const char* cbr;
        const char* min;
        const char* max;
    };
    const Case cases[]{{3, 14, "160 kbps", "128 kbps", "112 kbps", "144 kbps"},
                       {0, 8, "64 kbps", "40 kbps", "32 kbps", "48 kbps"},
                       {5, 18, "320 kbps", "128 kbps", "112 kbps", "144 kbps"}};
    auto* sample = Ctl<QComboBox>("mp3", "sample");
    auto* cbr = Ctl<QComboBox>("mp3", "cbrvalue");
    auto* min = Ctl<QComboBox>("mp3", "minvbr");
    auto* max = Ctl<QComboBox>("mp3", "maxvbr");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        sample->setCurrentIndex(c.sample);
        EXPECT_EQ(S().mp3samplecom, c.sample);
        for (QComboBox* list : {cbr, min, max}) {
            ASSERT_EQ(list->count(), c.count);
            EXPECT_EQ(list->itemText(0), "8 kbps");
            EXPECT_EQ(list->itemText(c.count - 1), c.last);
        }
        EXPECT_EQ(cbr->currentText(), c.cbr);
        EXPECT_EQ(min->currentText(), c.min);
        EXPECT_EQ(max->currentText(), c.max);
        EXPECT_EQ(S().mp3bitrateitems.at(S().mp3cbrbitratecom), cbr->currentText().split(' ')[0].toInt());
    }
}

TEST_F(OptionsDialog, Mp3ModesEnableTheirControlsAndVbrOffUnchecksAbr) {
    auto* preset = Ctl<QRadioButton>("mp3", "preset");
    auto* cbr = Ctl<QRadioButton>("mp3", "cbr");
    auto* vbr = Ctl<QRadioButton>("mp3", "vbr");
    auto* abr = Ctl<QCheckBox>("mp3", "abr");
    auto* quality = Ctl<QComboBox>("mp3", "quality");
    auto* abrValue = Ctl<QSpinBox>("mp3", "abrvalue");
    EXPECT_TRUE(Ctl<QComboBox>("mp3", "presetvalue")->isEnabled());
    EXPECT_FALSE(Ctl<QComboBox>("mp3", "cbrvalue")->isEnabled());
    EXPECT_FALSE(abr->isEnabled());

    vbr->click();
    EXPECT_TRUE(S().cmp3vbr);
    EXPECT_FALSE(S().cmp3preset);
    EXPECT_TRUE(quality->isEnabled());
    EXPECT_TRUE(Ctl<QComboBox>("mp3", "minvbr")->isEnabled());
    EXPECT_FALSE(Ctl<QComboBox>("mp3", "presetvalue")->isEnabled());
    EXPECT_FALSE(abrValue->isEnabled());
    abr->click();
    EXPECT_TRUE(S().cmp3abr);
    EXPECT_FALSE(quality->isEnabled());
    EXPECT_TRUE(abrValue->isEnabled());

    // Turning VBR off (CBR on) unchecks ABR and disables its box.
    cbr->click();
    EXPECT_FALSE(abr->isChecked());
    EXPECT_FALSE(S().cmp3abr);
    EXPECT_FALSE(S().cmp3vbr);
    EXPECT_FALSE(abr->isEnabled());
    EXPECT_FALSE(abrValue->isEnabled());
    EXPECT_TRUE(Ctl<QComboBox>("mp3", "cbrvalue")->isEnabled());
    preset->click();
    EXPECT_FALSE(Ctl<QComboBox>("mp3", "cbrvalue")->isEnabled());

    // The OGG modes likewise.
    Ctl<QRadioButton>("ogg", "abr")->click();
    EXPECT_FALSE(Ctl<QSlider>("ogg", "quality")->isEnabled());
    EXPECT_TRUE(Ctl<QComboBox>("ogg", "ninbitrate")->isEnabled());
    EXPECT_TRUE(S().coggaverage && !S().coggquality);
}

TEST_F(OptionsDialog, CueFormatRenamesTheImageAndGatesTheEmbedBox) {
    auto* format = Ctl<QComboBox>("cue", "format");
    auto* name = Ctl<QLineEdit>("cue", "cuename");
    auto* embed = Ctl<QCheckBox>("cue", "insidecuesheet");
    ASSERT_EQ(name->text(), "CDImage.ape");
    embed->click();
    ASSERT_TRUE(S().ccueape2);

    format->setCurrentIndex(3); // OGG
    EXPECT_EQ(name->text(), "CDImage.ogg");
    EXPECT_EQ(S().ecuename, "CDImage.ogg");
    EXPECT_FALSE(embed->isEnabled());
    EXPECT_FALSE(embed->isChecked());
    EXPECT_FALSE(S().ccueape2);

    format->setCurrentIndex(5); // FLAC
    EXPECT_EQ(name->text(), "CDImage.flac");
    EXPECT_TRUE(embed->isEnabled());

    Ctl<QComboBox>("aac", "format")->setCurrentIndex(2); // M4A
    format->setCurrentIndex(8);
    EXPECT_EQ(name->text(), "CDImage.m4a");
    EXPECT_FALSE(embed->isEnabled());
    Ctl<QComboBox>("aac", "format")->setCurrentIndex(0);
    format->setCurrentIndex(6);
    EXPECT_EQ(S().ecuename, "CDImage.wv");
    EXPECT_EQ(S().cueformatcom, 6);
    EXPECT_TRUE(embed->isEnabled());

    // A raw AAC image takes the sheet; turning the AAC page to M4A afterwards
    // takes it out again.
    format->setCurrentIndex(8);
    ASSERT_TRUE(embed->isEnabled());
    embed->click();
    ASSERT_TRUE(S().ccueape2);
    Ctl<QComboBox>("aac", "format")->setCurrentIndex(2);
    EXPECT_FALSE(embed->isEnabled());
    EXPECT_FALSE(embed->isChecked());
    EXPECT_FALSE(S().CueSheetInsideImage());
    EXPECT_FALSE(S().ccueape2);
}

// The pattern box serves the Pattern rule only; the line under it shows
// what the pattern makes of the first checked entry as it is typed, or
// what is wrong with it.
TEST_F(OptionsDialog, ThePatternPreviewFollowsTheBox) {
    const auto song = dir / "in" / "Song.flac";
    std::filesystem::create_directories(song.parent_path());
    testsupport::MakeSignal(song, 0.5, 44100, 2);
    testsupport::RunOk({"metaflac", "--set-tag=ARTIST=Ana", "--set-tag=ALBUM=Night", "--set-tag=TITLE=Slow",
                        "--set-tag=TRACKNUMBER=4", song.string()});
    session->AddCommandLine({song.string()});
    session->FinishAdds();
    ASSERT_EQ(session->List().Count(), 1u);
    auto* rule = Ctl<QComboBox>("output", "namerule");
    auto* pattern = Ctl<QLineEdit>("output", "namepattern");
    auto* preview = dialog->findChild<QLabel*>("lnamepreview");
    ASSERT_NE(preview, nullptr);
    dialog->show();
    EXPECT_FALSE(pattern->isEnabled());
    EXPECT_FALSE(preview->isVisible());
    rule->setCurrentIndex(3);
    EXPECT_TRUE(S().NamesByPattern());
    EXPECT_TRUE(pattern->isEnabled());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->text(), "\"Song.flac\" becomes Ana/Night/04 Slow.mp3");
    pattern->setText("%artist% - [%disc%-]%track% %title%");
    EXPECT_EQ(S().enamepattern, "%artist% - [%disc%-]%track% %title%");
    EXPECT_EQ(preview->text(), "\"Song.flac\" becomes Ana - 04 Slow.mp3");
    Ctl<QCheckBox>("output", "keepfolders")->click();
    EXPECT_EQ(preview->text(), "\"Song.flac\" becomes Ana - 04 Slow.mp3") << "a loose file keeps the output folder";
    pattern->setText("%artst%");
    EXPECT_EQ(preview->text(), "The pattern has no field %artst%.");
    // Skipping replaces what is not done: the stored overwrite says so.
    Ctl<QComboBox>("output", "existing")->setCurrentIndex(2);
    EXPECT_TRUE(S().SkipsDoneOutputs());
    EXPECT_TRUE(S().coverwrite);
    Ctl<QComboBox>("output", "existing")->setCurrentIndex(0);
    EXPECT_FALSE(S().coverwrite);
    dialog->hide();
}

// An image name that names no file of the output folder keeps the dialog
// open on the CUE page with a message, whichever way it is closed; nothing
// is saved until the name is usable.
TEST_F(OptionsDialog, AnUnusableImageNameIsRefused) {
    auto* name = Ctl<QLineEdit>("cue", "cuename");
    for (const QString& bad : {QString(), QString(".ape"), QString("a/b.ape"), QString(300, 'x')}) {
        SCOPED_TRACE(bad.left(20).toStdString());
        errors.clear();
        dialog->show();
        name->setText(bad);
        ShowPage(0);
        QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        dialog->reject(); // Esc and the close box
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(errors.size(), 3);
        EXPECT_TRUE(errors[0].startsWith("Out name for CUE:")) << errors[0].toStdString();
        EXPECT_EQ(dialog->PageIndex(), 13);
        EXPECT_FALSE(std::filesystem::exists(ini()));
    }
    name->setText("Concert.ape");
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(std::filesystem::exists(ini()));
}

TEST_F(OptionsDialog, WmaListsComeFromTheEncoder) {
    auto* rates = Ctl<QComboBox>("wma", "bitrate");
    Ctl<QComboBox>("wma", "sample")->setCurrentIndex(6); // 48000 Hz
    ASSERT_TRUE(informations.isEmpty());
    ASSERT_GT(rates->count(), 0);
    EXPECT_EQ(rates->currentIndex(), 0);
    EXPECT_EQ(rates->itemText(0).toInt(), S().wmacbrbitrateitems.at(0));

    Ctl<QComboBox>("wma", "Codec")->setCurrentIndex(1); // WMA Pro: nothing on offer
    EXPECT_EQ(informations, QStringList{"No Codec on this settings"});
    EXPECT_EQ(rates->count(), 0);
    EXPECT_EQ(S().wmacbrbitratecom, -1);
    Ctl<QComboBox>("wma", "Codec")->setCurrentIndex(0);
    EXPECT_GT(rates->count(), 0);
    EXPECT_EQ(informations.size(), 1);
}

TEST_F(OptionsDialog, EqualiserPresetMovesSlidersAndReachesThePlayingStreamOnlyWhenOn) {
    TempDir media;
    testsupport::MakeSignal(media / "play.wav", 1.0, 44100, 2);
    auto channel = OpenChannel(kinds::Core, media / "play.wav", ChannelPurpose::Playback);
    ASSERT_TRUE(channel);
    Settings& s = S();
    s.cnorm = false;
    ASSERT_TRUE(SessionTestSeam::Live(*session).OnFileStart(*channel, s).ok);
    ASSERT_EQ(session->Live().EqHandle(), 0);

    auto* preset = Ctl<QComboBox>("equ", "equpreset");
    const int rock = int(items::equpresets.size()) - 5;
    ASSERT_EQ(preset->itemText(rock), "Rock");
    preset->setCurrentIndex(rock);
    for (int band = 0; band < 10; ++band) {
        EXPECT_EQ(dialog->EqSlider(band)->value(), EqPresets[rock][band]);
        EXPECT_EQ(s.EqBand(band), EqPresets[rock][band]);
    }
    EXPECT_EQ(session->Live().EqHandle(), 0); // the equaliser is off: the stream is untouched

    preset->setCurrentIndex(0);
    Ctl<QCheckBox>("equ", "enbale")->click();
    const int eq = session->Live().EqHandle();
    ASSERT_NE(eq, 0);
    preset->setCurrentIndex(rock);
    EXPECT_EQ(session->Live().EqHandle(), eq); // the bands change in place
    auto* fx = dynamic_cast<PeakEq*>(channel->GetFX(eq));
    ASSERT_NE(fx, nullptr);
    for (int band = 0; band < 10; ++band) {
        PeakEqParams p;
        p.band = band;
        ASSERT_TRUE(fx->GetParameters(p));
        EXPECT_FLOAT_EQ(p.gain, -EqPresets[rock][band] / 5.0f) << band;
    }

    // A filter switch and its slider act on the stream too.
    Ctl<QCheckBox>("dsp", "lowpass")->click();
    EXPECT_NE(session->Live().DspHandle(DspKind::LowPass), 0);
    Ctl<QSlider>("dsp", "lowpassvalue")->setValue(2500);
    EXPECT_EQ(session->Effects().LowCut.load(), 2500);
    EXPECT_EQ(dialog->ValueLabel(K("dsp", "lowpassvalue"))->text(), "low Cut:25%");
    Ctl<QCheckBox>("dsp", "lowpass")->click();
    EXPECT_EQ(session->Live().DspHandle(DspKind::LowPass), 0);
    SessionTestSeam::Live(*session).OnStop();
}

TEST_F(OptionsDialog, ValueLabelsKeepTheirCaptionsUntilTheSliderMoves) {
    struct Case {
        const char* section;
        const char* name;
        const char* caption;
        int position;
        const char* text;
    };
    const Case cases[]{{"dsp", "lowpassvalue", "Low Cut:50%", 1234, "low Cut:12.34%"},
                       {"dsp", "highpassvalue", "HighCut:50%", 7000, "HighCut:70%"},
                       {"dsp", "bandlowvalue", "Low Cut:2000 hz", 300, "low Cut:300 hz"},
                       {"dsp", "bandhighvalue", "High Cut:8000 hz", 9000, "High Cut:9000 hz"},
                       {"ogg", "quality", "Value:2.75", -150, "Value:-1.5"},
                       {"wavpack", "bsvalue", "Value:23.9", 50, "Value:5"},
                       {"wavpack", "ksvalue", "Value:9600", 320, "Value:320"},
                       {"mpc", "quality", "Quality:50", 725, "Quality:7.25"},
                       {"aac", "quality", "Quality:100", 250, "Quality:250"},
                       {"aac", "bitrate", "Bitrate:128kbps", 96, "Bitrate:96 kbps"},
                       {"aac", "bandwithvalue", "Value:16000hz", 20000, "Value:20000 hz"}};
    for (const Case& c : cases) {
        QLabel* label = dialog->ValueLabel(K(c.section, c.name));
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->text(), c.caption);
        Ctl<QSlider>(c.section, c.name)->setValue(c.position);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(ValueOf(K(c.section, c.name), S()), std::to_string(c.position));
    }
}

TEST_F(OptionsDialog, OkKeepsChangesForThisRunAndApplySavesThem) {
    // Use CBR at 192 kbit/s.
    Ctl<QRadioButton>("mp3", "cbr")->click();
    Ctl<QComboBox>("mp3", "cbrvalue")->setCurrentIndex(14);
    TargetProfile profile;
    auto lameArgs = [&] {
        EXPECT_TRUE(session->Hooks().ResolveTarget(2, dir / "out.mp3", profile));
        return profile.Command.args;
    };
    dialog->show();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(std::filesystem::exists(ini()));
    // The next conversion uses the new rate...
    auto args = lameArgs();
    ASSERT_GE(args.size(), 2u);
    bool found = false;
    for (size_t i = 0; i + 1 < args.size(); ++i) found = found || (args[i] == "-b" && args[i + 1] == "192");
    EXPECT_TRUE(found) << profile.Command.Printable();
    // A real conversion of a short file writes it at that rate.
    testsupport::MakeSignal(dir / "in.wav", 1.0, 44100, 2);
    S().efolder = (dir / "out").string() + "/";
    S().ctag = false;
    SessionTestSeam::Rows(*session).AddFiles({(dir / "in.wav").string()});
    ASSERT_EQ(session->List().CheckedCount(), 1);
    ASSERT_TRUE(session->Convert(TargetMp3));
    session->WaitForJob();
    ASSERT_TRUE(std::filesystem::exists(dir / "out" / "in.mp3")) << testing::PrintToString(ui.errors);
    const auto probe = testsupport::RunOk({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                           "stream=bit_rate", "-of", "csv=p=0", (dir / "out" / "in.mp3").string()});
    EXPECT_EQ(std::stoi(probe.out), 192000);

    // ...but a restart begins from the file, which never got it.
    Settings restarted = LoadSettings(ini(), DefaultSettings(UserMusicFolder()));
    EXPECT_TRUE(restarted.cmp3preset);
    EXPECT_EQ(restarted.mp3cbrbitratecom, 11);

    dialog->show();
    QSignalSpy saved(dialog.get(), &Tfrmoption::settingsSaved);
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(saved.count(), 1);
    EXPECT_TRUE(saved[0][0].toBool());
    restarted = LoadSettings(ini(), DefaultSettings(UserMusicFolder()));
    EXPECT_TRUE(restarted.cmp3cbr);
    EXPECT_FALSE(restarted.cmp3preset);
    EXPECT_EQ(restarted.mp3cbrbitratecom, 14);

    // A restarted program's dialog shows what was saved.
    testsupport::RecordingUi ui2;
    ConverterSession second(ui2, restarted);
    Tfrmoption again(second);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(again.Control(K("mp3", "cbr")))->isChecked());
    EXPECT_EQ(qobject_cast<QComboBox*>(again.Control(K("mp3", "cbrvalue")))->currentText(), "192 kbps");
}

TEST_F(OptionsDialog, ApplyReportsAFileThatCannotBeWritten) {
    dialog->SetSettingsPath(dir / "missing" / "sub" / "kelv.ini");
    std::filesystem::create_directories(dir / "missing");
    testsupport::WriteFile(dir / "missing" / "sub", "a file where the folder should be");
    dialog->show();
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Unable to write to ")) << errors[0].toStdString();
}

// Every key of the table: moved off its default through its control, saved by
// "&Apply", read back from kelv.ini, and shown again by a fresh dialog.
TEST_F(OptionsDialog, EveryKeyRoundTripsThroughTheSettingsFile) {
    const Settings defaults = DefaultSettings(UserMusicFolder());
    std::set<std::string> changed;
    for (const SettingKey& k : SettingKeys()) {
        if (!HasControl(k)) continue;
        SCOPED_TRACE(std::string(k.section) + "/" + k.name);
        ASSERT_NE(dialog->Control(k), nullptr);
        ShowPage(dialog->PageOf(k));
        Change(k);
    }
    for (const SettingKey& k : SettingKeys())
        if (HasControl(k) && ValueOf(k, S()) != ValueOf(k, defaults)) changed.insert(std::string(k.section) + "/" + k.name);
    EXPECT_TRUE(informations.isEmpty()) << informations.join("; ").toStdString();
    // Only the WMA codec and modes stay (the encoder offers nothing else), and
    // the MP3 CBR button, the middle one of its group.
    const size_t stored = std::count_if(SettingKeys().begin(), SettingKeys().end(),
                                        [](const SettingKey& k) { return HasControl(k); });
    EXPECT_EQ(changed.size(), stored - 4);

    dialog->show();
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    const Settings loaded = LoadSettings(ini(), defaults);
    testsupport::RecordingUi ui2;
    ConverterSession second(ui2, loaded);
    Tfrmoption again(second);
    for (const SettingKey& k : SettingKeys()) {
        if (!HasControl(k)) continue;
        SCOPED_TRACE(std::string(k.section) + "/" + k.name);
        EXPECT_EQ(ValueOf(k, loaded), ValueOf(k, S()));
        QWidget* w = again.Control(k);
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            EXPECT_EQ(combo->currentText(), qobject_cast<QComboBox*>(dialog->Control(k))->currentText());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(edit->text().toStdString(), ValueOf(k, loaded));
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(button->isChecked(), loaded.*k.flag);
        } else if (auto* slider = qobject_cast<QSlider*>(w)) {
            EXPECT_EQ(slider->value(), loaded.*k.number);
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            EXPECT_EQ(spin->value(), loaded.*k.number);
        }
    }
    for (int band = 0; band < 10; ++band) EXPECT_EQ(again.EqSlider(band)->value(), EqPresets[1][band]);
}

// "&Default" on each page, after every control of the page was moved.
TEST_F(OptionsDialog, DefaultRestoresEachPage) {
    const Settings defaults = DefaultSettings(UserMusicFolder());
    QSignalSpy skins(dialog.get(), &Tfrmoption::skinChanged);
    for (int page = 0; page < Tfrmoption::PageCount; ++page) {
        SCOPED_TRACE(page);
        ShowPage(page);
        for (const SettingKey& k : SettingKeys())
            if (HasControl(k) && dialog->PageOf(k) == page) Change(k);
        const Settings moved = S();
        skins.clear();
        QTest::mouseClick(dialog->DefaultButton(), Qt::LeftButton);
        for (const SettingKey& k : SettingKeys()) {
            if (!HasControl(k) || dialog->PageOf(k) != page) continue;
            SCOPED_TRACE(std::string(k.section) + "/" + k.name);
            // The rebuilt MP3 lists keep their choices.
            // The rebuilt MP3 lists keep their choices; CBR offers no WMA quality list.
            const bool kept = k.kind == SettingKind::Mp3Rate || k.number == &Settings::wmaqualitycom;
            const Settings& expected = kept ? moved : defaults;
            EXPECT_EQ(ValueOf(k, S()), ValueOf(k, expected));
        }
        if (page == 1) {
            ASSERT_GE(skins.count(), 1);
            EXPECT_EQ(skins.last()[0].toInt(), 1);
            EXPECT_EQ(skins.last()[1].toInt(), 0);
        }
    }
    // The values themselves, spot-checked on the pages with most of them.
    EXPECT_EQ(S().efolder, UserMusicFolder());
    EXPECT_TRUE(!S().cnorm && S().spinnorm == 94 && S().barlowcut == 5000 && S().barbandhighcut == 8000);
    EXPECT_TRUE(S().cmp3preset && S().mp3presetcom == 1 && S().mp3channelcom == 3 && S().emp3abr == 128);
    EXPECT_TRUE(S().cwmacbr && S().wmacbrbitratecom == 0);
    EXPECT_TRUE(S().coggquality && S().baroggquality == 275 && S().oggnorbitratecom == 8);
    EXPECT_TRUE(S().cwpbs && S().barwpbs == 239 && S().barwpks == 9600);
    EXPECT_TRUE(S().mpcsamplecom == 1 && S().mpccmodecom == 5 && S().mpcpresetcom == 3 && S().barmpcquality == 500);
    EXPECT_TRUE(S().caacvbr && S().baraacquality == 100 && S().baraacbandwith == 16000);
    EXPECT_TRUE(S().cueformatcom == 4 && S().ecuename == "CDImage.ape" && S().ccuegrap && S().ecuegrap == 2);
    for (int band = 0; band < 10; ++band) EXPECT_EQ(dialog->EqSlider(band)->value(), 0);
    EXPECT_EQ(dialog->ValueLabel(K("dsp", "lowpassvalue"))->text(), "low Cut:50%");
    EXPECT_FALSE(std::filesystem::exists(ini())); // nothing is saved
}

TEST_F(OptionsDialog, OutputFolderSkinAndSoundFontActAtOnce) {
    QSignalSpy folders(dialog.get(), &Tfrmoption::outputFolderChanged);
    QSignalSpy panels(dialog.get(), &Tfrmoption::statusTextChanged);
    QSignalSpy skins(dialog.get(), &Tfrmoption::skinChanged);
    ShowPage(0);
    pickedFolder = "/srv/audio out";
    dialog->findChild<QToolButton*>("efolderbrowse")->click();
    EXPECT_EQ(S().efolder, "/srv/audio out/");
    ASSERT_GE(folders.count(), 1);
    EXPECT_EQ(folders.last()[0].toString(), "/srv/audio out/");
    EXPECT_EQ(panels.last()[0].toInt(), 2);
    EXPECT_EQ(panels.last()[1].toString(), "Output Folder:/srv/audio out/");

    Ctl<QComboBox>("misc", "skin")->setCurrentIndex(3);
    Ctl<QSlider>("misc", "skinhue")->setValue(120);
    ASSERT_EQ(skins.count(), 2);
    EXPECT_EQ(skins[1][0].toInt(), 3);
    EXPECT_EQ(skins[1][1].toInt(), 120);

    // The main window's own "Set Output Folder" shows in the box at the next showing.
    S().efolder = "/media/elsewhere/";
    dialog->show();
    EXPECT_EQ(Ctl<QLineEdit>("output", "outfolder")->text(), "/media/elsewhere/");
    dialog->hide();

    // Typing a font path loads nothing; the browse button's choice does.
    const QString font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!std::filesystem::exists(font.toStdString())) GTEST_SKIP() << "no TimGM6mb sound font";
    const FontHandle before = session->SoundFont().CurrentSoundFont;
    Ctl<QLineEdit>("misc", "sf2")->setText(font);
    EXPECT_EQ(S().esf2, font.toStdString());
    EXPECT_EQ(session->SoundFont().CurrentSoundFont, before);
    Ctl<QLineEdit>("misc", "sf2")->clear();
    pickedFont = font;
    dialog->findChild<QToolButton*>("esf2browse")->click();
    EXPECT_NE(session->SoundFont().CurrentSoundFont, before);
    EXPECT_EQ(S().esf2, font.toStdString());
}

TEST_F(OptionsDialog, LoadFromSettingsShowsALoadedFile) {
    testsupport::WriteFile(ini(), "[mp3]\nsample=0\ncbr=1\ncbrvalue=11\n[dsp]\nlowpassvalue=2500\n"
                                  "[ogg]\nabr=1\n[mp3]\nvbr=0\n[cue]\nformat=3\ninsidecuesheet=1\n");
    S() = LoadSettings(ini(), DefaultSettings(UserMusicFolder()));
    QSignalSpy folders(dialog.get(), &Tfrmoption::outputFolderChanged);
    dialog->LoadFromSettings();
    EXPECT_EQ(folders.count(), 1);
    auto* cbr = Ctl<QComboBox>("mp3", "cbrvalue");
    EXPECT_EQ(cbr->count(), 8);
    EXPECT_EQ(cbr->currentIndex(), -1); // 11 is past the 8000 Hz list
    EXPECT_TRUE(cbr->isEnabled());
    EXPECT_EQ(dialog->ValueLabel(K("dsp", "lowpassvalue"))->text(), "low Cut:25%");
    EXPECT_EQ(dialog->ValueLabel(K("dsp", "highpassvalue"))->text(), "HighCut:50%");
    EXPECT_FALSE(Ctl<QSlider>("ogg", "quality")->isEnabled());
    // The stored "inside" is not kept for an OGG image: off, and shown off.
    EXPECT_FALSE(Ctl<QCheckBox>("cue", "insidecuesheet")->isEnabled());
    EXPECT_FALSE(Ctl<QCheckBox>("cue", "insidecuesheet")->isChecked());
    EXPECT_FALSE(S().ccueape2);
    // The same for a record changed in memory and then shown.
    S().ccueape2 = true;
    dialog->LoadFromSettings();
    EXPECT_FALSE(Ctl<QCheckBox>("cue", "insidecuesheet")->isChecked());
    EXPECT_FALSE(S().ccueape2);
    // A file with no MP3 mode on leaves none selected.
    testsupport::WriteFile(ini(), "[mp3]\npreset=0\ncbr=0\nvbr=0\n");
    S() = LoadSettings(ini(), DefaultSettings(UserMusicFolder()));
    dialog->LoadFromSettings();
    for (const char* mode : {"preset", "cbr", "vbr"}) EXPECT_FALSE(Ctl<QRadioButton>("mp3", mode)->isChecked()) << mode;
    EXPECT_FALSE(Ctl<QComboBox>("mp3", "presetvalue")->isEnabled());
}

TEST_F(OptionsDialog, KeyboardDrivesTheDialog) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Every page: accelerators unique among its controls and the buttons.
    for (int page = 0; page < Tfrmoption::PageCount; ++page) {
        std::set<QChar> keys{'d', 'a', 'o'};
        for (QWidget* w : dialog->Pages()->widget(page)->findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy()) text = label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(w); button && !qobject_cast<QToolButton*>(w))
                text = button->text();
            if (text.isEmpty()) continue;
            const int at = text.indexOf('&');
            ASSERT_GE(at, 0) << page << " " << text.toStdString();
            EXPECT_TRUE(keys.insert(text[at + 1].toLower()).second) << page << " " << text.toStdString();
        }
    }
    // Alt + the letter of "Normalize" on the DSP page toggles it.
    ShowPage(2);
    auto* norm = Ctl<QCheckBox>("dsp", "normalize");
    const QString text = norm->text();
    const QChar letter = text[text.indexOf('&') + 1];
    const bool before = S().cnorm;
    QTest::keyClick(dialog.get(), Qt::Key(letter.toUpper().unicode()), Qt::AltModifier);
    // A button's accelerator clicks it after its short press animation.
    EXPECT_TRUE(QTest::qWaitFor([this, before] { return S().cnorm != before; }, 2000));
    // A label's accelerator moves the focus to its control.
    QLabel* skinLabel = nullptr;
    ShowPage(1);
    for (auto* label : dialog->Pages()->widget(1)->findChildren<QLabel*>())
        if (label->buddy() == Ctl<QComboBox>("misc", "skin")) skinLabel = label;
    ASSERT_NE(skinLabel, nullptr);
    const QChar skinKey = skinLabel->text()[skinLabel->text().indexOf('&') + 1];
    QTest::keyClick(dialog.get(), Qt::Key(skinKey.toUpper().unicode()), Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Ctl<QComboBox>("misc", "skin"));
    // Tab walks the page's controls in reading order.
    ShowPage(5);
    QWidget* page = dialog->Pages()->currentWidget();
    std::vector<QWidget*> chain;
    QWidget* first = dialog->Tree();
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
        QWidget* target = w;
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            target = w->parentWidget();
        if (!page->isAncestorOf(target) || !target->isVisible() || !(target->focusPolicy() & Qt::TabFocus)) continue;
        if (chain.empty() || chain.back() != target) chain.push_back(target);
    }
    ASSERT_GE(chain.size(), 12u);
    for (size_t i = 1; i < chain.size(); ++i) {
        const QRect a(chain[i - 1]->mapTo(page, QPoint()), chain[i - 1]->size());
        const QRect b(chain[i]->mapTo(page, QPoint()), chain[i]->size());
        const bool sameRow = std::abs(a.center().y() - b.center().y()) < a.height() / 2;
        EXPECT_TRUE(sameRow ? b.left() > a.left() : b.top() >= a.bottom() - 2)
            << chain[i - 1]->objectName().toStdString() << " -> " << chain[i]->objectName().toStdString();
    }
    // Escape closes without saving.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(std::filesystem::exists(ini()));
}

// Each page at the designed size, under every skin: no control outside its
// parent, none on top of a sibling, none smaller than it needs to show its
// text. With KELVORA_GRAB_DIR set, the pages are saved there as PNG files.
void ExpectPagesFit(Tfrmoption* dialog, const char* language) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->size(), QSize(Tfrmoption::DesignWidth, Tfrmoption::DesignHeight));
    EXPECT_LE(dialog->layout()->minimumSize().width(), Tfrmoption::DesignWidth);
    EXPECT_LE(dialog->layout()->minimumSize().height(), Tfrmoption::DesignHeight);
    const char* grabDir = std::getenv("KELVORA_GRAB_DIR");
    dialogfixtures::UnderEverySkin([&](const QString& skin) {
        SCOPED_TRACE(skin.toStdString());
        for (int page = 0; page < Tfrmoption::PageCount; ++page) {
            SCOPED_TRACE(page);
            ShowOptionsPage(*dialog, page);
            QApplication::processEvents();
            const QImage image = dialog->grab().toImage();
            EXPECT_EQ(image.size(), dialog->size() * image.devicePixelRatio());
            if (grabDir) image.save(QString("%1/options-%3%4-page%2.png").arg(grabDir).arg(page, 2, 10, QChar('0')).arg(skin, language));
            std::vector<QWidget*> widgets{dialog->Tree(), dialog->Pages()};
            for (QWidget* w : dialog->Pages()->currentWidget()->findChildren<QWidget*>()) widgets.push_back(w);
            for (QPushButton* b : {dialog->DefaultButton(), dialog->ApplyButton(), dialog->OkButton()}) widgets.push_back(b);
            for (QWidget* w : widgets) {
                if (!w->isVisible() || !w->parentWidget() || qobject_cast<QComboBox*>(w->parentWidget()) ||
                    qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                    continue;
                const std::string name = w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
                EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name;
                if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) {
                    EXPECT_TRUE(w->width() >= w->sizeHint().width() && w->height() >= w->minimumSizeHint().height())
                        << name << " " << w->width() << " < " << w->sizeHint().width();
                }
                for (QObject* o : w->parentWidget()->children()) {
                    auto* sibling = qobject_cast<QWidget*>(o);
                    if (!sibling || sibling == w || !sibling->isVisible() || sibling->isWindow()) continue;
                    EXPECT_FALSE(sibling->geometry().intersects(w->geometry()))
                        << name << " overlaps " << sibling->objectName().toStdString();
                }
            }
        }
    });
    dialog->hide();
}

TEST_F(OptionsDialog, PagesFitTheDesignedSize) { ExpectPagesFit(dialog.get(), ""); }

// The same with the German texts, which are longer.
TEST_F(OptionsDialog, PagesFitTheDesignedSizeInGerman) {
    dialogfixtures::InLanguage german(QLocale(QLocale::German, QLocale::Germany));
    auto inGerman = std::make_unique<Tfrmoption>(*session);
    ASSERT_EQ(inGerman->windowTitle(), "Optionen");
    ExpectPagesFit(inGerman.get(), "-de");
}

} // namespace
} // namespace kelvora
