#include "gui/options/aacpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace kelvora::options {

AacPage::AacPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Aac, binder, host) {
    QGridLayout* g = NewPage("aacsheet", tr("AAC Settings"));
    int row = ListRows(g, 0,
                       {{"aac", "bit", "aacbitcom", tr("Bits Per Sample:")},
                        {"aac", "channel", "aacchannelcom", tr("Channel:")},
                        {"aac", "sample", "aacsamplecom", tr("SampleRate:")},
                        {"aac", "format", "aacformatcom", tr("Format Type:")},
                        {"aac", "mpeg", "aacmpegcom", tr("Mpeg Version:")}},
                       1, 2);
    auto sliderRow = [&](QWidget* left, const char* name, const char* control, QLabel* label, const QString& tip) {
        g->addWidget(left, row, 0);
        QSlider* bar = binder_.MakeSlider("aac", name, control);
        bar->setToolTip(tip);
        g->addWidget(bar, row, 1);
        g->addWidget(label, row++, 2);
    };
    sliderRow(binder_.MakeRadio("aac", "vbr", "caacvbr", tr("VBR")), "quality", "baraacquality",
              binder_.MakeValueLabel("aac", "quality", "laacquality", tr("Quality:100"), tr("Quality:"), 1, ""),
              tr("Quality, 10 to 500"));
    sliderRow(binder_.MakeRadio("aac", "abr", "caacabr", tr("ABR")), "bitrate", "baraacabr",
              binder_.MakeValueLabel("aac", "bitrate", "laacbitrate", tr("Bitrate:128kbps"), tr("Bitrate:"), 1, " kbps"),
              tr("Average bit rate, 8 to 256 kbit/s"));
    QLabel* band = binder_.MakeValueLabel("aac", "bandwithvalue", "laacbandwith", tr("Value:16000hz"), tr("Value:"), 1, " hz");
    band->setMinimumWidth(band->fontMetrics().horizontalAdvance(tr("Value:") + "48000 hz") + 4);
    sliderRow(binder_.MakeCheck("aac", "bandwith", "caacbandwith", tr("Maximun bandwith")), "bandwithvalue",
              "baraacbandwith", band, tr("Highest frequency kept, 10000 to 48000 Hz"));
    g->setRowStretch(row, 1);
}

} // namespace kelvora::options
