#pragma once
// The "AAC/MP4" page: the output format, container and MPEG version of faac, its VBR quality or average bit rate, and its bandwidth.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class AacPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::AacPage)

public:
    AacPage(OptionsBinder& binder, OptionsHost& host);

};

} // namespace kelvora::options
