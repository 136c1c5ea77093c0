#pragma once
// The "APE" page: the depth, channels, sample rate and compression level of Monkey's Audio outputs.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class ApePage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::ApePage)

public:
    ApePage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
