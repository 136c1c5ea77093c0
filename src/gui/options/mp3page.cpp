#include "gui/options/mp3page.h"

#include "gui/options/ratelist.h"
#include "settings/settingslists.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace kelvora::options {

Mp3Page::Mp3Page(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Mp3, binder, host) {
    QGridLayout* g = NewPage("mp3sheet", tr("MP3 Settings"));
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    int row = ListRows(g, 0,
                       {{"mp3", "channel", "mp3channelcom", tr("Channel:")},
                        {"mp3", "sample", "mp3samplecom", tr("SampleRate:")},
                        {"mp3", "bit", "mp3bitcom", tr("Bits Per Sample:")}},
                       1, 3);
    g->addWidget(binder_.MakeRadio("mp3", "preset", "cmp3preset", tr("Use Preset:")), row, 0);
    g->addWidget(binder_.MakeList("mp3", "presetvalue", "mp3presetcom"), row++, 1, 1, 3);
    g->addWidget(binder_.MakeRadio("mp3", "cbr", "cmp3cbr", tr("Use CBR:")), row, 0);
    g->addWidget(binder_.MakeList("mp3", "cbrvalue", "mp3cbrbitratecom"), row++, 1, 1, 3);
    g->addWidget(binder_.MakeRadio("mp3", "vbr", "cmp3vbr", tr("Use VBR:")), row++, 0);
    QComboBox* min = binder_.MakeList("mp3", "minvbr", "mp3minbitratecom");
    QComboBox* max = binder_.MakeList("mp3", "maxvbr", "mp3maxbitratecom");
    auto* minLabel = Caption(tr("Min:"), min);
    minLabel->setIndent(20);
    g->addWidget(minLabel, row, 0);
    g->addWidget(min, row, 1);
    g->addWidget(Caption(tr("Max:"), max), row, 2);
    g->addWidget(max, row++, 3);
    QComboBox* quality = binder_.MakeList("mp3", "quality", "mp3qualitycom");
    quality->setEditable(true);
    quality->setInsertPolicy(QComboBox::NoInsert);
    quality->setToolTip(tr("VBR quality: 0 is the highest, 9 the lowest"));
    auto* qualityLabel = Caption(tr("Quailty:"), quality);
    qualityLabel->setIndent(20);
    g->addWidget(qualityLabel, row, 0);
    g->addWidget(quality, row++, 1);
    QCheckBox* abr = binder_.MakeCheck("mp3", "abr", "cmp3abr", tr("Use ABR Inside of VBR:"));
    abr->setToolTip(tr("Aim at an average bit rate instead of a quality level"));
    QSpinBox* abrValue = binder_.MakeSpin("mp3", "abrvalue", "emp3abr");
    abrValue->setToolTip(tr("Average bit rate, 4 to 320 kbit/s"));
    g->addWidget(abr, row, 0);
    auto* abrRow = new QHBoxLayout;
    abrRow->addWidget(abrValue);
    abrRow->addWidget(new QLabel(tr("Kbps")));
    abrRow->addStretch();
    g->addLayout(abrRow, row++, 1, 1, 3);
    auto* header = new QGroupBox(tr("Header Options"));
    auto* h = new QHBoxLayout(header);
    h->addWidget(binder_.MakeCheck("mp3", "crc", "cmp3crc", tr("CRC")));
    h->addWidget(binder_.MakeCheck("mp3", "copy", "cmp3copy", tr("Copyright")));
    h->addWidget(binder_.MakeCheck("mp3", "original", "cmp3non", tr("non-Original")));
    h->addStretch();
    g->addWidget(header, row++, 0, 1, 4);
    g->setRowStretch(row, 1);

    binder_.OnChange("mp3", "sample", [this] { FillMp3BitrateLists(); });
    for (const char* mode : {"preset", "cbr", "vbr"}) binder_.OnChange("mp3", mode, [this] { UpdateMp3Controls(); });
    binder_.OnChange("mp3", "abr", [this] { Mp3AbrClick(); });
}

void Mp3Page::FillMp3Combos() {
    const Settings& s = S();
    SetRateItems(binder_.Widget<QComboBox>("mp3", "cbrvalue"), s.mp3bitrateitems, " kbps", s.mp3cbrbitratecom);
    SetRateItems(binder_.Widget<QComboBox>("mp3", "minvbr"), s.mp3bitrateitems, " kbps", s.mp3minbitratecom);
    SetRateItems(binder_.Widget<QComboBox>("mp3", "maxvbr"), s.mp3bitrateitems, " kbps", s.mp3maxbitratecom);
}

void Mp3Page::FillMp3BitrateLists() {
    kelvora::FillMp3BitrateLists(S());
    FillMp3Combos();
}

void Mp3Page::UpdateMp3Controls() {
    const Settings& s = S();
    binder_.Widget<QWidget>("mp3", "cbrvalue")->setEnabled(s.cmp3cbr);
    for (const char* name : {"minvbr", "maxvbr", "quality", "abr"})
        binder_.Widget<QWidget>("mp3", name)->setEnabled(s.cmp3vbr);
    if (!s.cmp3vbr) {
        binder_.Widget<QAbstractButton>("mp3", "abr")->setChecked(false);
        binder_.Widget<QWidget>("mp3", "abrvalue")->setEnabled(false);
    }
    binder_.Widget<QWidget>("mp3", "presetvalue")->setEnabled(s.cmp3preset);
}

void Mp3Page::Mp3AbrClick() {
    const Settings& s = S();
    if (s.cmp3vbr) binder_.Widget<QWidget>("mp3", "quality")->setEnabled(!s.cmp3abr);
    binder_.Widget<QWidget>("mp3", "abrvalue")->setEnabled(s.cmp3abr);
}

void Mp3Page::LoadUnbound() { FillMp3Combos(); }

void Mp3Page::UpdateDependents() {
    UpdateMp3Controls();
    Mp3AbrClick();
}

void Mp3Page::Reset(const Settings& defaults) {
    OptionsPage::Reset(defaults);
    // The rate lists must offer what the restored sample rate allows.
    Settings rebuilt = S();
    kelvora::FillMp3BitrateLists(rebuilt);
    if (rebuilt.mp3bitrateitems != S().mp3bitrateitems) FillMp3BitrateLists();
}

} // namespace kelvora::options
