#pragma once
// The "OGG" page: the output format, and quality-based or average bit-rate encoding of oggenc.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class OggPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::OggPage)

public:
    OggPage(OptionsBinder& binder, OptionsHost& host);

    // The quality slider with quality-based encoding, the three bit-rate
    // lists with the average bit rate.
    void UpdateOggControls();

    void UpdateDependents() override { UpdateOggControls(); }
};

} // namespace kelvora::options
