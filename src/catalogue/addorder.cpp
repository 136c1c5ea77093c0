#include "catalogue/addorder.h"

#include "catalogue/decoderkind.h"

#include <algorithm>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

std::vector<AddSource> SourcesOf(AddSource::Kind kind, const std::vector<std::string>& paths) {
    std::vector<AddSource> out;
    out.reserve(paths.size());
    for (const std::string& path : paths) out.push_back({kind, path});
    return out;
}

bool Walk(const fs::path& folder, bool recursive, std::vector<fs::path>& visited, const AddVisitor& visit) {
    std::error_code ec;
    // A link back to a folder being walked would otherwise recurse forever.
    const fs::path identity = fs::canonical(folder, ec);
    if (ec) return true;
    if (std::find(visited.begin(), visited.end(), identity) != visited.end()) return true;
    visited.push_back(identity);

    std::string prefix = folder.string();
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    // Each pass lists the folder afresh, as two separate listings would.
    auto each = [&](auto&& step) {
        std::error_code iterError;
        fs::directory_iterator it(folder, iterError), end;
        for (; !iterError && it != end; it.increment(iterError))
            if (!step(*it)) return false;
        return true;
    };
    const bool files = each([&](const fs::directory_entry& entry) {
        std::error_code e;
        const std::string name = entry.path().filename().string();
        return !(entry.is_regular_file(e) && IsSupportedFile(name)) || visit(prefix + name);
    });
    if (!files) return false;
    if (!recursive) return true;
    return each([&](const fs::directory_entry& entry) {
        std::error_code e;
        return !entry.is_directory(e) ||
               Walk(fs::path(prefix + entry.path().filename().string()), true, visited, visit);
    });
}

} // namespace

std::vector<AddSource> FileSources(const std::vector<std::string>& paths) { return SourcesOf(AddSource::File, paths); }

std::vector<AddSource> FolderSources(const std::string& folder) { return {{AddSource::Folder, folder}}; }

std::vector<AddSource> DropSources(const std::vector<std::string>& names) {
    return SourcesOf(AddSource::DropName, names);
}

bool WalkFolder(const std::string& folder, bool recursive, const AddVisitor& visit) {
    std::vector<fs::path> visited;
    return Walk(fs::path(folder), recursive, visited, visit);
}

bool WalkSources(const std::vector<AddSource>& sources, const AddVisitor& visit) {
    for (const AddSource& source : sources) {
        bool go = true;
        switch (source.What) {
        case AddSource::File: go = visit(source.Path); break;
        case AddSource::Folder: go = WalkFolder(source.Path, true, visit); break;
        case AddSource::DropName: {
            std::error_code ec;
            // A folder is only recognised by having no extension: "Live.2020"
            // counts as a file name and is ignored.
            if (ExtensionOf(source.Path).empty() && fs::is_directory(source.Path, ec))
                go = WalkFolder(source.Path, true, visit);
            else if (IsDroppable(source.Path))
                go = visit(source.Path);
            break;
        }
        }
        if (!go) return false;
    }
    return true;
}

} // namespace kelvora
