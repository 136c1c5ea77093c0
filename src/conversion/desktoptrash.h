#pragma once
// Moving a file to the desktop's trash in the freedesktop.org trash
// layout, so that file managers list it and can put it
// back: the home trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) for
// files on the home trash's file system, else the trash at the top of the
// file's own mount ($topdir/.Trash/$uid when the administrator made a sticky
// .Trash there, else $topdir/.Trash-$uid). The file is renamed into the
// trash's files/ folder after its description (info/NAME.trashinfo with the
// original path and the time) is written; it is never copied and never
// deleted: when no trash on its own file system takes it, it stays where it
// is and the reason is returned.
#include <filesystem>
#include <string>

namespace kelvora {

struct TrashResult {
    bool Ok = false;
    std::string Message;              // why not, for the user
    std::filesystem::path Trashed;    // where the file now is
    std::filesystem::path Info;       // its .trashinfo file
};

[[nodiscard]] TrashResult MoveToTrash(const std::filesystem::path& file);

// The home trash folder of this user (it need not exist yet).
std::filesystem::path HomeTrashFolder();

// A path as the Path= line of a .trashinfo file holds it: every byte but
// letters, digits, "-_.~/" escaped as %XX.
std::string TrashInfoPath(const std::string& path);

} // namespace kelvora
