#pragma once
// The order in which the list's add commands reach their files: the Add
// dialog's files as chosen, a folder's own supported files in name order
// before those of its subfolders (each in name order too), a drop's names
// one after another. The synchronous
// commands and the background scan walk the same sources with the same
// code, so both add the same files in the same order.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

struct AddSource {
    enum Kind {
        File,     // one file, added as named (the Add dialog, the command line)
        Folder,   // a folder and its subfolders (Add Folder)
        DropName, // a name dropped from the file manager: a folder or a file by its extension
    };
    Kind What = File;
    std::string Path;
};

std::vector<AddSource> FileSources(const std::vector<std::string>& paths);
std::vector<AddSource> FolderSources(const std::string& folder);
std::vector<AddSource> DropSources(const std::vector<std::string>& names);

// Called with each path to add, in order; false stops the walk.
using AddVisitor = std::function<bool(const std::string& path)>;

// The same with the folder each path was found in as the command named it
// (a Folder source, a dropped folder), empty for a file named by itself.
using AddVisitorFrom = std::function<bool(const std::string& path, const std::string& baseFolder)>;

// Walks the sources in order. False when the visitor stopped it.
bool WalkSources(const std::vector<AddSource>& sources, const AddVisitor& visit);
bool WalkSources(const std::vector<AddSource>& sources, const AddVisitorFrom& visit);

// Every supported file of a folder: the folder's own files in name order,
// then (recursive) those of each subfolder, the subfolders in name order.
// A folder reached again through a link is not walked twice. False when
// stopped.
// Name order as a file manager shows it: letters compared without regard
// to case, a run of digits as the number it writes ("Track 2" before
// "Track 10"), names that compare equal so by their bytes.
bool NameOrderLess(std::string_view a, std::string_view b);

bool WalkFolder(const std::string& folder, bool recursive, const AddVisitor& visit);

} // namespace kelvora
