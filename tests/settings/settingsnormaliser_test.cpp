// The rules between keys, applied as settings are read: what the options
// dialog would not allow never reaches a conversion.
#include "settings/inifile.h"
#include "settings/settingsnormaliser.h"
#include "settings/settingsstore.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelvora;

TEST(SettingsNormaliser, SheetInsideTheImageOnlyWhereItsFormatCarriesAnApeTag) {
    struct Case {
        int cueFormat; // [cue] format: index of "WAVE", "MP3", ... "AAC/MP4"
        int aacFormat; // [aac] format: "AAC", "MP4", "M4A", "M4b"
        bool inside;
    } cases[] = {
        {0, 0, false}, {1, 0, true},  {2, 0, false}, {3, 0, false}, {4, 0, true},  {5, 0, true},
        {6, 0, true},  {7, 0, true},  {8, 0, true},  {8, 1, false}, {8, 2, false}, {8, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cue format " << c.cueFormat << ", aac format " << c.aacFormat);
        const std::string text = "[cue]\nformat=" + std::to_string(c.cueFormat) + "\ninsidecuesheet=1\n[aac]\nformat=" +
                                 std::to_string(c.aacFormat) + "\n";
        const Settings loaded = LoadSettings(IniFile::Parse(text), DefaultSettings("/tmp/"));
        EXPECT_EQ(loaded.ccueape2, c.inside);
        EXPECT_EQ(loaded.CueSheetInsideImage(), c.inside);

        // The same rule after a change in memory.
        Settings changed = DefaultSettings("/tmp/");
        changed.ccueape2 = true;
        changed.cueformatcom = c.cueFormat;
        changed.aacformatcom = c.aacFormat;
        EXPECT_EQ(NormaliseSettings(changed), !c.inside);
        EXPECT_EQ(changed.ccueape2, c.inside);
        EXPECT_FALSE(NormaliseSettings(changed)) << "a second pass finds nothing to change";
    }
    // Off stays off everywhere.
    Settings off = DefaultSettings("/tmp/");
    EXPECT_FALSE(NormaliseSettings(off));
    EXPECT_FALSE(off.ccueape2);
}

TEST(SettingsNormaliser, AbrOnlyInsideVbr) {
    Settings s = DefaultSettings("/tmp/");
    s.cmp3abr = true;
    s.cmp3vbr = false;
    EXPECT_TRUE(NormaliseSettings(s));
    EXPECT_FALSE(s.cmp3abr);
    s.cmp3abr = s.cmp3vbr = true;
    s.cmp3preset = false;
    EXPECT_FALSE(NormaliseSettings(s));
    EXPECT_TRUE(s.cmp3abr);
}
