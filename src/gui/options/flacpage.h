#pragma once
// The "FLAC" page: the channels, depth, compression level and sample rate of FLAC outputs.
#include "gui/options/optionspage.h"

namespace kelvora::options {

class FlacPage : public OptionsPage {
public:
    FlacPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
