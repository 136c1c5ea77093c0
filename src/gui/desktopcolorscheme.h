#pragma once
// Light or dark as the desktop asks: the freedesktop appearance portal's
// "color-scheme" setting (org.freedesktop.appearance), read over the session
// bus, since Qt 6.4 has no colour-scheme hint of its own. The portal tells
// later changes too, so a window in the "System" look follows the desktop
// when the user switches between light and dark.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace kelvora {

enum class ColorScheme { NoPreference, Dark, Light };

// The portal's number (0 no preference, 1 prefer dark, 2 prefer light) as a
// scheme; any other number is no preference.
ColorScheme ColorSchemeFromPortal(uint value);

class DesktopColorScheme : public QObject {
    Q_OBJECT

public:
    // Asks the portal on the given bus (the session bus by default).
    explicit DesktopColorScheme(QObject* parent = nullptr);
    DesktopColorScheme(const QDBusConnection& bus, QObject* parent = nullptr);

    // What the portal says now; no preference without a bus or a portal.
    ColorScheme Current() const { return current_; }

signals:
    void changed(kelvora::ColorScheme scheme);

public slots:
    // The portal's SettingChanged signal: group, key and the new value.
    void OnSettingChanged(const QDBusMessage& message);

private:
    void Read();

    QDBusConnection bus_;
    ColorScheme current_ = ColorScheme::NoPreference;
};

} // namespace kelvora
