#pragma once
// The "WAVPACK" page: the output format and mode of wavpack, and the bit rate of its hybrid (lossy) compression.
#include "gui/options/optionspage.h"

namespace kelvora::options {

class WavPackPage : public OptionsPage {
public:
    WavPackPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
