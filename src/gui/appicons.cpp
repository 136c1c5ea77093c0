#include "gui/appicons.h"

#include <QString>

static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace kelvora {

namespace {

struct ToolbarRole {
    const char* role;
    const char* themeName; // freedesktop icon naming
    const char* fallback;  // the project's own drawing
};

// "Delete" takes files off the list and leaves them on disk, so its picture
// is the list's remove sign rather than a waste bin.
constexpr ToolbarRole toolbarRoles[] = {
    {"Convert", "document-save-as", ":/icons/convert.svg"},
    {"Add", "list-add", ":/icons/add.svg"},
    {"Delete", "list-remove", ":/icons/delete.svg"},
    {"Play", "media-playback-start", ":/icons/play.svg"},
    {"Pause", "media-playback-pause", ":/icons/pause.svg"},
    {"Stop", "media-playback-stop", ":/icons/stop.svg"},
    {"Property", "document-properties", ":/icons/property.svg"},
    {"Options", "preferences-system", ":/icons/options.svg"},
    {"Help", "help-contents", ":/icons/help.svg"},
};

const ToolbarRole* FindRole(const char* role) {
    if (!role)
        return nullptr;
    for (const ToolbarRole& entry : toolbarRoles)
        if (QLatin1String(entry.role).compare(QLatin1String(role), Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

} // namespace

QIcon KelvoraIcon() {
    InitIconResources();
    return QIcon::fromTheme("kelvora", QIcon(":/icons/kelvora.svg"));
}

const char* ToolbarThemeName(const char* role) {
    const ToolbarRole* entry = FindRole(role);
    return entry ? entry->themeName : nullptr;
}

QIcon ToolbarIcon(const char* role) {
    InitIconResources();
    const ToolbarRole* entry = FindRole(role);
    if (!entry)
        return {};
    return QIcon::fromTheme(entry->themeName, QIcon(entry->fallback));
}

} // namespace kelvora
