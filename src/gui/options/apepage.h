#pragma once
// The "APE" page: the depth, channels, sample rate and compression level of Monkey's Audio outputs.
#include "gui/options/optionspage.h"

namespace kelvora::options {

class ApePage : public OptionsPage {
public:
    ApePage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
