#pragma once
// The desktop program: the QApplication, the windows, the event loop.
#include <QStringList>

#include <memory>

namespace kelvora {

class Tfrmmain;

// The main window as the program starts it: its session with the music
// folder as the default output folder, the playback device opened (without
// one, a message and no playback), the working folder made if missing (a
// message when it cannot be, and the program goes on), and the settings
// file and the command-line files handed over for the first show.
std::unique_ptr<Tfrmmain> CreateMainWindow(const QStringList& arguments);

int RunKelvora(int argc, char** argv);

} // namespace kelvora
