#include "gui/options/apepage.h"

namespace kelvora::options {

ApePage::ApePage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Ape, binder, host) {
    ListPage("apesheet", "APE Settings",
             {{"ape", "bit", "apebitcom", "Bits Per Sample:"},
              {"ape", "channel", "apechannelcom", "Channel:"},
              {"ape", "sample", "apesamplecom", "SampleRate:"},
              {"ape", "level", "apelevelcom", "Compres level:"}});
}

} // namespace kelvora::options
