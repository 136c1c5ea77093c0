#include "gui/options/flacpage.h"

namespace kelvora::options {

FlacPage::FlacPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Flac, binder, host) {
    ListPage("flacsheet", tr("FLAC Settings"),
             {{"falc", "channel", "flacchannelcom", tr("Channel:")},
              {"flac", "bit", "flacbitcom", tr("Bits Per Sample:")},
              {"falc", "level", "flaclevelcom", tr("Compres level:")},
              {"flac", "sample", "flacsamplecom", tr("SampleRate:")}});
}

} // namespace kelvora::options
