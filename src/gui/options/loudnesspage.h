#pragma once
// The "Loudness" page under DSP: whether a conversion writes ReplayGain tags
// into its outputs, and what makes an album for their album values.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class LoudnessPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::LoudnessPage)

public:
    LoudnessPage(OptionsBinder& binder, OptionsHost& host);
};

} // namespace kelvora::options
