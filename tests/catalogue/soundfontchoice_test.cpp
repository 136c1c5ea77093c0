#include "catalogue/soundfontchoice.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace kelvora;

TEST(SoundFontChoice, ANewFontBecomesTheDefaultAndABadOneChangesNothing) {
    const std::filesystem::path font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    ASSERT_TRUE(std::filesystem::exists(font));
    SoundFontChoice choice;
    choice.InitFromDefault();
    const FontHandle initial = choice.CurrentSoundFont;
    EXPECT_NE(initial, 0u); // the system's General MIDI font

    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "broken.sf2", std::string(2048, 'x'));
    EXPECT_FALSE(choice.SetSoundFont(dir / "broken.sf2"));
    EXPECT_FALSE(choice.SetSoundFont(dir / "missing.sf2"));
    EXPECT_EQ(choice.CurrentSoundFont, initial);

    ASSERT_TRUE(choice.SetSoundFont(font));
    const FontHandle chosen = choice.CurrentSoundFont;
    EXPECT_NE(chosen, initial);
    MidiFont current;
    ASSERT_EQ(MidiStreamGetFonts(nullptr, &current, 1), 1);
    EXPECT_EQ(current.font, chosen);
    EXPECT_EQ(current.preset, -1);
    EXPECT_FALSE(MidiFontFree(initial)); // the replaced font was freed

    ASSERT_TRUE(choice.SetSoundFont(font)); // a fresh load of the same file replaces it again
    EXPECT_FALSE(MidiFontFree(chosen));
}
