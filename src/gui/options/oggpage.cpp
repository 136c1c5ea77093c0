#include "gui/options/oggpage.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace kelvora::options {

OggPage::OggPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Ogg, binder, host) {
    QGridLayout* g = NewPage("oggsheet", "OGG Settings");
    int row = ListRows(g, 0,
                       {{"ogg", "channel", "oggchannelcom", "Channel:"},
                        {"ogg", "bit", "oggbitcom", "Bits Per Sample:"},
                        {"ogg", "sample", "oggsamplecom", "SampleRate:"}},
                       1, 2);
    g->addWidget(binder_.MakeRadio("ogg", "vbr", "coggquality", "Quality based:"), row, 0);
    QSlider* quality = binder_.MakeSlider("ogg", "quality", "baroggquality");
    quality->setToolTip("Vorbis quality, -2 to 10");
    g->addWidget(quality, row, 1);
    g->addWidget(binder_.MakeValueLabel("ogg", "quality", "loggquality", "Value:2.75", "Value:", 100, ""), row++, 2);
    g->addWidget(binder_.MakeRadio("ogg", "abr", "coggaverage", "Average Bitrate"), row++, 0, 1, 3);
    row = ListRows(g, row,
                   {{"ogg", "normalbitrate", "oggnorbitratecom", "Normal Bitrate:"},
                    {"ogg", "ninbitrate", "oggminbitratecom", "Min Bitrate:"},
                    {"ogg", "maxbitrate", "oggmaxbitratecom", "Max Bitrate:"}},
                   1, 2, 20);
    g->setRowStretch(row, 1);
    for (const char* mode : {"vbr", "abr"}) binder_.OnChange("ogg", mode, [this] { UpdateOggControls(); });
}

void OggPage::UpdateOggControls() {
    const Settings& s = S();
    binder_.Widget<QWidget>("ogg", "quality")->setEnabled(s.coggquality);
    for (const char* name : {"normalbitrate", "ninbitrate", "maxbitrate"})
        binder_.Widget<QWidget>("ogg", name)->setEnabled(s.coggaverage);
}

} // namespace kelvora::options
