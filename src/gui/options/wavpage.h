#pragma once
// The "WAV" page: the channels, sample rate and depth of WAV outputs.
#include "gui/options/optionspage.h"

namespace kelvora::options {

class WavPage : public OptionsPage {
public:
    WavPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
