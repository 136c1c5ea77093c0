#include "gui/options/wavpage.h"

namespace kelvora::options {

WavPage::WavPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Wav, binder, host) {
    ListPage("wavsheet", "WAVE PCM Settings",
             {{"wave", "channel", "wavchannelcom", "Channel:"},
              {"wave", "sample", "wavsamplecom", "SampleRate:"},
              {"wave", "bit", "wavbitcom", "Bits Per Sample:"}});
}

} // namespace kelvora::options
