#pragma once
// The "DSP" page: the normaliser and the low-, high- and band-pass filters of a conversion, switched on the playing stream at once.
#include "gui/options/optionspage.h"

namespace kelvora::options {

class DspPage : public OptionsPage {
public:
    DspPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
