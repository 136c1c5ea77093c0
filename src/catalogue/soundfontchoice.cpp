#include "catalogue/soundfontchoice.h"

namespace kelvora {

void SoundFontChoice::InitFromDefault() {
    MidiFont font;
    if (MidiStreamGetFonts(nullptr, &font, 1) >= 1) CurrentSoundFont = font.font;
}

void SoundFontChoice::InitLater(const std::filesystem::path& path) { MidiDefaultFontLater(path); }

bool SoundFontChoice::SetSoundFont(const std::filesystem::path& path, Channel* playChannel) {
    const FontHandle font = MidiFontInit(path, 0);
    if (font == 0 || font == CurrentSoundFont) return false;
    if (CurrentSoundFont != 0) MidiFontFree(CurrentSoundFont);
    const MidiFont record{font, -1, 0};
    MidiStreamSetFonts(nullptr, &record, 1);
    if (playChannel) MidiStreamSetFonts(playChannel, &record, 1);
    CurrentSoundFont = font;
    return true;
}

} // namespace kelvora
