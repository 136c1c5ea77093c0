#pragma once
// The items of the options dialog's lists as the window shows them: the
// words in the language of the translations, format and skin names,
// numbers and units as they are.
#include <QString>

#include <string>

namespace kelvora {

QString ListItemText(const std::string& item);

} // namespace kelvora
