#pragma once
// The "MPC" page: the output format, channel mode and file type of mpcenc, and its preset or custom quality.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class MpcPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::MpcPage)

public:
    MpcPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
