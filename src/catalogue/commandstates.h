#pragma once
// The main window's commands whose enabled state follows the file list, and
// the table of states the list computes for the window to apply.
#include <vector>

namespace kelvora {

enum class Command {
    // Enabled while at least one row is checked.
    ToolbarConvert,
    ConvertToWave,
    ConvertToMp3,
    ConvertToOgg,
    ConvertToWma,
    ConvertToApe,
    ConvertToFlac,
    ConvertToWavPack,
    ConvertToMpc,
    ConvertToAac,
    ConvertToOpus,
    ConvertToAlac,
    ConvertToCue,
    // Enabled while the list has a selected row.
    ToolbarDelete,
    ToolbarPlay,
    ToolbarProperty,
    ItemUp,
    ItemDown,
    EditProperty,
    DeleteFile,
    CutAudio,
    SplitAudio,
    // Enabled while the player has a channel.
    ToolbarPause,
    ToolbarStop,
    // The list's context menu, set when it opens.
    MenuCutAudio,
    MenuSplitAudio,
    MenuPlayAudioFile,
    MenuProperty,
    MenuDeleteFile,
    MenuConvert,
};

struct CommandState {
    Command command;
    bool enabled;
};

using CommandStates = std::vector<CommandState>;

// The state a table gives a command; false when the table does not name it.
inline bool IsEnabled(const CommandStates& states, Command command) {
    for (const CommandState& s : states)
        if (s.command == command) return s.enabled;
    return false;
}

} // namespace kelvora
