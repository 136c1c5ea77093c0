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
        {TargetApe, [](Settings& s) { s.apesamplecom = 8, s.apebitcom = 1, s.apechannelcom = 1; }, 192000, 24, 2},
        {TargetFlac, [](Settings& s) { s.flacsamplecom = 7, s.flacbitcom = 1, s.flacchannelcom = 0; }, 96000, 16, 1},
        {TargetWavPack, [](Settings& s) { s.wpsamplecom = 5, s.wpbitcom = 2, s.wpchannelcom = 0; }, 44100, 24, 1},
        {TargetWavPack, [](Settings& s) { s.wpsamplecom = 5, s.wpbitcom = 1, s.wpchannelcom = 2; }, 44100, 16, 2},
        // The lossless targets keep the source's format by default: 0 until
        // the source is known.
        {TargetWav, [](Settings&) {}, 0, 0, 0},
        {TargetApe, [](Settings&) {}, 0, 0, 0},
        {TargetFlac, [](Settings&) {}, 0, 0, 0},
        {TargetWavPack, [](Settings&) {}, 0, 0, 0},
        {TargetMpc, [](Settings& s) { s.mpcsamplecom = 2, s.mpcbitcom = 3; }, 48000, 32, 2},
        {TargetAac, [](Settings& s) { s.aacsamplecom = 7, s.aacbitcom = 0, s.aacchannelcom = 1; }, 96000, 8, 2},
        // OGG and AAC keep the source's channels by default.
        {TargetOgg, [](Settings&) {}, 44100, 16, 0},
        {TargetAac, [](Settings&) {}, 44100, 16, 0},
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
    EXPECT_FALSE(ResolveOutputFormat(DefaultSettings("/tmp/"), TargetAlac + 1, p));
}

TEST(TargetProfile, SameAsSourceTakesTheSourceFormatWithinTheTarget) {
    struct Case {
        int target;
        int rate, chans, bits;          // the source's
        int outRate, outChans, outBits; // the output's
    } cases[] = {
        {TargetFlac, 96000, 1, 24, 96000, 1, 24},
        {TargetFlac, 176400, 2, 16, 176400, 2, 16},
        {TargetFlac, 44100, 6, 32, 44100, 6, 24}, // FLAC holds 24 bits
        {TargetFlac, 44100, 10, 16, 44100, 2, 16}, // and 8 channels (a lossless target refuses more: ChannelRefusal)
        {TargetOgg, 48000, 8, 0, 44100, 8, 16},
        {TargetAac, 44100, 1, 16, 44100, 1, 16},
        {TargetAac, 44100, 9, 16, 44100, 2, 16},
        {TargetApe, 22050, 2, 8, 22050, 2, 16},   // APE starts at 16
        {TargetWav, 48000, 2, 0, 48000, 2, 16},   // a lossy source: 16 bits
        {TargetWav, 48000, 2, 32, 48000, 2, 32},
        {TargetWavPack, 88200, 2, 20, 88200, 2, 24}, // 20 bits fit into 24 without loss
    };
    for (const Case& c : cases) {
        TargetProfile p;
        p.TargetFormat = c.target;
        ASSERT_TRUE(ResolveOutputFormat(DefaultSettings("/tmp/"), c.target, p));
        ResolveSameAsSource(p, c.rate, c.chans, c.bits);
        EXPECT_EQ(p.OutRate, c.outRate) << c.target << " " << c.rate;
        EXPECT_EQ(p.OutChans, c.outChans) << c.target << " " << c.chans;
        EXPECT_EQ(p.OutBits, c.outBits) << c.target << " " << c.bits;
    }
}

// "Same as source" on a lossless target that holds fewer channels than the
// source refuses it (a lossless conversion is not mixed down); the lossy
// targets, and a lossless one set to Mono or Stereo, mix down instead.
TEST(TargetProfile, ALosslessTargetRefusesChannelsItCannotHold) {
    struct Case {
        int target;
        int chans;
        bool refused;
    } cases[] = {
        {TargetApe, 6, true},      {TargetApe, 2, false},     {TargetFlac, 8, false}, {TargetFlac, 10, true},
        {TargetWav, 10, true},     {TargetWavPack, 6, false}, {TargetOgg, 10, false}, {TargetMp3, 6, false},
        {TargetWma, 6, false},     {TargetMpc, 6, false},     {TargetAac, 10, false},
    };
    for (const Case& c : cases) {
        TargetProfile p;
        p.TargetFormat = c.target;
        ASSERT_TRUE(ResolveOutputFormat(DefaultSettings("/tmp/"), c.target, p));
        const std::string refusal = ChannelRefusal(p, c.chans, "x.flac");
        EXPECT_EQ(!refusal.empty(), c.refused) << c.target << " " << c.chans << ": " << refusal;
    }
    Settings stereo = DefaultSettings("/tmp/");
    stereo.apechannelcom = 1;
    stereo.flacchannelcom = 1;
    for (const int target : {TargetApe, TargetFlac}) {
        TargetProfile p;
        p.TargetFormat = target;
        ASSERT_TRUE(ResolveOutputFormat(stereo, target, p));
        EXPECT_EQ(ChannelRefusal(p, 6, "x.flac"), "");
        EXPECT_EQ(DownmixNote(p, 6, "x.flac"), target == TargetApe
                                                   ? "\"x.flac\": 6 channels mixed down to stereo (APE holds at most 2 channels)"
                                                   : "\"x.flac\": 6 channels mixed down to stereo (as the FLAC options ask)");
    }
}
