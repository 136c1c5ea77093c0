#include "settings/userfolders.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace kelvora {

namespace {

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// A quoted value of user-dirs.dirs: backslash escapes a character.
bool Unquote(std::string_view raw, std::string& out) {
    if (raw.size() < 2 || raw.front() != '"') return false;
    out.clear();
    for (size_t i = 1; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            out += raw[++i];
        } else if (c == '"') {
            return true;
        } else {
            out += c;
        }
    }
    return false;
}

std::string Resolve(const std::string& value, const std::string& home) {
    if (value == "$HOME") return home;
    if (value.rfind("$HOME/", 0) == 0) return WithSlash(home + value.substr(6));
    if (!value.empty() && value.front() == '/') return WithSlash(value);
    return {};
}

} // namespace

std::string UserHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return WithSlash(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return WithSlash(pw->pw_dir);
    return "/";
}

std::string ParseUserDirs(std::string_view text, std::string_view name, const std::string& home) {
    std::string key = "XDG_" + std::string(name) + "_DIR";
    std::string found;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos || line[start] == '#') continue;
        line.remove_prefix(start);
        if (line.substr(0, key.size()) != key) continue;
        line.remove_prefix(key.size());
        size_t eq = line.find_first_not_of(" \t");
        if (eq == std::string_view::npos || line[eq] != '=') continue;
        line.remove_prefix(eq + 1);
        line.remove_prefix(std::min(line.size(), line.find_first_not_of(" \t")));
        std::string value;
        if (!Unquote(line, value)) continue;
        // The last assignment wins, as when the file is sourced by a shell.
        found = Resolve(value, home);
    }
    return found;
}

std::string XdgUserDir(std::string_view name) {
    std::string home = UserHomeFolder();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config = configHome && *configHome == '/' ? WithSlash(configHome) : home + ".config/";
    std::ifstream in(config + "user-dirs.dirs", std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        std::string dir = ParseUserDirs(text.str(), name, home);
        if (!dir.empty()) return dir;
    }
    std::string var = "XDG_" + std::string(name) + "_DIR";
    const char* env = std::getenv(var.c_str());
    if (env && *env) return Resolve(env, home);
    return {};
}

std::string UserDocumentsFolder() {
    std::string dir = XdgUserDir("DOCUMENTS");
    return dir.empty() ? UserHomeFolder() : dir;
}

std::string UserMusicFolder() {
    std::string dir = XdgUserDir("MUSIC");
    return dir.empty() ? UserHomeFolder() : dir;
}

std::string WorkFolder() { return UserDocumentsFolder() + "kvd/"; }

std::string SettingsFilePath() { return WorkFolder() + "kelv.ini"; }

} // namespace kelvora
