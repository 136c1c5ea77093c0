#include "gui/skinmanager.h"

#include "settings/settingslists.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>

#include <cmath>

// Resources of a static library are linked only when something refers to them.
static void InitSkinResources() { Q_INIT_RESOURCE(skins); }

namespace kelvora {

namespace {

std::optional<QString> ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// A palette file is a JSON object of colour roles ("Window": "#f6efe2") for
// every group, with an optional "Disabled" object of roles for that group.
// Roles it leaves out are derived from Button and Window as Qt does.
QPalette ParsePalette(const QString& json) {
    const QJsonObject roles = QJsonDocument::fromJson(json.toUtf8()).object();
    const QMetaEnum roleEnum = QMetaEnum::fromType<QPalette::ColorRole>();
    const QColor window(roles.value("Window").toString("#efefef"));
    QPalette palette(QColor(roles.value("Button").toString(window.name())), window);
    const auto setRoles = [&](const QJsonObject& object, std::optional<QPalette::ColorGroup> group) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                continue;
            bool ok = false;
            const int role = roleEnum.keyToValue(it.key().toLatin1().constData(), &ok);
            const QColor colour(it.value().toString());
            if (!ok || !colour.isValid())
                continue;
            if (group)
                palette.setColor(*group, static_cast<QPalette::ColorRole>(role), colour);
            else
                palette.setColor(static_cast<QPalette::ColorRole>(role), colour);
        }
    };
    setRoles(roles, std::nullopt);
    setRoles(roles.value("Disabled").toObject(), QPalette::Disabled);
    return palette;
}

QString RotateColoursIn(const QString& declarations, int hue) {
    // A hex colour ends where the word ends, so "#fade" is not read as #fad.
    static const QRegularExpression colourPattern(
        R"(#([0-9a-fA-F]{8}|[0-9a-fA-F]{6}|[0-9a-fA-F]{3})(?![0-9A-Za-z_-])|)"
        R"(\brgb\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)|)"
        R"(\brgba\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*([^)]*?)\s*\))");
    QString out;
    qsizetype done = 0;
    for (auto it = colourPattern.globalMatch(declarations); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += declarations.mid(done, m.capturedStart() - done);
        done = m.capturedEnd();
        if (m.capturedLength(1) > 0) {
            const QColor turned = SkinManager::RotateHue(QColor(m.captured(0)), hue);
            out += turned.name(m.capturedLength(1) == 8 ? QColor::HexArgb : QColor::HexRgb);
        } else {
            const int first = m.capturedLength(2) > 0 ? 2 : 5;
            const QColor turned = SkinManager::RotateHue(
                QColor(m.captured(first).toInt(), m.captured(first + 1).toInt(), m.captured(first + 2).toInt()), hue);
            const QString rgb =
                QString::number(turned.red()) + ", " + QString::number(turned.green()) + ", " + QString::number(turned.blue());
            out += first == 2 ? "rgb(" + rgb + ")" : "rgba(" + rgb + ", " + m.captured(8) + ")";
        }
    }
    out += declarations.mid(done);
    return out;
}

// The style this code last gave the application, and the one the desktop
// gave it before (its platform theme's, or -style, or QT_STYLE_OVERRIDE).
QString appliedStyle;

const QString& DesktopStyleName() {
    static const QString name = [] {
        const QString own = QApplication::style() ? QApplication::style()->name() : QString();
        appliedStyle = own;
        return own;
    }();
    return name;
}

// Every setStyle polishes all widgets again: only a change is applied.
void UseStyle(const QString& name) {
    if (name.isEmpty() || appliedStyle.compare(name, Qt::CaseInsensitive) == 0) return;
    if (QStyle* style = QStyleFactory::create(name)) {
        QApplication::setStyle(style);
        appliedStyle = name;
    }
}

bool IsDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

// Fusion's colours turned dark, for a desktop that asks for dark where no
// platform theme gives Qt a dark palette.
QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x24, 0x24, 0x24), text(0xe8, 0xe8, 0xe8), off(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x2e, 0x2e, 0x2e));
    p.setColor(QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, off);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x55, 0x55));
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::Dark, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xc6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6a, 0xa8, 0xf0));
    p.setColor(QPalette::LinkVisited, QColor(0xb0, 0x8a, 0xe8));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, off);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, off);
    return p;
}

} // namespace

SkinManager::SkinManager(QObject* parent) : QObject(parent) {
    InitSkinResources();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) DesktopStyleName();
}

QStringList SkinManager::SkinNames() {
    QStringList names;
    for (const std::string& name : items::skins)
        if (QString::fromStdString(name) != SystemSkin()) names << QString::fromStdString(name);
    return names;
}

QStringList SkinManager::SkinChoices() {
    QStringList names;
    for (const std::string& name : items::skins) names << QString::fromStdString(name);
    return names;
}

QString SkinManager::SkinNameForSetting(int skin) {
    const QStringList names = SkinChoices();
    return skin >= 0 && skin < names.size() ? names[skin] : names[0];
}

int SkinManager::ClampHue(int hue) { return std::clamp(hue, ranges::barskinhue.lo, ranges::barskinhue.hi); }

