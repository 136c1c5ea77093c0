#include "conversion/targetprofile.h"

#include <gtest/gtest.h>

using namespace kelvora;

TEST(TargetProfile, OutputFormatFollowsEachTargetsChoices) {
    struct Case {
        int target;
        void (*set)(Settings&);
        int rate, bits, chans;
    };
    const Case cases[] = {
        {TargetWav, [](Settings& s) { s.wavsamplecom = 8, s.wavbitcom = 3, s.wavchannelcom = 0; }, 192000, 32, 1},
        {TargetMp3, [](Settings& s) { s.mp3samplecom = 0, s.mp3bitcom = 0, s.mp3channelcom = 4; }, 8000, 8, 1},
        {TargetMp3, [](Settings& s) { s.mp3channelcom = 0; }, 44100, 16, 2},
        {TargetWma, [](Settings& s) { s.wmasamplecom = 7, s.wmabitcom = 2; }, 88200, 24, 2},
        {TargetApe, [](Settings& s) { s.apesamplecom = 8, s.apebitcom = 1; }, 192000, 24, 2},
        {TargetFlac, [](Settings& s) { s.flacsamplecom = 7, s.flacchannelcom = 0; }, 96000, 16, 1},
        {TargetWavPack, [](Settings& s) { s.wpchannelcom = 0; }, 44100, 16, 1},
        {TargetWavPack, [](Settings& s) { s.wpchannelcom = 2; }, 44100, 16, 2},
        {TargetMpc, [](Settings& s) { s.mpcsamplecom = 2, s.mpcbitcom = 3; }, 48000, 32, 2},
        {TargetAac, [](Settings& s) { s.aacsamplecom = 7, s.aacbitcom = 0; }, 96000, 8, 2},
        // A choice outside its list leaves the previous value.
        {TargetOgg, [](Settings& s) { s.oggsamplecom = 7, s.oggbitcom = -1, s.oggchannelcom = 5; }, 11025, 24, 1},
    };
    for (const auto& c : cases) {
        Settings s = DefaultSettings("/tmp/");
        c.set(s);
        TargetProfile p;
        p.OutRate = 11025; // the previous values, kept where a choice is outside its list
        p.OutBits = 24;
        p.OutChans = 1;
        ASSERT_TRUE(ResolveOutputFormat(s, c.target, p)) << c.target;
        EXPECT_EQ(p.OutRate, c.rate) << c.target;
        EXPECT_EQ(p.OutBits, c.bits) << c.target;
        EXPECT_EQ(p.OutChans, c.chans) << c.target;
    }
    TargetProfile p;
    EXPECT_FALSE(ResolveOutputFormat(DefaultSettings("/tmp/"), 10, p));
}
