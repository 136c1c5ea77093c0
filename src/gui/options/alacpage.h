#pragma once
// The "ALAC" page: the sample rate, depth and channels of Apple Lossless outputs.
#include "gui/options/optionspage.h"

namespace kelvora::options {

class AlacPage : public OptionsPage {
public:
    AlacPage(OptionsBinder& binder, OptionsHost& host);
};

} // namespace kelvora::options
