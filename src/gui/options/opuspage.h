#pragma once
// The "OPUS" page: the channels, bit rate and its mode, complexity and application of Opus outputs.
#include "gui/options/optionspage.h"

namespace kelvora::options {

class OpusPage : public OptionsPage {
public:
    OpusPage(OptionsBinder& binder, OptionsHost& host);
};

} // namespace kelvora::options
