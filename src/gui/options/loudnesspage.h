#pragma once
// The "Loudness" page under DSP: whether a conversion writes ReplayGain tags
// into its outputs, and what makes an album for their album values.
#include "gui/options/optionspage.h"

namespace kelvora::options {

class LoudnessPage : public OptionsPage {
public:
    LoudnessPage(OptionsBinder& binder, OptionsHost& host);
};

} // namespace kelvora::options
