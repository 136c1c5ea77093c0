#include "conversion/outputnaming.h"

#include "conversion/conversionstate.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

std::string TargetExtension(const Settings& s, int targetFormat) {
    const OutputFormat* format = FindOutputFormat(targetFormat);
    const OutputContainer* container = format ? format->ContainerOf(s) : nullptr;
    return container ? container->Extension : "";
}

std::string CueImageNameError(const Settings& settings) {
    const std::string& name = settings.ecuename;
    const std::string shown = ShortenUtf8(name, 60) + (name.size() > 60 ? "..." : "");
    if (name.find_first_of("/", 0) != std::string::npos || name.find('\0') != std::string::npos)
        return Fill(UiText("Engine", "Out name for CUE: \"%1\" is not a file name: it holds a \"/\"."), {shown});
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (stem.find_first_not_of(". \t") == std::string::npos)
        return name.empty() ? UiText("Engine", "Out name for CUE: please enter a name for the joined image.")
                            : Fill(UiText("Engine", "Out name for CUE: \"%1\" is not a file name: please enter a name for "
                                                    "the joined image."),
                                   {shown});
    const size_t bytes = stem.size() + TargetExtension(settings, settings.CueImageTarget()).size();
    if (bytes > kMaxFileNameBytes)
        return Fill(UiText("Engine", "Out name for CUE: \"%1\" is too long: a file name holds %2 bytes, this one %3."),
                    {shown, std::to_string(kMaxFileNameBytes), std::to_string(bytes)});
    return {};
}

std::string IncludeTrailingSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

bool ForceFolders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

std::string SanitizeFileName(std::string text) {
    for (char& c : text) {
        switch (c) {
        case '\0': case '\'': case '\\': case '/': case ':': case '*':
        case '?': case '"': case '<': case '>': case '|': case '.': c = '_'; break;
        default: break;
        }
    }
    return text;
}

std::string EntryNameBase(const TAudioItem& entry, const std::string& caption, const Settings& settings) {
    if (entry.EntryKind != EntryCueTrack) return entry.FileName;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", std::max(0, entry.TrackNumber));
    const bool untitled = caption.find_first_not_of(" \t") == std::string::npos;
    const std::string title = untitled ? "Track " + std::string(number) : SanitizeFileName(caption);
    if (!settings.NamesByCueNumberAndTitle()) return title;
    return std::string(number) + " - " + title;
}

namespace {

// The source is never its own output: the same path, or the same file
// reached through another path (a link, "..", a relative form).
bool IsSameFile(const std::string& candidate, const std::string& nameBase) {
    if (candidate == nameBase) return true;
    std::error_code ec;
    return fs::exists(candidate, ec) && fs::equivalent(candidate, nameBase, ec);
}

} // namespace

std::string ShortenUtf8(std::string text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t cut = bytes;
    // Back to the first byte of a character (continuation bytes are 10xxxxxx).
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

OutputPathResult OutputPathFor(const std::string& nameBase, int targetFormat, Settings& settings, int doneCount,
                               const std::string& sourceFile,
                               const std::function<bool(const std::string& path)>& taken,
                               const OutputPlace& place) {
    OutputPathResult result;
    // Written only when it changes: workers of a batch read the settings
    // while the next names are made.
    if (settings.efolder.empty() || settings.efolder.back() != '/') settings.efolder = IncludeTrailingSlash(settings.efolder);
    const std::string folder = place.Subfolder.empty() ? settings.efolder : settings.efolder + place.Subfolder + "/";
    const std::string ext = TargetExtension(settings, targetFormat);
    if (ext.empty()) return result;

    const auto slash = nameBase.find_last_of('/');
    const std::string name = slash == std::string::npos ? nameBase : nameBase.substr(slash + 1);
    const auto dot = place.BareName ? std::string::npos : name.rfind('.');
    // The stem drops the name's own extension; a name without one keeps it
    // whole, and a name that is nothing but one (".wav") loses only its dot:
    // the output is not a hidden file.
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    if (stem.empty()) stem = name.size() > 1 ? name.substr(1) : "audio";
    int n = 0;
    int k = doneCount;
    std::string path;
    for (;;) {
        if (settings.NamesByTrackNumber()) {
            if (n > 0) ++k;
            path = folder + "Track" + std::to_string(k + 1) + ext;
        } else {
            // A long title loses its end, never its number or extension.
            const std::string suffix = (n > 0 ? "_" + std::to_string(n) : "") + ext;
            path = folder + ShortenUtf8(stem, kMaxFileNameBytes - std::min(suffix.size(), kMaxFileNameBytes)) + suffix;
        }
        std::error_code ec;
        if (!settings.coverwrite && fs::exists(path, ec)) {
            ++n;
            continue;
        }
        if ((!place.BareName && IsSameFile(path, nameBase)) || (!sourceFile.empty() && IsSameFile(path, sourceFile)) ||
            (taken && taken(path))) {
            ++n;
            continue;
        }
        break;
    }
    if (!fs::is_directory(folder) && !ForceFolders(folder)) {
        result.error = Fill(UiText("Engine", "Cannot create %1"), {folder});
        return result;
    }
    result.path = path;
    return result;
}

} // namespace kelvora
