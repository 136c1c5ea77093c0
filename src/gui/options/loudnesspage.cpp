#include "gui/options/loudnesspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QLabel>

namespace kelvora::options {

LoudnessPage::LoudnessPage(OptionsBinder& binder, OptionsHost& host)
    : OptionsPage(OptionsPageId::Loudness, binder, host) {
    QGridLayout* g = NewPage("Loudnesssheet", tr("Loudness"));
    QCheckBox* write = binder_.MakeCheck("dsp", "replaygain", "creplaygain", tr("Write ReplayGain tags"));
    write->setToolTip(tr("Measure each output's loudness (EBU R128) while it is encoded and tag it with its "
                         "ReplayGain values; players apply them, the audio stays as it is"));
    g->addWidget(write, 0, 0, 1, 2);
    QComboBox* album = binder_.MakeList("dsp", "replaygainalbum", "replaygainalbumcom");
    album->setToolTip(tr("Which outputs share one album gain: for the ReplayGain tags, the loudness target's "
                         "gain (no album gain: one per file) and Calculate ReplayGain"));
    g->addWidget(Caption(tr("Album:"), album), 1, 0);
    g->addWidget(album, 1, 1);
    auto* note = new QLabel(tr("Reference level -18 LUFS (ReplayGain 2.0). Album values are written\n"
                               "once the album's last file is done."));
    g->addWidget(note, 2, 0, 1, 2);
    QComboBox* dither = binder_.MakeList("dsp", "dither", "dithercom");
    dither->setToolTip(tr("Noise added where samples are rounded to fewer bits than they carry (24 to 16 bits, "
                          "float to 16, any effect or gain on a 16-bit output), so that quiet passages keep a "
                          "noise floor instead of distortion; noise-shaped moves most of it above 15 kHz. "
                          "A lossless copy at the same depth stays bit-exact"));
    g->addWidget(Caption(tr("Dither:"), dither), 3, 0);
    g->addWidget(dither, 3, 1);
    QComboBox* target = binder_.MakeList("dsp", "loudtarget", "loudtargetcom");
    target->setToolTip(tr("The loudness of the outputs when Normalize is set to \"To loudness target\" on the DSP "
                          "page: one gain per file, or per album as the Album choice groups them"));
    QSpinBox* other = binder_.MakeSpin("dsp", "loudtargetvalue", "spinloudtarget");
    other->setToolTip(tr("The target of \"Other\", in LUFS"));
    other->setSuffix(" LUFS");
    const int otherItem = target->count() - 1;
    auto showOther = [this, other, otherItem] { other->setEnabled(S().loudtargetcom == otherItem); };
    showOther();
    binder_.OnChange("dsp", "loudtarget", showOther);
    auto* row = new QHBoxLayout;
    row->addWidget(target);
    row->addWidget(other);
    row->addStretch(1);
    g->addWidget(Caption(tr("Loudness target:"), target), 4, 0);
    g->addLayout(row, 4, 1);
    g->setRowStretch(5, 1);
}

} // namespace kelvora::options
