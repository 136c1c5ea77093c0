#include "gui/options/wavpackpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace kelvora::options {

WavPackPage::WavPackPage(OptionsBinder& binder, OptionsHost& host)
    : OptionsPage(OptionsPageId::WavPack, binder, host) {
    QGridLayout* g = NewPage("wavpacksheet", "WAVPACK Settings");
    int row = ListRows(g, 0,
                       {{"wavpack", "channel", "wpchannelcom", "Channel:"},
                        {"wavpack", "bit", "wpbitcom", "Bits Per Sample:"},
                        {"wavpack", "sample", "wpsamplecom", "SampleRate:"},
                        {"wavpack", "quality", "wpqualitycom", "Mode:"}});
    QCheckBox* hybrid = binder_.MakeCheck("wavpack", "hbird", "cwpcompress", "Hybrid Compression");
    hybrid->setToolTip("Lossy hybrid mode at the bit rate chosen below");
    g->addWidget(hybrid, row++, 0, 1, 2);
    auto* type = new QGroupBox("Compression type");
    auto* t = new QGridLayout(type);
    t->setColumnStretch(1, 1);
    t->addWidget(binder_.MakeRadio("wavpack", "bs", "cwpbs", "Bit/Sample"), 0, 0);
    QSlider* bs = binder_.MakeSlider("wavpack", "bsvalue", "barwpbs");
    bs->setToolTip("Bits per sample, 0.0 to 23.9");
    t->addWidget(bs, 0, 1);
    t->addWidget(binder_.MakeValueLabel("wavpack", "bsvalue", "lwpbs", "Value:23.9", "Value:", 10, ""), 0, 2);
    t->addWidget(binder_.MakeRadio("wavpack", "ks", "cwpks", "Kbits/Second"), 1, 0);
    QSlider* ks = binder_.MakeSlider("wavpack", "ksvalue", "barwpks");
    ks->setToolTip("Bit rate, 24 to 9600 kbit/s");
    t->addWidget(ks, 1, 1);
    QLabel* ksLabel = binder_.MakeValueLabel("wavpack", "ksvalue", "lwpks", "Value:9600", "Value:", 1, "");
    ksLabel->setMinimumWidth(ksLabel->fontMetrics().horizontalAdvance("Value:9600") + 4);
    t->addWidget(ksLabel, 1, 2);
    g->addWidget(type, row++, 0, 1, 2);
    g->setRowStretch(row, 1);
}

} // namespace kelvora::options
