#pragma once
// The "WMA" page: the output format and codec, and CBR or VBR with the rates the WMA encoder offers for them.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class WmaPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::WmaPage)

public:
    WmaPage(OptionsBinder& binder, OptionsHost& host);

    // Asks the WMA encoder for the rates of the chosen format; "No Codec on
    // this settings" when it offers none. Does nothing while loading.
    void FillWmaRateLists();

    void LoadUnbound() override;
    void Reset(const Settings& defaults) override;

private:
    void FillWmaCombos();
};

} // namespace kelvora::options
