#pragma once
// An encoder program's command line as a list of arguments: started without a
// shell, so file names reach the program exactly as given.
#include <filesystem>
#include <string>
#include <vector>

namespace kelvora {

struct CommandLine {
    std::string program;            // a bare name such as "lame", resolved by FindProgram
    std::vector<std::string> args;  // the arguments, unquoted
    // For display and tests: the program and arguments joined by blanks,
    // arguments holding blanks, quotes or shell characters in double quotes.
    std::string Printable() const;
};

// The folder of the running executable.
std::filesystem::path ExecutableDir();
// bin/<name> beside the executable first, then the PATH; empty when not found.
std::filesystem::path FindProgram(const std::string& name);

} // namespace kelvora