std::optional<SkinLook> SkinManager::LoadSkin(const QString& name, const QString& skinFolder) {
    InitSkinResources();
    if (name.isEmpty() || name.contains('/'))
        return std::nullopt;
    const QString builtIn = ":/skins/" + name;
    std::optional<QString> sheet;
    std::optional<QString> palette;
    if (!skinFolder.isEmpty()) {
        const QString own = QDir(skinFolder).filePath(name);
        sheet = ReadText(own + ".qss");
        if (sheet)
            palette = ReadText(own + ".json");
    }
    if (!sheet)
        sheet = ReadText(builtIn + ".qss");
    if (!sheet)
        return std::nullopt;
    if (!palette)
        palette = ReadText(builtIn + ".json");
    return SkinLook{ParsePalette(palette.value_or("{}")), *sheet};
}

QColor SkinManager::RotateHue(const QColor& colour, int hue) {
    const QColor hsl = colour.toHsl();
    if (hue % 360 == 0 || hsl.hslHueF() < 0)
        return colour;
    const float turned = std::fmod(hsl.hslHueF() + hue / 360.0f, 1.0f);
    return QColor::fromHslF(turned, hsl.hslSaturationF(), hsl.lightnessF(), hsl.alphaF()).toRgb();
}

QPalette SkinManager::RotatedPalette(const QPalette& palette, int hue) {
    QPalette turned = palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            turned.setColor(g, r, RotateHue(palette.color(g, r), hue));
        }
    }
    return turned;
}

QString SkinManager::RotatedStyleSheet(const QString& sheet, int hue) {
    if (hue % 360 == 0)
        return sheet;
    // Colours are only turned inside { } blocks: selectors such as #add are
    // object names, and comments are left as written.
    QString out;
    QString block;
    int depth = 0;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        if (sheet[i] == '/' && i + 1 < sheet.size() && sheet[i + 1] == '*') {
            const qsizetype end = sheet.indexOf("*/", i + 2);
            const qsizetype stop = end < 0 ? sheet.size() : end + 2;
            out += RotateColoursIn(block, hue) + sheet.mid(i, stop - i);
            block.clear();
            i = stop - 1;
        } else if (sheet[i] == '{') {
            if (depth++ == 0) {
                out += '{';
                continue;
            }
            block += '{';
        } else if (sheet[i] == '}' && depth > 0) {
            if (--depth == 0) {
                out += RotateColoursIn(block, hue) + '}';
                block.clear();
                continue;
            }
            block += '}';
        } else {
            (depth > 0 ? block : out) += sheet[i];
        }
    }
    return out + RotateColoursIn(block, hue);
}

void SkinManager::SetSkinFolder(const QString& folder) {
    skinFolder_ = folder;
    skinName_.clear(); // the next skin chosen comes from there
}

void SkinManager::SelectSkin(int settingIndex) { SetSkin(SkinNameForSetting(settingIndex)); }

bool SkinManager::SetSkin(const QString& name) {
    // Applying a sheet polishes every widget again: the one in use stays.
    if (!skinName_.isEmpty() && name == skinName_) return true;
    if (name == SystemSkin()) {
        skinName_ = name;
        look_ = {};
        ApplySystem();
        return true;
    }
    std::optional<SkinLook> look = LoadSkin(name, skinFolder_);
    if (!look)
        return false;
    skinName_ = name;
    look_ = std::move(*look);
    Apply();
    return true;
}

void SkinManager::SetHueOffset(int hue) {
    if (ClampHue(hue) == hue_) return;
    hue_ = ClampHue(hue);
    if (!skinName_.isEmpty() && skinName_ != SystemSkin())
        Apply();
}

void SkinManager::SetSystemColorScheme(ColorScheme scheme) {
    if (scheme_ == scheme) return;
    scheme_ = scheme;
    if (skinName_ == SystemSkin()) ApplySystem();
}

SkinLook SkinManager::CurrentLook() const {
    if (skinName_ == SystemSkin()) return {QApplication::palette(), {}};
    return {RotatedPalette(look_.palette, hue_), RotatedStyleSheet(look_.styleSheet, hue_)};
}

void SkinManager::Apply() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Fusion draws from the palette throughout, so the skin's colours reach
    // every control the sheet does not style itself.
    DesktopStyleName();
    UseStyle("Fusion");
    const SkinLook look = CurrentLook();
    QApplication::setPalette(look.palette);
    app->setStyleSheet(look.styleSheet);
    emit SkinApplied();
}

void SkinManager::ApplySystem() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    if (!scheme_) {
        desktopScheme_ = new DesktopColorScheme(this);
        scheme_ = desktopScheme_->Current();
        connect(desktopScheme_, &DesktopColorScheme::changed, this, &SkinManager::SetSystemColorScheme);
    }
    app->setStyleSheet({});
    UseStyle(DesktopStyleName());
    // An empty palette is the desktop's: its platform theme's colours, else
    // those of its style.
    QApplication::setPalette(QPalette());
    const bool dark = IsDark(QApplication::palette());
    if (*scheme_ == ColorScheme::Dark && !dark) {
        UseStyle("Fusion");
        QApplication::setPalette(DarkPalette());
    } else if (*scheme_ == ColorScheme::Light && dark) {
        UseStyle("Fusion");
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
    emit SkinApplied();
}

} // namespace kelvora
