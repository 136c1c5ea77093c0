#pragma once
// The signals that ask a run to stop, for the program and kelvora-cli.

namespace kelvora {

// SIGINT and SIGTERM go to `handler` (interrupted system calls restart), and
// SIGXFSZ is ignored: a file-size limit is then a write error like any other,
// not the end of the process.
void InstallStopSignals(void (*handler)(int));

} // namespace kelvora
