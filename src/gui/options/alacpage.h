#pragma once
// The "ALAC" page: the sample rate, depth and channels of Apple Lossless outputs.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class AlacPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::AlacPage)

public:
    AlacPage(OptionsBinder& binder, OptionsHost& host);
};

} // namespace kelvora::options
