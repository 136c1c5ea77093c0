#include "gui/options/dsppage.h"

#include "conversion/liveeffects.h"
#include "session/convertersession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace kelvora::options {

DspPage::DspPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Dsp, binder, host) {
    QGridLayout* g = NewPage("Dspsheet", tr("DSP Settings"));
    g->addWidget(new QLabel(tr("When Converting")), 0, 0, 1, 3);
    QCheckBox* norm = binder_.MakeCheck("dsp", "normalize", "cnorm", tr("Normalize"));
    norm->setToolTip(tr("Raise or lower the level adaptively towards the target level"));
    QSpinBox* level = binder_.MakeSpin("dsp", "normvalue", "spinnorm");
    level->findChild<QLineEdit*>()->setReadOnly(true);
    level->setToolTip(tr("Target level of the normaliser, percent of full scale"));
    QComboBox* mode = binder_.MakeList("dsp", "normmode", "normmodecom");
    mode->setToolTip(tr("Adaptive: the gain follows each block's peak (it changes the dynamics). To loudness "
                        "target: one fixed gain per track or album to the target of the Loudness page, measured "
                        "in a first pass; lowered where the true peak would pass -1 dBTP, never limited"));
    auto* row = new QHBoxLayout;
    row->addWidget(level);
    row->addWidget(mode);
    row->addStretch(1);
    g->addWidget(norm, 1, 0);
    g->addLayout(row, 1, 1, 1, 2);

    // The value labels keep the width of the longest one, in this language.
    const QString lowPass = tr("low Cut:", "low pass"), highPass = tr("HighCut:");
    const QString bandLow = tr("low Cut:", "band pass"), bandHigh = tr("High Cut:");
    int labelWidth = 0;
    auto filterRow = [&](int row, const char* flag, const char* control, const QString& caption, const char* value,
                         const char* slider, QLabel* label, const QString& tip) {
        if (flag) g->addWidget(binder_.MakeCheck("dsp", flag, control, caption), row, 0);
        QSlider* bar = binder_.MakeSlider("dsp", value, slider);
        bar->setToolTip(tip);
        g->addWidget(bar, row, 1);
        if (!labelWidth)
            for (const QString& prefix : {lowPass, highPass, bandLow, bandHigh})
                labelWidth = std::max(labelWidth, label->fontMetrics().horizontalAdvance(prefix + "10000 hz") + 4);
        label->setMinimumWidth(labelWidth);
        g->addWidget(label, row, 2);
    };
    const QString shareTip = tr("Cut-off as a share of half the source's sample rate");
    filterRow(2, "lowpass", "clowpass", tr("Low Pass:"), "lowpassvalue", "barlowcut",
              binder_.MakeValueLabel("dsp", "lowpassvalue", "llowcut", tr("Low Cut:50%"), lowPass, 100, "%"),
              shareTip);
    filterRow(3, "highpass", "chighpass", tr("High Pass:"), "highpassvalue", "barhighcut",
              binder_.MakeValueLabel("dsp", "highpassvalue", "lhighcut", tr("HighCut:50%"), highPass, 100, "%"),
              shareTip);
    filterRow(4, "bandpass", "cbandpass", tr("Band Pass"), "bandlowvalue", "barbandlowcut",
              binder_.MakeValueLabel("dsp", "bandlowvalue", "lbandlow", tr("Low Cut:2000 hz"), bandLow, 1, " hz"),
              tr("Lower edge of the band, in Hz"));
    filterRow(5, nullptr, nullptr, QString(), "bandhighvalue", "barbandhighcut",
              binder_.MakeValueLabel("dsp", "bandhighvalue", "lbandhigh", tr("High Cut:8000 hz"), bandHigh, 1, " hz"),
              tr("Upper edge of the band, in Hz"));
    auto* note = new QLabel(tr("Note:low/high pass max value is half source's sample \n"
                               "(eg source is 44100hz then max value:22050hz)"));
    g->addWidget(note, 6, 0, 1, 3);
    g->setRowStretch(7, 1);

    ConverterSession& session = host_.Session();
    auto toggle = [this, &session](DspKind kind) {
        const LiveEffectResult r = session.ToggleLiveFilter(kind, S());
        if (!r.ok) host_.Prompt().Error(host_.Window(), Q(r.message));
    };
    binder_.OnChange("dsp", "normalize", [toggle] { toggle(DspKind::Normaliser); });
    binder_.OnChange("dsp", "normmode", [toggle] { toggle(DspKind::Normaliser); });
    binder_.OnChange("dsp", "normvalue", [this, &session] { session.SetLiveNormLevel(S().spinnorm); });
    binder_.OnChange("dsp", "lowpass", [toggle] { toggle(DspKind::LowPass); });
    binder_.OnChange("dsp", "highpass", [toggle] { toggle(DspKind::HighPass); });
    binder_.OnChange("dsp", "bandpass", [toggle] { toggle(DspKind::BandPass); });
    binder_.OnChange("dsp", "lowpassvalue", [this, &session] { session.SetLiveFilterValues(DspKind::LowPass, S()); });
    binder_.OnChange("dsp", "highpassvalue", [this, &session] { session.SetLiveFilterValues(DspKind::HighPass, S()); });
    binder_.OnChange("dsp", "bandlowvalue", [this, &session] { session.SetLiveFilterValues(DspKind::BandPass, S()); });
    binder_.OnChange("dsp", "bandhighvalue", [this, &session] { session.SetLiveFilterValues(DspKind::BandPass, S()); });
}

} // namespace kelvora::options
