#include "conversion/outputpattern.h"

#include "conversion/outputnaming.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

namespace kelvora {

namespace {

// The text of a field by its name; false when there is no such field.
bool FieldText(std::string_view name, const PatternFields& f, std::string& text) {
    auto twoDigits = [](int n) {
        if (n <= 0) return std::string();
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%02d", n);
        return std::string(buffer);
    };
    auto number = [](int n) { return n > 0 ? std::to_string(n) : std::string(); };
    if (name == "artist") text = f.Artist;
    else if (name == "albumartist") text = f.AlbumArtist.empty() ? f.Artist : f.AlbumArtist;
    else if (name == "album") text = f.Album;
    else if (name == "title") text = f.Title;
    else if (name == "track") text = twoDigits(f.Track);
    else if (name == "totaltracks") text = number(f.TrackTotal);
    else if (name == "disc") text = twoDigits(f.Disc);
    else if (name == "totaldiscs") text = number(f.DiscTotal);
    else if (name == "year") text = f.Year;
    else if (name == "genre") text = f.Genre;
    else if (name == "composer") text = f.Composer;
    else if (name == "filename") text = f.FileName;
    else if (name == "ext") text = f.Ext;
    else if (name == "folder") text = f.Folder;
    else return false;
    return true;
}

// A character no name may hold on the file systems and players outputs go
// to (a FAT memory card, a car stereo): the path separators, the reserved
// punctuation and control characters.
bool Refused(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|';
}

// Text that goes into a name as it is: each refused character becomes "_".
// The pattern's own "/" is kept apart by the caller.
std::string Clean(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (Refused(c)) c = '_';
    return out;
}

// The pattern from `at` up to a "]" of this level (or its end): the text,
// and whether a field in it was empty. Folder breaks are kept as '\0'
// (never in a cleaned text).
struct Piece {
    std::string text;
    bool emptyField = false;
};

Piece Expand(std::string_view pattern, size_t& at, const PatternFields& fields, bool inGroup) {
    Piece piece;
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (c == ']' && inGroup) {
            ++at;
            return piece;
        }
        if (c == '[') {
            ++at;
            const Piece group = Expand(pattern, at, fields, true);
            if (!group.emptyField) piece.text += group.text;
            continue;
        }
        if (c == '/') {
            piece.text += '\0';
            ++at;
            continue;
        }
        if (c == '%') {
            const size_t end = pattern.find('%', at + 1);
            std::string value;
            if (end != std::string_view::npos && FieldText(pattern.substr(at + 1, end - at - 1), fields, value)) {
                if (value.empty()) piece.emptyField = true;
                piece.text += Clean(value);
                at = end + 1;
                continue;
            }
        }
        piece.text += Refused(c) ? '_' : c;
        ++at;
    }
    return piece;
}

// One folder or file name: no spaces or dots at its ends ("." and ".."
// would be the folder itself or its parent; a leading dot hides a file;
// Windows drops trailing ones), cut to `bytes`.
std::string NamePart(std::string part, size_t bytes) {
    auto trim = [](std::string& s) {
        const size_t first = s.find_first_not_of(' ');
        if (first == std::string::npos) return s.clear();
        s.erase(0, first);
        while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
    };
    trim(part);
    for (size_t i = 0; i < part.size() && part[i] == '.'; ++i) part[i] = '_';
    part = ShortenUtf8(std::move(part), bytes);
    trim(part);
    return part;
}

} // namespace

std::string ExpandOutputPattern(const std::string& pattern, const PatternFields& fields, size_t reserve) {
    size_t at = 0;
    const std::string text = Expand(pattern, at, fields, false).text;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\0', start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<std::string> names;
    for (std::string& part : parts)
        if (std::string name = NamePart(std::move(part), kMaxFileNameBytes); !name.empty()) names.push_back(std::move(name));
    // The last name left is the file's (a pattern that ends in "/" names
    // its file by its last folder); it leaves room for what follows it.
    if (!names.empty()) names.back() = NamePart(names.back(), kMaxFileNameBytes - std::min(reserve, kMaxFileNameBytes - 1));
    std::string path;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        if (!path.empty()) path += '/';
        path += name;
    }
    return path;
}

PatternFields EntryPatternFields(const TAudioItem& entry) {
    namespace fs = std::filesystem;
    const fs::path file(entry.FileName);
    PatternFields fields;
    fields.FileName = file.stem().string();
    const std::string ext = file.extension().string();
    fields.Ext = ext.empty() ? ext : ext.substr(1);
    fields.Folder = file.parent_path().filename().string();
    if (entry.EntryKind == EntryCueTrack) fields.Track = entry.TrackNumber;
    return fields;
}

std::string MirroredFolder(const TAudioItem& entry) {
    namespace fs = std::filesystem;
    if (entry.BaseFolder.empty()) return {};
    const fs::path base = fs::path(entry.BaseFolder).lexically_normal();
    const fs::path relative = fs::path(entry.FileName).parent_path().lexically_normal().lexically_relative(base);
    std::string folder;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        // Outside the folder it was added through (or the folder itself).
        if (name == ".." ) return {};
        if (name.empty() || name == ".") continue;
        if (!folder.empty()) folder += '/';
        folder += name;
    }
    return folder;
}

EntryOutputName EntryOutput(const TAudioItem& entry, const std::string& caption, const Settings& settings,
                            const std::function<void(PatternFields& fields)>& readTags) {
    EntryOutputName out;
    out.NameBase = EntryNameBase(entry, caption, settings);
    if (settings.ckeepfolders) out.Place.Subfolder = MirroredFolder(entry);
    if (!settings.NamesByPattern()) return out;
    PatternFields fields = EntryPatternFields(entry);
    if (readTags) readTags(fields);
    const std::string named = ExpandOutputPattern(settings.enamepattern, fields, 0);
    // A pattern whose fields all came out empty names the output as the
    // original name does.
    if (named.empty()) return out;
    const auto slash = named.rfind('/');
    if (slash != std::string::npos) {
        if (!out.Place.Subfolder.empty()) out.Place.Subfolder += '/';
        out.Place.Subfolder += named.substr(0, slash);
    }
    out.NameBase = slash == std::string::npos ? named : named.substr(slash + 1);
    out.Place.BareName = true;
    return out;
}

std::string OutputPatternError(const std::string& pattern) {
    int depth = 0;
    bool named = false;
    for (size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        if (c == '[') ++depth;
        if (c == ']' && --depth < 0) return UiText("Engine", "The pattern has a \"]\" without its \"[\".");
        if (c == '%') {
            const size_t end = pattern.find('%', at + 1);
            if (end == std::string::npos) return UiText("Engine", "The pattern has a \"%\" without its closing \"%\".");
            std::string ignored;
            const std::string name = pattern.substr(at + 1, end - at - 1);
            if (!FieldText(name, PatternFields{}, ignored)) return Fill(UiText("Engine", "The pattern has no field %%1%."), {name});
            named = true;
            at = end;
        }
    }
    if (depth > 0) return UiText("Engine", "The pattern has a \"[\" without its \"]\".");
    if (!named && pattern.find_first_not_of(" /[]") == std::string::npos) return UiText("Engine", "The pattern is empty.");
    return {};
}

} // namespace kelvora
