#include "gui/desktopcolorscheme.h"

#include <QDBusVariant>

namespace kelvora {

namespace {

constexpr const char* PortalService = "org.freedesktop.portal.Desktop";
constexpr const char* PortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* SettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* AppearanceGroup = "org.freedesktop.appearance";
constexpr const char* ColorSchemeKey = "color-scheme";
// The portal answers at once or not at all; a desktop without one must not
// hold up the window.
constexpr int ReadTimeoutMs = 500;

// Read() of the first portal versions wraps the value in a second variant.
QVariant Unwrapped(QVariant value) {
    for (int depth = 0; depth < 4 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

ColorScheme ColorSchemeFromPortal(uint value) {
    switch (value) {
    case 1: return ColorScheme::Dark;
    case 2: return ColorScheme::Light;
    default: return ColorScheme::NoPreference;
    }
}

DesktopColorScheme::DesktopColorScheme(QObject* parent) : DesktopColorScheme(QDBusConnection::sessionBus(), parent) {}

DesktopColorScheme::DesktopColorScheme(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
    if (!bus_.isConnected()) return;
    bus_.connect(PortalService, PortalPath, SettingsInterface, "SettingChanged", this, SLOT(OnSettingChanged(QDBusMessage)));
    Read();
}

void DesktopColorScheme::Read() {
    QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface, "Read");
    call << QString(AppearanceGroup) << QString(ColorSchemeKey);
    const QDBusMessage reply = bus_.call(call, QDBus::Block, ReadTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    const QVariant value = Unwrapped(reply.arguments().front());
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (ok) current_ = ColorSchemeFromPortal(number);
}

void DesktopColorScheme::OnSettingChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() < 3 || args[0].toString() != AppearanceGroup || args[1].toString() != ColorSchemeKey) return;
    bool ok = false;
    const uint number = Unwrapped(args[2]).toUInt(&ok);
    const ColorScheme scheme = ok ? ColorSchemeFromPortal(number) : ColorScheme::NoPreference;
    if (scheme == current_) return;
    current_ = scheme;
    emit changed(scheme);
}

} // namespace kelvora
