#include "gui/options/mpcpage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace kelvora::options {

MpcPage::MpcPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Mpc, binder, host) {
    QGridLayout* g = NewPage("mpcsheet", "MPC Settings");
    int row = ListRows(g, 0,
                       {{"mpc", "sample", "mpcsamplecom", "SampleRate:"},
                        {"mpc", "channel", "mpcchannelcom", "Channel:"},
                        {"mpc", "bit", "mpcbitcom", "Bits Per Sample:"},
                        {"mpc", "mode", "mpccmodecom", "Channel Mode:"},
                        {"mpc", "format", "mpcformatcom", "Format type:"}});
    auto* quality = new QGroupBox("Quality");
    auto* q = new QGridLayout(quality);
    q->setColumnStretch(1, 1);
    q->addWidget(binder_.MakeRadio("mpc", "preset", "cmpcpreset", "PreSet:"), 0, 0);
    q->addWidget(binder_.MakeList("mpc", "presetindex", "mpcpresetcom"), 0, 1, 1, 4);
    q->addWidget(binder_.MakeRadio("mpc", "custompreset", "cmpccustomset", "Custom Set:"), 1, 0);
    QSlider* bar = binder_.MakeSlider("mpc", "quality", "barmpcquality");
    bar->setToolTip("Quality, 0 to 10");
    q->addWidget(new QLabel("Low"), 1, 1);
    q->addWidget(bar, 1, 2);
    q->addWidget(new QLabel("High"), 1, 3);
    q->addWidget(binder_.MakeValueLabel("mpc", "quality", "lmpcquality", "Quality:50", "Quality:", 100, ""), 1, 4);
    q->setColumnStretch(1, 0);
    q->setColumnStretch(2, 1);
    g->addWidget(quality, row++, 0, 1, 2);
    g->setRowStretch(row, 1);
}

} // namespace kelvora::options
