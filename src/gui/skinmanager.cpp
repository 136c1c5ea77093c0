#include "gui/skinmanager.h"

#include "settings/settingslists.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QRegularExpression>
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

} // namespace

SkinManager::SkinManager(QObject* parent) : QObject(parent) { InitSkinResources(); }

QStringList SkinManager::SkinNames() {
    QStringList names;
    for (const std::string& name : items::skins) names << QString::fromStdString(name);
    return names;
}

QString SkinManager::SkinNameForSetting(int skin) {
    const QStringList names = SkinNames();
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
    if (!skinName_.isEmpty())
        Apply();
}

SkinLook SkinManager::CurrentLook() const {
    return {RotatedPalette(look_.palette, hue_), RotatedStyleSheet(look_.styleSheet, hue_)};
}

void SkinManager::Apply() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Fusion draws from the palette throughout, so the skin's colours reach
    // every control the sheet does not style itself. Set once: every
    // setStyle polishes all widgets again.
    static bool fusionSet = false;
    if (!fusionSet) {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        fusionSet = true;
    }
    const SkinLook look = CurrentLook();
    QApplication::setPalette(look.palette);
    app->setStyleSheet(look.styleSheet);
    emit SkinApplied();
}

} // namespace kelvora
