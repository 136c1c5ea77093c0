#include "catalogue/addrefusal.h"

#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"

#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

bool TakenFromCommandLine(const std::string& path) {
    std::error_code error;
    return IsSupportedFile(path) || fs::is_directory(path, error);
}

std::string CommandLineRefusal(const std::string& file, AddOutcome outcome) {
    std::error_code error;
    if (outcome == AddOutcome::Missing || !fs::exists(file, error)) return file + ": not found";
    if (fs::is_regular_file(file, error))
        if (std::string unreadable = UnreadableReason(file); !unreadable.empty()) return unreadable;
    if (!fs::is_regular_file(file, error)) return file + ": not a file";
    if (!TakenFromCommandLine(file)) {
        const std::string ext = LowerCase(ExtensionOf(file));
        if (IsDroppable(file)) return file + ": " + ext + " files are added with Add or by dropping them on the list";
        return file + ": not supported (" + (ext.empty() ? std::string("a file without an extension") : ext + " is no audio type Kelvora opens") + ")";
    }
    return file + ": not supported (no decoder reads it: damaged, or not audio of its type)";
}

std::string CommandLineRefusalMessage(const std::vector<std::string>& refusals) {
    std::string text = refusals.size() == 1 ? "This file was not added:" : "These files were not added:";
    for (const std::string& line : refusals) text += "\n" + line;
    return text;
}

} // namespace kelvora
