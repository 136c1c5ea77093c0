#pragma once
// The "WAVPACK" page: the output format and mode of wavpack, and the bit rate of its hybrid (lossy) compression.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class WavPackPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::WavPackPage)

public:
    WavPackPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
