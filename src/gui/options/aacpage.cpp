#include "gui/options/aacpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace kelvora::options {

AacPage::AacPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Aac, binder, host) {
    QGridLayout* g = NewPage("aacsheet", "AAC Settings");
    int row = ListRows(g, 0,
                       {{"aac", "bit", "aacbitcom", "Bits Per Sample:"},
                        {"aac", "channel", "aacchannelcom", "Channel:"},
                        {"aac", "sample", "aacsamplecom", "SampleRate:"},
                        {"aac", "format", "aacformatcom", "Format Type:"},
                        {"aac", "mpeg", "aacmpegcom", "Mpeg Version:"}},
                       1, 2);
    auto sliderRow = [&](QWidget* left, const char* name, const char* control, QLabel* label, const char* tip) {
        g->addWidget(left, row, 0);
        QSlider* bar = binder_.MakeSlider("aac", name, control);
        bar->setToolTip(tip);
        g->addWidget(bar, row, 1);
        g->addWidget(label, row++, 2);
    };
    sliderRow(binder_.MakeRadio("aac", "vbr", "caacvbr", "VBR"), "quality", "baraacquality",
              binder_.MakeValueLabel("aac", "quality", "laacquality", "Quality:100", "Quality:", 1, ""),
              "Quality, 10 to 500");
    sliderRow(binder_.MakeRadio("aac", "abr", "caacabr", "ABR"), "bitrate", "baraacabr",
              binder_.MakeValueLabel("aac", "bitrate", "laacbitrate", "Bitrate:128kbps", "Bitrate:", 1, " kbps"),
              "Average bit rate, 8 to 256 kbit/s");
    QLabel* band = binder_.MakeValueLabel("aac", "bandwithvalue", "laacbandwith", "Value:16000hz", "Value:", 1, " hz");
    band->setMinimumWidth(band->fontMetrics().horizontalAdvance("Value:48000 hz") + 4);
    sliderRow(binder_.MakeCheck("aac", "bandwith", "caacbandwith", "Maximun bandwith"), "bandwithvalue",
              "baraacbandwith", band, "Highest frequency kept, 10000 to 48000 Hz");
    g->setRowStretch(row, 1);
}

} // namespace kelvora::options
