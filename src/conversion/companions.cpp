#include "conversion/companions.h"

#include "catalogue/decoderkind.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// Copied under a temporary name and linked into place: the folder never
// shows half a file, and a file that appeared meanwhile is not replaced.
std::string CopyBeside(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return {};
    const fs::path part = to.string() + ".part~";
    if (fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec)) {
        int placed = ::link(part.c_str(), to.c_str());
        // File systems without hard links (a player's FAT card) take a rename.
        if (placed != 0 && errno != EEXIST && !fs::exists(fs::symlink_status(to, ec)))
            placed = ::rename(part.c_str(), to.c_str());
        const int error = errno;
        std::error_code ignored;
        fs::remove(part, ignored);
        if (placed == 0 || error == EEXIST) return {};
        ec = std::error_code(error, std::generic_category());
    }
    std::error_code ignored;
    fs::remove(part, ignored);
    return Fill(UiText("Engine", "Cannot copy \"%1\" to \"%2\": %3"), {from.string(), to.string(), ec.message()});
}

} // namespace

bool IsCoverCompanion(const fs::path& file) {
    const std::string name = Lower(file.filename().string());
    const std::string stem = Lower(file.stem().string());
    if (name == "folder.jpg" || name == "folder.jpeg" || name == "folder.png") return true;
    // cover.* and front.*, but not an audio file that happens to be called so.
    return (stem == "cover" || stem == "front") && !file.extension().empty() && !IsDroppable(file);
}

bool IsSheetCompanion(const fs::path& file) {
    const std::string ext = Lower(file.extension().string());
    return ext == ".cue" || ext == ".log";
}

std::vector<fs::path> CompanionFiles(const fs::path& folder, bool withSheets) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code se;
        if (!it->is_regular_file(se)) continue;
        const fs::path& path = it->path();
        if (IsCoverCompanion(path) || (withSheets && IsSheetCompanion(path))) files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> CompanionCopier::OutputPlaced(const fs::path& source, const fs::path& output) {
    std::vector<std::string> failures;
    const fs::path into = output.parent_path();
    if (!served_.insert(into.lexically_normal()).second) return failures;
    const fs::path from = source.parent_path();
    std::error_code ec;
    if (fs::equivalent(from, into, ec)) return failures;
    const bool sameName = output.stem() == source.stem();
    for (const fs::path& file : CompanionFiles(from, sameName))
        if (std::string failure = CopyBeside(file, into / file.filename()); !failure.empty())
            failures.push_back(std::move(failure));
    return failures;
}

} // namespace kelvora
