#pragma once
// The icon of a list row: the desktop's icon for the file type of the row's
// extension, found by name alone without touching the file.
#include <QIcon>

#include <string>

namespace kelvora {

// iconKey is the row's IconKey (the lower-cased extension without its dot).
QIcon FileTypeIcon(const std::string& iconKey);

} // namespace kelvora
