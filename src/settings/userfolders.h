#pragma once
// The user's folders, as the XDG user-dirs configuration names them.
#include <string>
#include <string_view>

namespace kelvora {

// $HOME (or the password database's home), with a trailing "/".
std::string UserHomeFolder();

// The value of XDG_<name>_DIR (name as "MUSIC", "DOCUMENTS") from
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs), else from the
// environment variable of that name; "$HOME" expanded, with a trailing "/".
// Empty when neither names it.
std::string XdgUserDir(std::string_view name);

// Parses one user-dirs.dirs text: the value of XDG_<name>_DIR, "$HOME/..."
// resolved against home (which has a trailing "/"); empty when absent or not
// of the form the file format allows ("$HOME/..." or an absolute path, quoted).
std::string ParseUserDirs(std::string_view text, std::string_view name, const std::string& home);

// The documents folder (the home folder when there is none), with a trailing "/".
std::string UserDocumentsFolder();
// The music folder (the home folder when there is none), with a trailing "/":
// the default output folder.
std::string UserMusicFolder();
// The per-user working folder that holds kelv.ini: "kvd/" in the documents folder.
std::string WorkFolder();
// WorkFolder() + "kelv.ini".
std::string SettingsFilePath();

} // namespace kelvora
