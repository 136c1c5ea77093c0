#pragma once
// "If the output exists: skip it": whether a file already at an entry's
// output name can stand for the conversion, so that a library converted
// again only converts what changed since.
#include "catalogue/taudioitem.h"

#include <filesystem>
#include <string>

namespace kelvora {

// True when the output is a file newer than the entry's source whose audio
// decodes to the entry's length (within what the target's container keeps
// of it: a lossy encoder's padding, a packet). A file that was cut short, is
// older than a changed source or cannot be read is not done.
bool OutputIsDone(const TAudioItem& entry, const std::filesystem::path& output);

} // namespace kelvora
