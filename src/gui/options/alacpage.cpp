#include "gui/options/alacpage.h"

namespace kelvora::options {

AlacPage::AlacPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Alac, binder, host) {
    ListPage("alacsheet", "ALAC Settings",
             {{"alac", "sample", "alacsamplecom", "SampleRate:"},
              {"alac", "bit", "alacbitcom", "Bits Per Sample:"},
              {"alac", "channel", "alacchannelcom", "Channel:"}});
}

} // namespace kelvora::options
