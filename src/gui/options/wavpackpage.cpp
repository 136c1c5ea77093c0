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
    QGridLayout* g = NewPage("wavpacksheet", tr("WAVPACK Settings"));
    int row = ListRows(g, 0,
                       {{"wavpack", "channel", "wpchannelcom", tr("Channel:")},
                        {"wavpack", "bit", "wpbitcom", tr("Bits Per Sample:")},
                        {"wavpack", "sample", "wpsamplecom", tr("SampleRate:")},
                        {"wavpack", "quality", "wpqualitycom", tr("Mode:")}});
    QCheckBox* hybrid = binder_.MakeCheck("wavpack", "hbird", "cwpcompress", tr("Hybrid Compression"));
    hybrid->setToolTip(tr("Lossy hybrid mode at the bit rate chosen below"));
    g->addWidget(hybrid, row++, 0, 1, 2);
    auto* type = new QGroupBox(tr("Compression type"));
    auto* t = new QGridLayout(type);
    t->setColumnStretch(1, 1);
    t->addWidget(binder_.MakeRadio("wavpack", "bs", "cwpbs", tr("Bit/Sample")), 0, 0);
    QSlider* bs = binder_.MakeSlider("wavpack", "bsvalue", "barwpbs");
    bs->setToolTip(tr("Bits per sample, 0.0 to 23.9"));
    t->addWidget(bs, 0, 1);
    t->addWidget(binder_.MakeValueLabel("wavpack", "bsvalue", "lwpbs", tr("Value:23.9"), tr("Value:"), 10, ""), 0, 2);
    t->addWidget(binder_.MakeRadio("wavpack", "ks", "cwpks", tr("Kbits/Second")), 1, 0);
    QSlider* ks = binder_.MakeSlider("wavpack", "ksvalue", "barwpks");
    ks->setToolTip(tr("Bit rate, 24 to 9600 kbit/s"));
    t->addWidget(ks, 1, 1);
    QLabel* ksLabel = binder_.MakeValueLabel("wavpack", "ksvalue", "lwpks", tr("Value:9600"), tr("Value:"), 1, "");
    ksLabel->setMinimumWidth(ksLabel->fontMetrics().horizontalAdvance(tr("Value:") + "9600") + 4);
    t->addWidget(ksLabel, 1, 2);
    g->addWidget(type, row++, 0, 1, 2);
    g->setRowStretch(row, 1);
}

} // namespace kelvora::options
