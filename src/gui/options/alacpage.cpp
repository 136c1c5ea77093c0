#include "gui/options/alacpage.h"

namespace kelvora::options {

AlacPage::AlacPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Alac, binder, host) {
    ListPage("alacsheet", tr("ALAC Settings"),
             {{"alac", "sample", "alacsamplecom", tr("SampleRate:")},
              {"alac", "bit", "alacbitcom", tr("Bits Per Sample:")},
              {"alac", "channel", "alacchannelcom", tr("Channel:")}});
}

} // namespace kelvora::options
