#include "gui/options/wmapage.h"

#include "gui/options/ratelist.h"
#include "settings/settingslists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include <tuple>

namespace kelvora::options {

WmaPage::WmaPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Wma, binder, host) {
    QGridLayout* g = NewPage("wmasheet", tr("WMA Settings"));
    int row = ListRows(g, 0,
                       {{"wma", "bit", "wmabitcom", tr("Bits Per Sample:")},
                        {"wma", "channel", "wmachannelcom", tr("Channel:")},
                        {"wma", "sample", "wmasamplecom", tr("SampleRate:")},
                        {"wma", "Codec", "wmacodeccom", tr("WMA Codec:")}},
                       2, 1);
    for (const char* name : {"bit", "channel", "sample", "Codec"})
        binder_.OnChange("wma", name, [this] { FillWmaRateLists(); });
    g->setColumnStretch(1, 0);
    g->setColumnStretch(2, 1);
    g->addWidget(binder_.MakeRadio("wma", "cbr", "cwmacbr", tr("CBR")), row++, 0, 1, 3);
    QComboBox* rate = binder_.MakeList("wma", "bitrate", "wmacbrbitratecom");
    rate->setToolTip(tr("The bit rates the WMA encoder offers for this format"));
    g->setColumnMinimumWidth(0, 20);
    g->addWidget(Caption(tr("BitRate(kbps):"), rate), row, 1);
    g->addWidget(rate, row++, 2);
    g->addWidget(binder_.MakeRadio("wma", "vbr", "cwmavbr", tr("VBR")), row++, 0, 1, 3);
    QComboBox* quality = binder_.MakeList("wma", "quality", "wmaqualitycom");
    quality->setToolTip(tr("The quality levels the WMA encoder offers for this format"));
    g->addWidget(Caption(tr("Quality:"), quality), row, 1);
    g->addWidget(quality, row++, 2);
    g->setRowStretch(row, 1);
    for (const char* mode : {"cbr", "vbr"}) binder_.OnChange("wma", mode, [this] { FillWmaRateLists(); });
}

void WmaPage::FillWmaCombos() {
    const Settings& s = S();
    SetRateItems(binder_.Widget<QComboBox>("wma", "bitrate"), s.wmacbrbitrateitems, "", s.wmacbrbitratecom);
    SetRateItems(binder_.Widget<QComboBox>("wma", "quality"), s.wmaqualityitems, "", s.wmaqualitycom);
}

void WmaPage::FillWmaRateLists() {
    if (host_.Loading()) return;
    const bool offered = kelvora::FillWmaRateLists(S());
    FillWmaCombos();
    if (!offered) host_.Prompt().Information(host_.Window(), NoWmaCodecMessage);
}

void WmaPage::LoadUnbound() { FillWmaCombos(); }

void WmaPage::Reset(const Settings& defaults) {
    Settings& s = S();
    const bool cbrWasOn = s.cwmacbr;
    const auto format = std::tuple(s.wmasamplecom, s.wmabitcom, s.wmachannelcom, s.wmacodeccom);
    OptionsPage::Reset(defaults);
    // Turning CBR on rebuilt the lists; a CBR already on still needs them
    // for the restored format.
    if (cbrWasOn && format != std::tuple(s.wmasamplecom, s.wmabitcom, s.wmachannelcom, s.wmacodeccom))
        FillWmaRateLists();
    if (!s.wmacbrbitrateitems.empty()) {
        auto* combo = binder_.Widget<QComboBox>("wma", "bitrate");
        QSignalBlocker block(combo);
        combo->setCurrentIndex(0);
        s.wmacbrbitratecom = 0;
    }
}

} // namespace kelvora::options
