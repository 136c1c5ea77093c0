#include "settings/settingslists.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace kelvora;

TEST(SettingsLists, Mp3BitrateListsFollowTheSampleRate) {
    struct Case {
        int sample;
        size_t items;
        int last, cbr, min, max; // kbit/s
    } cases[] = {
        {0, 8, 64, 40, 32, 48},     {1, 8, 64, 40, 32, 48},     {2, 14, 160, 128, 112, 144},
        {3, 14, 160, 128, 112, 144}, {4, 18, 320, 128, 112, 144}, {6, 18, 320, 128, 112, 144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(items::mp3sample[c.sample]);
        Settings s = DefaultSettings("/m/");
        s.mp3samplecom = c.sample;
        FillMp3BitrateLists(s);
        ASSERT_EQ(s.mp3bitrateitems.size(), c.items);
        EXPECT_EQ(s.mp3bitrateitems.front(), 8);
        EXPECT_EQ(s.mp3bitrateitems.back(), c.last);
        EXPECT_EQ(s.mp3bitrateitems.at(s.mp3cbrbitratecom), c.cbr);
        EXPECT_EQ(s.mp3bitrateitems.at(s.mp3minbitratecom), c.min);
        EXPECT_EQ(s.mp3bitrateitems.at(s.mp3maxbitratecom), c.max);
    }
}

TEST(SettingsLists, WmaListsComeFromTheEncoder) {
    Settings s = DefaultSettings("/m/");
    ASSERT_TRUE(FillWmaRateLists(s));
    ASSERT_FALSE(s.wmacbrbitrateitems.empty());
    // Highest first, so that the default choice is the best rate, not 32 kbit/s.
    EXPECT_TRUE(std::is_sorted(s.wmacbrbitrateitems.rbegin(), s.wmacbrbitrateitems.rend()));
    EXPECT_GE(s.wmacbrbitrateitems.back(), 1); // kbit/s, not bit/s
    EXPECT_LE(s.wmacbrbitrateitems.front(), 1000);
    EXPECT_GE(s.wmacbrbitrateitems.front(), 128);
    EXPECT_EQ(s.wmacbrbitratecom, 0);

    // The Pro codecs and VBR offer nothing: both lists empty, nothing chosen.
    for (auto change : {+[](Settings& t) { t.wmacodeccom = 2; }, +[](Settings& t) {
             t.cwmacbr = false;
             t.cwmavbr = true;
         }}) {
        Settings t = s;
        change(t);
        EXPECT_FALSE(FillWmaRateLists(t));
        EXPECT_TRUE(t.wmacbrbitrateitems.empty() && t.wmaqualityitems.empty());
        EXPECT_EQ(t.wmacbrbitratecom, -1);
        EXPECT_EQ(t.wmaqualitycom, -1);
    }
}
