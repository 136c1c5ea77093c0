#include "gui/options/oggpage.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

namespace kelvora::options {

OggPage::OggPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Ogg, binder, host) {
    QGridLayout* g = NewPage("oggsheet", tr("OGG Settings"));
    int row = ListRows(g, 0,
                       {{"ogg", "channel", "oggchannelcom", tr("Channel:")},
                        {"ogg", "bit", "oggbitcom", tr("Bits Per Sample:")},
                        {"ogg", "sample", "oggsamplecom", tr("SampleRate:")}},
                       1, 2);
    g->addWidget(binder_.MakeRadio("ogg", "vbr", "coggquality", tr("Quality based:")), row, 0);
    QSlider* quality = binder_.MakeSlider("ogg", "quality", "baroggquality");
    quality->setToolTip(tr("Vorbis quality, -2 to 10"));
    g->addWidget(quality, row, 1);
    g->addWidget(binder_.MakeValueLabel("ogg", "quality", "loggquality", tr("Value:2.75"), tr("Value:"), 100, ""), row++, 2);
    g->addWidget(binder_.MakeRadio("ogg", "abr", "coggaverage", tr("Average Bitrate")), row++, 0, 1, 3);
    row = ListRows(g, row,
                   {{"ogg", "normalbitrate", "oggnorbitratecom", tr("Normal Bitrate:")},
                    {"ogg", "ninbitrate", "oggminbitratecom", tr("Min Bitrate:")},
                    {"ogg", "maxbitrate", "oggmaxbitratecom", tr("Max Bitrate:")}},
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
