#include "gui/options/flacpage.h"

namespace kelvora::options {

FlacPage::FlacPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Flac, binder, host) {
    ListPage("flacsheet", "FLAC Settings",
             {{"falc", "channel", "flacchannelcom", "Channel:"},
              {"flac", "bit", "flacbitcom", "Bits Per Sample:"},
              {"falc", "level", "flaclevelcom", "Compres level:"},
              {"flac", "sample", "flacsamplecom", "SampleRate:"}});
}

} // namespace kelvora::options
