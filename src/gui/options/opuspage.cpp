#include "gui/options/opuspage.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

namespace kelvora::options {

OpusPage::OpusPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Opus, binder, host) {
    QGridLayout* g = NewPage("opussheet", tr("OPUS Settings"));
    int row = ListRows(g, 0,
                       {{"opus", "channel", "opuschannelcom", tr("Channel:")},
                        {"opus", "mode", "opusmodecom", tr("Bitrate Mode:")},
                        {"opus", "application", "opusapplicationcom", tr("Application:")}},
                       1, 2);
    auto sliderRow = [&](const QString& caption, const char* name, const char* control, QLabel* label,
                         const QString& tip) {
        QSlider* bar = binder_.MakeSlider("opus", name, control);
        bar->setToolTip(tip);
        g->addWidget(Caption(caption, bar), row, 0);
        g->addWidget(bar, row, 1);
        g->addWidget(label, row++, 2);
    };
    QLabel* rate = binder_.MakeValueLabel("opus", "bitrate", "lopusbitrate", tr("Bitrate:128kbps"), tr("Bitrate:"), 1, "kbps");
    rate->setMinimumWidth(rate->fontMetrics().horizontalAdvance(tr("Bitrate:") + "510kbps") + 4);
    sliderRow(tr("Bitrate:"), "bitrate", "baropusbitrate", rate, tr("Bit rate of the whole file, 6 to 510 kbit/s"));
    sliderRow(tr("Complexity:"), "complexity", "baropuscomplexity",
              binder_.MakeValueLabel("opus", "complexity", "lopuscomplexity", tr("Complexity:10"), tr("Complexity:"), 1, ""),
              tr("Encoder effort, 0 (fastest) to 10 (best)"));
    g->addWidget(new QLabel(tr("Opus files are always written at 48000 Hz.")), row++, 0, 1, 3);
    g->setRowStretch(row, 1);
}

} // namespace kelvora::options
