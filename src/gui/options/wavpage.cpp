#include "gui/options/wavpage.h"

namespace kelvora::options {

WavPage::WavPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Wav, binder, host) {
    ListPage("wavsheet", tr("WAVE PCM Settings"),
             {{"wave", "channel", "wavchannelcom", tr("Channel:")},
              {"wave", "sample", "wavsamplecom", tr("SampleRate:")},
              {"wave", "bit", "wavbitcom", tr("Bits Per Sample:")}});
}

} // namespace kelvora::options
