#pragma once
// The open-file dialog's filter in the form QFileDialog takes.
#include <QStringList>

#include <string>

namespace kelvora {

// "Name|*.a;*.b|Name2|*.c" becomes {"Name (*.a *.b)", "Name2 (*.c)"}; the
// first entry is the one the dialog selects.
QStringList NameFilters(const std::string& filter);

// The Add dialog's filters (DialogFilter of the format table).
QStringList DialogNameFilters();

} // namespace kelvora
