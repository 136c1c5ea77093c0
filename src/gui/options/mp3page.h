#pragma once
// The "MP3" page: the output format, the preset, CBR, VBR and ABR modes, and the header flags of lame. The three bit-rate lists follow the sample rate.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class Mp3Page : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::Mp3Page)

public:
    Mp3Page(OptionsBinder& binder, OptionsHost& host);

    // Rebuilds the three bit-rate lists for the chosen sample rate.
    void FillMp3BitrateLists();
    // Enables the controls of the chosen mode.
    void UpdateMp3Controls();

    void LoadUnbound() override;
    void UpdateDependents() override;
    void Reset(const Settings& defaults) override;

private:
    // The bit-rate lists from the record's items and choices.
    void FillMp3Combos();
    void Mp3AbrClick();
};

} // namespace kelvora::options
