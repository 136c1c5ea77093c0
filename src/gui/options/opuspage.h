#pragma once
// The "OPUS" page: the channels, bit rate and its mode, complexity and application of Opus outputs.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class OpusPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::OpusPage)

public:
    OpusPage(OptionsBinder& binder, OptionsHost& host);
};

} // namespace kelvora::options
