#pragma once
// The `play` command of the command-line front end:
//   play [--settings FILE] [--track N] FILE...
// The files (a .cue file stands for its tracks) become the list and the
// player plays them on the default device as the main window does: entry
// N (1-based; the first without --track), then what the settings' play mode
// says at each end (stop, replay, or the next entry, the first after the
// last). Each entry started is printed on standard output; on a terminal
// standard error shows the position as "hh:nn:ss / hh:nn:ss". Ctrl-C stops.
#include <string>
#include <vector>

namespace kelvora {

// 0 played and stopped (also by Ctrl-C), 1 a file or the device failed,
// 2 wrong arguments.
int RunPlayCommand(const std::vector<std::string>& args);

} // namespace kelvora
