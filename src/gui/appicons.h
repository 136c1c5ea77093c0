#pragma once
// The program's icons: its own icon, and the toolbar's pictures from the
// desktop's icon theme with the project's own drawings where the theme has none.
#include <QIcon>

namespace kelvora {

// The program's icon: the theme's "kelvora" (the installed hicolor icon),
// else the copy among the resources.
QIcon KelvoraIcon();

// The theme name behind a toolbar role: "Convert", "Add", "Delete", "Play",
// "Pause", "Stop", "Property", "Options" or "Help" (letter case ignored);
// nullptr for any other role.
const char* ToolbarThemeName(const char* role);

// QIcon::fromTheme(the role's theme name, the project's own icon for it); an
// empty icon for an unknown role.
QIcon ToolbarIcon(const char* role);

} // namespace kelvora
