#pragma once
// The "FLAC" page: the channels, depth, compression level and sample rate of FLAC outputs.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class FlacPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::FlacPage)

public:
    FlacPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
