#pragma once
// The "Misc" page: the default output format, the cut action, the play mode, the MIDI sound font, the skin and its hue, and damaged input.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

namespace kelvora::options {

class MiscPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::MiscPage)

public:
    MiscPage(OptionsBinder& binder, OptionsHost& host);
    void Reset(const Settings& defaults) override;

private:
    void BrowseSoundFont();
    void SoundFontEdited(const QString& text);

    bool soundFontMarked_ = false; // set by the browse button of esf2
};

} // namespace kelvora::options
