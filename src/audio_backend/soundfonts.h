#pragma once
// MIDI sound fonts. Handles are > 0; 0 means failure.
#include "audio_backend/channel.h"

#include <cstdint>
#include <filesystem>

namespace kelvora {

using FontHandle = uint32_t;

struct MidiFont {
    FontHandle font = 0;
    int preset = -1; // -1: all presets
    int bank = 0;
};

FontHandle MidiFontInit(const std::filesystem::path& path, uint32_t flags = 0);
bool MidiFontFree(FontHandle font);
// The system's General MIDI font (/usr/share/sounds/sf2/default-GM.sf2, else
// the first .sf2 there), loaded on first use: the default of new streams
// until MidiStreamSetFonts(nullptr, ...) replaces it. Returns the number of
// fonts written (0 or 1).
int MidiStreamGetFonts(Channel* channel, MidiFont* fonts, int count);
// The font that the system font's first use tries before it: loading a
// font takes a while and every core, so a run that meets no MIDI file never
// pays for it.
void MidiDefaultFontLater(const std::filesystem::path& path);
// channel null: the default for new MIDI streams; else the font of that MIDI
// channel (false when it is not a MIDI stream).
bool MidiStreamSetFonts(Channel* channel, const MidiFont* fonts, int count);

} // namespace kelvora
