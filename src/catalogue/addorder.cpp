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

// One code point of UTF-8; a byte that starts none stands for itself.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    const int more = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead < 0x80 || more == 0 || i + static_cast<size_t>(more) > s.size()) return lead;
    char32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        const auto next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((next & 0xC0) != 0x80) return lead;
        c = (c << 6) | (next & 0x3F);
    }
    i += static_cast<size_t>(more);
    return c;
}

// Lower case for the scripts of most file names: Latin, Latin-1, Greek, Cyrillic.
char32_t Folded(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int CompareNames(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && IsDigit(a[ie])) ++ie;
            while (je < b.size() && IsDigit(b[je])) ++je;
            size_t i0 = i, j0 = j;
            while (i0 < ie && a[i0] == '0') ++i0;
            while (j0 < je && b[j0] == '0') ++j0;
            if (ie - i0 != je - j0) return ie - i0 < je - j0 ? -1 : 1;
            if (const int c = a.substr(i0, ie - i0).compare(b.substr(j0, je - j0)); c != 0) return c;
            i = ie;
            j = je;
            continue;
        }
        const char32_t ca = Folded(NextCodePoint(a, i)), cb = Folded(NextCodePoint(b, j));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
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
    std::vector<std::string> files, folders;
    std::error_code iterError;
    for (fs::directory_iterator it(folder, iterError), end; !iterError && it != end; it.increment(iterError)) {
        std::error_code e;
        std::string name = it->path().filename().string();
        if (it->is_regular_file(e) && IsSupportedFile(name))
            files.push_back(std::move(name));
        else if (recursive && it->is_directory(e))
            folders.push_back(std::move(name));
    }
    std::sort(files.begin(), files.end(), NameOrderLess);
    std::sort(folders.begin(), folders.end(), NameOrderLess);
    for (const std::string& name : files)
        if (!visit(prefix + name)) return false;
    for (const std::string& name : folders)
        if (!Walk(fs::path(prefix + name), true, visited, visit)) return false;
    return true;
}

} // namespace

bool NameOrderLess(std::string_view a, std::string_view b) {
    const int c = CompareNames(a, b);
    return c != 0 ? c < 0 : a < b;
}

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
    return WalkSources(sources, [&visit](const std::string& path, const std::string&) { return visit(path); });
}

bool WalkSources(const std::vector<AddSource>& sources, const AddVisitorFrom& visitFrom) {
    for (const AddSource& source : sources) {
        bool go = true;
        const AddVisitor inFolder = [&](const std::string& path) { return visitFrom(path, source.Path); };
        const AddVisitor visit = [&](const std::string& path) { return visitFrom(path, {}); };
        switch (source.What) {
        case AddSource::File: go = visit(source.Path); break;
        case AddSource::Folder: go = WalkFolder(source.Path, true, inFolder); break;
        case AddSource::DropName: {
            std::error_code ec;
            // A folder is only recognised by having no extension: "Live.2020"
            // counts as a file name and is ignored.
            if (ExtensionOf(source.Path).empty() && fs::is_directory(source.Path, ec))
                go = WalkFolder(source.Path, true, inFolder);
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
