#pragma once
// What the user is told of a file named on the window's command line (or
// handed over by the desktop's "Open With") that does not reach the list.
#include "catalogue/filelist.h"

#include <string>
#include <vector>

namespace kelvora {

// True for what the window's command line takes: a folder, or a file whose
// extension a folder scan takes.
bool TakenFromCommandLine(const std::string& path);

// "FILE: why" for a file that was not added: not found, the system's
// reason it cannot be read, an extension the command line does not take
// (pointing to Add and drops for the kinds those take), or contents no
// decoder reads. outcome is what adding it gave (Refused for a file the
// command line did not take).
std::string CommandLineRefusal(const std::string& file, AddOutcome outcome);

// The one message for every file refused, in the order they were given.
std::string CommandLineRefusalMessage(const std::vector<std::string>& refusals);

} // namespace kelvora
