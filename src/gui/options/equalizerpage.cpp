#include "gui/options/equalizerpage.h"

#include "conversion/effectschain.h"
#include "conversion/liveeffects.h"
#include "session/convertersession.h"
#include "settings/settingslists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace kelvora::options {

EqualizerPage::EqualizerPage(OptionsBinder& binder, OptionsHost& host)
    : OptionsPage(OptionsPageId::Equalizer, binder, host) {
    QGridLayout* g = NewPage("Equsheet", tr("Equalizer"));
    g->setColumnStretch(1, 0);
    // Column 0: the scale; 1..10 the bands; 11 a gap; 12 the gain.
    auto* top = new QLabel("+18db");
    auto* middle = new QLabel("0");
    auto* bottom = new QLabel("-18db");
    top->setAlignment(Qt::AlignRight | Qt::AlignTop);
    middle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    auto* scale = new QVBoxLayout;
    scale->addWidget(top);
    scale->addStretch();
    scale->addWidget(middle);
    scale->addStretch();
    scale->addWidget(bottom);
    g->addLayout(scale, 0, 0);
    static constexpr const char* bands[]{"60", "170", "310", "600", "1 K", "3 K", "6 K", "12 K", "14 K", "16 K"};
    ConverterSession& session = host_.Session();
    for (int band = 0; band < 10; ++band) {
        auto* slider = new QSlider(Qt::Vertical);
        slider->setObjectName(QString("eq%1").arg(band + 1));
        slider->setRange(ranges::eqband.lo, ranges::eqband.hi);
        // As the gain slider: the minimum (+18 dB) at the top, Up raises the band.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
        slider->setPageStep(10);
        slider->setMinimumHeight(150);
        slider->setToolTip(
            tr("%1 Hz band, +18 dB at the top to -18 dB at the bottom").arg(int(EqBandCentres[band])));
        slider->setValue(0);
        eq_[band] = slider;
        QObject::connect(slider, &QSlider::valueChanged, Widget(), [this, band, &session](int position) {
            S().EqBand(band) = position;
            host_.SettingsEdited();
            if (S().ceq) session.SetLiveEqBand(band, EqBandGain(S(), band));
        });
        g->addWidget(slider, 0, band + 1, Qt::AlignHCenter);
        auto* label = new QLabel(bands[band]);
        label->setAlignment(Qt::AlignHCenter);
        g->addWidget(label, 1, band + 1);
    }
    g->setColumnMinimumWidth(11, 12);
    QSlider* gain = binder_.MakeSlider("equ", "gain", "bargain");
    gain->setOrientation(Qt::Vertical);
    gain->setMinimumWidth(0);
    gain->setMinimumHeight(150);
    // The gain factor is 10^(-position/20): the top end (-12) is the loudest.
    gain->setInvertedAppearance(true);
    gain->setInvertedControls(true);
    gain->setPageStep(3);
    gain->setToolTip(tr("Gain, +12 dB at the top to -12 dB at the bottom"));
    g->addWidget(gain, 0, 12, Qt::AlignHCenter);
    auto* gainLabel = new QLabel(tr("Gain"));
    gainLabel->setAlignment(Qt::AlignHCenter);
    g->addWidget(gainLabel, 1, 12);

    QCheckBox* on = binder_.MakeCheck("equ", "enbale", "ceq", tr("Enabled Equalizer"));
    g->addWidget(on, 2, 0, 1, 6);
    QComboBox* preset = binder_.MakeList("equ", "equpreset", "equcom");
    auto* row = new QHBoxLayout;
    row->addWidget(Caption(tr("Preset:"), preset));
    row->addWidget(preset, 1);
    g->addLayout(row, 3, 0, 1, 13);
    g->setRowStretch(4, 1);

    binder_.OnChange("equ", "enbale", [this, &session] { session.SetLiveEqualiser(S()); });
    binder_.OnChange("equ", "gain", [this, &session] { session.SetLiveGain(S()); });
    binder_.OnChange("equ", "equpreset", [this] { ApplyEqPreset(); });
}

void EqualizerPage::ApplyEqPreset() {
    const Settings& s = S();
    if (s.equcom < 0 || s.equcom >= int(EqPresets.size())) return;
    // Each slider's own change handler acts on the playing stream.
    for (int band = 0; band < 10; ++band) eq_[band]->setValue(EqPresets[s.equcom][band]);
}

void EqualizerPage::LoadUnbound() {
    for (int band = 0; band < 10; ++band) eq_[band]->setValue(S().EqBand(band));
}

void EqualizerPage::Reset(const Settings& defaults) {
    OptionsPage::Reset(defaults);
    ApplyEqPreset();
}

} // namespace kelvora::options
