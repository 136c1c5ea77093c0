#include "gui/options/apepage.h"

#include <QCheckBox>
#include <QGridLayout>

namespace kelvora::options {

ApePage::ApePage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Ape, binder, host) {
    QGridLayout* g = NewPage("apesheet", tr("APE Settings"));
    const int row = ListRows(g, 0,
                             {{"ape", "bit", "apebitcom", tr("Bits Per Sample:")},
                              {"ape", "channel", "apechannelcom", tr("Channel:")},
                              {"ape", "sample", "apesamplecom", tr("SampleRate:")},
                              {"ape", "level", "apelevelcom", tr("Compres level:")}});
    QCheckBox* verify = binder_.MakeCheck("ape", "verify", "capeverify", tr("Check APE outputs by decoding them"));
    verify->setToolTip(tr("APE keeps no checksum of its samples, only of its bytes: the check decodes every output "
                          "whole, which takes about as long again as encoding it. Applies when lossless outputs are "
                          "checked (Output page)"));
    g->addWidget(verify, row, 0, 1, 3);
    g->setRowStretch(row + 1, 1);
}

} // namespace kelvora::options
