#include "gui/options/mpcpage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace kelvora::options {

MpcPage::MpcPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Mpc, binder, host) {
    QGridLayout* g = NewPage("mpcsheet", tr("MPC Settings"));
    int row = ListRows(g, 0,
                       {{"mpc", "sample", "mpcsamplecom", tr("SampleRate:")},
                        {"mpc", "channel", "mpcchannelcom", tr("Channel:")},
                        {"mpc", "bit", "mpcbitcom", tr("Bits Per Sample:")},
                        {"mpc", "mode", "mpccmodecom", tr("Channel Mode:")},
                        {"mpc", "format", "mpcformatcom", tr("Format type:")}});
    auto* quality = new QGroupBox(tr("Quality"));
    auto* q = new QGridLayout(quality);
    q->setColumnStretch(1, 1);
    q->addWidget(binder_.MakeRadio("mpc", "preset", "cmpcpreset", tr("PreSet:")), 0, 0);
    q->addWidget(binder_.MakeList("mpc", "presetindex", "mpcpresetcom"), 0, 1, 1, 4);
    q->addWidget(binder_.MakeRadio("mpc", "custompreset", "cmpccustomset", tr("Custom Set:")), 1, 0);
    QSlider* bar = binder_.MakeSlider("mpc", "quality", "barmpcquality");
    bar->setToolTip(tr("Quality, 0 to 10"));
    q->addWidget(new QLabel(tr("Low")), 1, 1);
    q->addWidget(bar, 1, 2);
    q->addWidget(new QLabel(tr("High")), 1, 3);
    q->addWidget(binder_.MakeValueLabel("mpc", "quality", "lmpcquality", tr("Quality:50"), tr("Quality:"), 100, ""), 1, 4);
    q->setColumnStretch(1, 0);
    q->setColumnStretch(2, 1);
    g->addWidget(quality, row++, 0, 1, 2);
    g->setRowStretch(row, 1);
}

} // namespace kelvora::options
