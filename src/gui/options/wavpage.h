#pragma once
// The "WAV" page: the channels, sample rate and depth of WAV outputs.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class WavPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::WavPage)

public:
    WavPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
