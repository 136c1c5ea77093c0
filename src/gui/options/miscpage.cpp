#include "gui/options/miscpage.h"

#include "session/convertersession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <filesystem>

namespace kelvora::options {

MiscPage::MiscPage(OptionsBinder& binder, OptionsHost& host) : OptionsPage(OptionsPageId::Misc, binder, host) {
    QGridLayout* g = NewPage("Miscsheet", tr("Misc Settings"));
    QComboBox* format = binder_.MakeList("misc", "outformat", "cdefaultformatcom");
    format->setToolTip(tr("The format of the toolbar's Convert button"));
    g->addWidget(Caption(tr("Default Output format :"), format), 0, 0);
    g->addWidget(format, 0, 1, 1, 2);
    QComboBox* part = binder_.MakeList("misc", "cutaction", "cpartcom");
    part->setToolTip(tr("What a conversion in cut mode writes: the selection or everything but it"));
    g->addWidget(Caption(tr("Default cut action:"), part), 1, 0);
    g->addWidget(part, 1, 1, 1, 2);
    QComboBox* play = binder_.MakeList("misc", "playmode", "playmodecom");
    g->addWidget(Caption(tr("Play Mode:"), play), 2, 0);
    g->addWidget(play, 2, 1, 1, 2);
    QLineEdit* sf2 = binder_.MakeText("misc", "sf2", "esf2", 255);
    sf2->setToolTip(tr("The sound font used to play and convert MIDI files"));
    auto* browse = new QToolButton;
    browse->setObjectName("esf2browse");
    browse->setText("...");
    browse->setToolTip(tr("Choose a sound font file (SF2/SF2PACK)"));
    QObject::connect(browse, &QToolButton::clicked, Widget(), [this] { BrowseSoundFont(); });
    QObject::connect(sf2, &QLineEdit::textChanged, Widget(), [this](const QString& text) { SoundFontEdited(text); });
    g->addWidget(Caption(tr("Use Custom Sound Font (SF2) for MIDI:"), sf2), 3, 0, 1, 3);
    g->addWidget(sf2, 4, 0, 1, 2);
    g->addWidget(browse, 4, 2);
    QComboBox* skin = binder_.MakeList("misc", "skin", "skincom");
    g->addWidget(Caption(tr("Skin:"), skin), 5, 0);
    g->addWidget(skin, 5, 1, 1, 2);
    QSlider* hue = binder_.MakeSlider("misc", "skinhue", "barskinhue");
    hue->setToolTip(tr("Rotates the colours of the skin (0 to 360 degrees)"));
    g->addWidget(Caption(tr("Skin HUE:"), hue), 6, 0);
    g->addWidget(hue, 6, 1, 1, 2);
    QCheckBox* damaged = binder_.MakeCheck("misc", "allowdamaged", "callowdamaged", tr("Allow damaged input"));
    damaged->setToolTip(tr("Keep an output even when more than a second of its source was damaged and skipped; "
                           "any damage is reported either way"));
    g->addWidget(damaged, 7, 0, 1, 3);
    g->setRowStretch(8, 1);
    binder_.OnChange("misc", "skin", [this] { host_.AnnounceSkin(); });
    binder_.OnChange("misc", "skinhue", [this] { host_.AnnounceSkin(); });
}

void MiscPage::Reset(const Settings& defaults) {
    OptionsPage::Reset(defaults);
    // The skin list's choice runs no action of its own on a reset.
    host_.AnnounceSkin();
}

void MiscPage::BrowseSoundFont() {
    soundFontMarked_ = true;
    const QString chosen = host_.Prompt().PickSoundFont(host_.Window(), Q(S().esf2));
    if (!chosen.isEmpty()) binder_.Widget<QLineEdit>("misc", "sf2")->setText(chosen);
}

void MiscPage::SoundFontEdited(const QString& text) {
    if (!soundFontMarked_ || text.isEmpty()) return;
    soundFontMarked_ = false;
    // A font that cannot be loaded leaves the current one, without a message.
    (void)host_.Session().SetSoundFont(std::filesystem::path(text.toStdString()));
}

} // namespace kelvora::options
