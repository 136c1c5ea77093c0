#pragma once
// The desktop program: the QApplication, the windows, the event loop.

namespace kelvora {

int RunKelvora(int argc, char** argv);

} // namespace kelvora
