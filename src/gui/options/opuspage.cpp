#include "gui/options/opuspage.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

namespace kelvora::options {

OpusPage::OpusPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Opus, binder, host) {
    QGridLayout* g = NewPage("opussheet", "OPUS Settings");
    int row = ListRows(g, 0,
                       {{"opus", "channel", "opuschannelcom", "Channel:"},
                        {"opus", "mode", "opusmodecom", "Bitrate Mode:"},
                        {"opus", "application", "opusapplicationcom", "Application:"}},
                       1, 2);
    auto sliderRow = [&](const char* caption, const char* name, const char* control, QLabel* label, const char* tip) {
        QSlider* bar = binder_.MakeSlider("opus", name, control);
        bar->setToolTip(tip);
        g->addWidget(Caption(caption, bar), row, 0);
        g->addWidget(bar, row, 1);
        g->addWidget(label, row++, 2);
    };
    QLabel* rate = binder_.MakeValueLabel("opus", "bitrate", "lopusbitrate", "Bitrate:128kbps", "Bitrate:", 1, "kbps");
    rate->setMinimumWidth(rate->fontMetrics().horizontalAdvance("Bitrate:510kbps") + 4);
    sliderRow("Bitrate:", "bitrate", "baropusbitrate", rate, "Bit rate of the whole file, 6 to 510 kbit/s");
    sliderRow("Complexity:", "complexity", "baropuscomplexity",
              binder_.MakeValueLabel("opus", "complexity", "lopuscomplexity", "Complexity:10", "Complexity:", 1, ""),
              "Encoder effort, 0 (fastest) to 10 (best)");
    g->addWidget(new QLabel("Opus files are always written at 48000 Hz."), row++, 0, 1, 3);
    g->setRowStretch(row, 1);
}

} // namespace kelvora::options
