#pragma once
// The MIDI sound font in use: taken from the default configuration at start,
// replaced when the user picks another font file.
#include "audio_backend/soundfonts.h"

#include <filesystem>

namespace kelvora {

class SoundFontChoice {
public:
    // CurrentSoundFont := the default font of new MIDI streams, if any.
    void InitFromDefault();
    // The same, with the font at `path` preferred, loaded when the first
    // MIDI stream needs it (CurrentSoundFont stays 0 until then).
    void InitLater(const std::filesystem::path& path);
    // Loads the font and makes it the default of new MIDI streams and the
    // font of the playing channel (when given). A font that cannot be loaded
    // leaves the current one in use; false then.
    bool SetSoundFont(const std::filesystem::path& path, Channel* playChannel = nullptr);

    FontHandle CurrentSoundFont = 0;
};

} // namespace kelvora
