#pragma once
// The "DSP" page: the normaliser and the low-, high- and band-pass filters of a conversion, switched on the playing stream at once.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class DspPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::DspPage)

public:
    DspPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
