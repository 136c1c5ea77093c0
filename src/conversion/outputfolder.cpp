#include "conversion/outputfolder.h"

#include "encoding/uitext.h"

namespace kelvora {

std::string OutputFolderText(const std::string& folder) { return UiText("Engine", "Output Folder:") + folder; }

bool SetOutPutFolder(Settings& settings, const FolderPicker& pick,
                     const std::function<void(const std::string& panelText)>& showPanel) {
    if (!pick) return false;
    const std::optional<std::string> chosen = pick(UiText("Engine", OutputFolderCaption));
    if (!chosen || chosen->empty()) return false;
    settings.efolder = *chosen;
    if (showPanel) showPanel(OutputFolderText(settings.efolder));
    return true;
}

void GotoOutPutFolder(const Settings& settings, const FolderOpener& open) {
    if (open) open(settings.efolder);
}

} // namespace kelvora
