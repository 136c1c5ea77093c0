#include "catalogue/addrefusal.h"

#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"
#include "encoding/uitext.h"

#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

bool TakenFromCommandLine(const std::string& path) {
    std::error_code error;
    return IsSupportedFile(path) || fs::is_directory(path, error);
}

std::string CommandLineRefusal(const std::string& file, AddOutcome outcome) {
    std::error_code error;
    if (outcome == AddOutcome::Missing || !fs::exists(file, error)) return Fill(UiText("Engine", "%1: not found"), {file});
    if (fs::is_regular_file(file, error))
        if (std::string unreadable = UnreadableReason(file); !unreadable.empty()) return unreadable;
    if (!fs::is_regular_file(file, error)) return Fill(UiText("Engine", "%1: not a file"), {file});
    if (!TakenFromCommandLine(file)) {
        const std::string ext = LowerCase(ExtensionOf(file));
        if (IsDroppable(file)) return Fill(UiText("Engine", "%1: %2 files are added with Add or by dropping them on the list"), {file, ext});
        if (ext.empty()) return Fill(UiText("Engine", "%1: not supported (a file without an extension)"), {file});
        return Fill(UiText("Engine", "%1: not supported (%2 is no audio type Kelvora opens)"), {file, ext});
    }
    return Fill(UiText("Engine", "%1: not supported (no decoder reads it: damaged, or not audio of its type)"), {file});
}

std::string CommandLineRefusalMessage(const std::vector<std::string>& refusals) {
    std::string text = refusals.size() == 1 ? UiText("Engine", "This file was not added:") : UiText("Engine", "These files were not added:");
    for (const std::string& line : refusals) text += "\n" + line;
    return text;
}

} // namespace kelvora
