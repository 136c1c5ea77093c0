#pragma once
// The "Equalizer" page: ten band sliders over their centre frequencies, the gain, the switch and the presets; the playing stream follows each band while the equaliser is on.
#include "gui/options/optionspage.h"

#include <QCoreApplication>

#include <array>

class QSlider;

namespace kelvora::options {

class EqualizerPage : public OptionsPage {
    Q_DECLARE_TR_FUNCTIONS(kelvora::options::EqualizerPage)

public:
    EqualizerPage(OptionsBinder& binder, OptionsHost& host);

    QSlider* Band(int band) const { return eq_.at(band); }
    // Sets the ten band sliders from the chosen preset.
    void ApplyEqPreset();

    void LoadUnbound() override;
    void Reset(const Settings& defaults) override;

private:
    std::array<QSlider*, 10> eq_{};
};

} // namespace kelvora::options
