#pragma once
// The two commands on the output folder. The folder picker and the file
// manager that opens a folder are the window's; they come in as functions.
#include "encoding/uitext.h"
#include "settings/settings.h"

#include <functional>
#include <optional>
#include <string>

namespace kelvora {

// Shows a folder picker with a caption; the chosen folder, or none on Cancel.
using FolderPicker = std::function<std::optional<std::string>(const std::string& caption)>;
// Opens a folder in the desktop's file manager.
using FolderOpener = std::function<void(const std::string& folder)>;

constexpr const char* OutputFolderCaption = KV_TRANSLATE_NOOP("Engine", "Select output folder");

// Status-bar panel 2.
std::string OutputFolderText(const std::string& folder);

// "Set Output Folder": on a confirmed choice the output folder becomes the
// chosen one and panel 2 shows it. False when the picker was cancelled.
bool SetOutPutFolder(Settings& settings, const FolderPicker& pick,
                     const std::function<void(const std::string& panelText)>& showPanel);

// "Go to Output Folder", and the progress dialog's OK with copen set.
void GotoOutPutFolder(const Settings& settings, const FolderOpener& open);

} // namespace kelvora
