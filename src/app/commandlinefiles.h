#pragma once
// The files named on kelvora-cli's command line as the session's list:
// added one by one as the window would (a .cue file, or a file with a
// sheet in its APE tag, adds its tracks), with the sound font loaded first
// when they may need it.
#include "session/convertersession.h"

#include <string>
#include <vector>

namespace kelvora {

// Adds the files to the session's list as the window adds its command line
// (ConverterSession::AddCommandLine), printing "FILE: not found" or
// "FILE: not supported" on standard error for those refused. False when a
// file was refused.
bool AddCommandLineFiles(ConverterSession& session, const std::vector<std::string>& files);

} // namespace kelvora
