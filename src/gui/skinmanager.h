#pragma once
// The skins: six built-in looks, each a Qt style sheet with a palette shipped
// as resources (src/gui/skins/), and a hue offset that turns every colour of
// both around the colour wheel. A skin is applied to the whole application,
// so changing it restyles every open window at once.
// A seventh choice, "System", uses no sheet at all: the desktop's own Qt style
// and palette, light or dark as the desktop asks.
#include "gui/desktopcolorscheme.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvora {

struct SkinLook {
    QPalette palette;
    QString styleSheet;
};

class SkinManager : public QObject {
    Q_OBJECT

public:
    explicit SkinManager(QObject* parent = nullptr);

    // The built-in skins with a sheet, in the order of the "skin" setting's index.
    static QStringList SkinNames();
    // The look of the desktop itself, the setting's last index after the skins.
    static QString SystemSkin() { return QStringLiteral("System"); }
    // Every choice of the "skin" setting: the skins, then "System".
    static QStringList SkinChoices();
    // The choice a setting value selects: a value outside the choices selects "beijing".
    static QString SkinNameForSetting(int skin);
    // A hue setting brought into 0..360.
    static int ClampHue(int hue);

    // The skin's sheet and palette, unrotated: from the skin folder when it
    // holds NAME.qss (and NAME.json for the palette), else the built-in one.
    // Nothing for a name that is neither.
    static std::optional<SkinLook> LoadSkin(const QString& name, const QString& skinFolder = {});

    // A colour with its hue turned by hue degrees; greys stay grey, and
    // saturation, lightness and alpha stay as they are.
    static QColor RotateHue(const QColor& colour, int hue);
    // Every colour of every group and role turned.
    static QPalette RotatedPalette(const QPalette& palette, int hue);
    // Every colour written in the sheet's declarations (#rgb, #rrggbb,
    // #aarrggbb, rgb(), rgba()) turned; selectors and comments are untouched.
    static QString RotatedStyleSheet(const QString& sheet, int hue);

    // A folder of skin files that take precedence over the built-in ones.
    void SetSkinFolder(const QString& folder);
    // Selects and applies the skin of a setting value (see SkinNameForSetting).
    void SelectSkin(int settingIndex);
    // Applies a skin by name; false, and nothing changes, for an unknown name.
    bool SetSkin(const QString& name);
    // Turns the current skin's colours by hue degrees (0..360) and applies it.
    // The System look keeps the desktop's colours and takes no hue.
    void SetHueOffset(int hue);
    // Light or dark for the System look, in place of what the desktop's
    // portal says (which is asked the first time System is chosen, and
    // followed from then on).
    void SetSystemColorScheme(ColorScheme scheme);

    QString CurrentSkin() const { return skinName_; }
    int HueOffset() const { return hue_; }
    // What is applied: the current skin with the hue offset.
    SkinLook CurrentLook() const;

signals:
    // After every change of the application's look (skin or hue).
    void SkinApplied();

private:
    void Apply();
    void ApplySystem();

    QString skinFolder_;
    QString skinName_;
    SkinLook look_;
    int hue_ = 0;
    std::optional<ColorScheme> scheme_;
    DesktopColorScheme* desktopScheme_ = nullptr;
};

} // namespace kelvora
