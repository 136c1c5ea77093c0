#include "audio_backend/commandline.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace kelvora {

namespace fs = std::filesystem;

static bool NeedsQuotes(std::string_view arg) {
    if (arg.empty()) return true;
    for (char c : arg)
        if (c == ' ' || c == '\t' || c == '"' || c == '\'' || c == '$' || c == ';' || c == '&' || c == '|' ||
            c == '<' || c == '>' || c == '`' || c == '\\' || c == '*' || c == '?' || c == '(' || c == ')')
            return true;
    return false;
}

std::string CommandLine::Printable() const {
    std::string line = program;
    for (const auto& arg : args) {
        line += ' ';
        if (!NeedsQuotes(arg)) {
            line += arg;
            continue;
        }
        line += '"';
        for (char c : arg) {
            if (c == '"' || c == '\\') line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return self.parent_path();
}

fs::path FindProgram(const std::string& name) {
    if (name.empty()) return {};
    std::error_code ec;
    if (name.find('/') != std::string::npos) {
        fs::path direct(name);
        return access(direct.c_str(), X_OK) == 0 ? direct : fs::path{};
    }
    fs::path beside = ExecutableDir() / "bin" / name;
    if (fs::is_regular_file(beside, ec) && access(beside.c_str(), X_OK) == 0) return beside;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty()) continue;
        fs::path candidate = fs::path(std::string(dir)) / name;
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

} // namespace kelvora
