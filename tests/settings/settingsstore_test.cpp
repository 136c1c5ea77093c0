#include "settings/settingsstore.h"

#include "settings/inifile.h"
#include "settings/settingskeys.h"
#include "settings/settingslists.h"
#include "support/testsupport.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

const std::string kMusic = "/home/u/Music/";

Settings LoadText(const std::string& text) { return LoadSettings(IniFile::Parse(text), DefaultSettings(kMusic)); }

// Every stored value away from its default, consistent with itself.
Settings Changed() {
    Settings s = DefaultSettings(kMusic);
    s.efolder = "/data/out put/Ünïcödé 音楽/";
    s.namecom = 1;
    s.coverwrite = s.copen = s.ctag = s.cverifypcm = s.capeverify = false;
    s.ccopycompanions = s.ctrashsources = true;
    s.existingcom = 0; // numbering: what overwrite off stands for
    s.enamepattern = "%artist%/[%year% - ]%album%/%track% %title%";
    s.ckeepfolders = true;
    s.cdefaultformatcom = 9;
    s.cpartcom = 1;
    s.playmodecom = 0;
    s.esf2 = "/fonts/gm.sf2";
    s.barskinhue = 360;
    s.skincom = 5;
    s.callowdamaged = true;
    s.cnorm = true;
    s.spinnorm = 0;
    s.clowpass = s.chighpass = s.cbandpass = true;
    s.barlowcut = 10000;
    s.barhighcut = 1;
    s.barbandlowcut = 0;
    s.barbandhighcut = 9999;
    s.creplaygain = true;
    s.replaygainalbumcom = 2;
    s.normmodecom = 1;
    s.loudtargetcom = 4;
    s.spinloudtarget = -31;
    s.dithercom = 2;
    s.ceq = true;
    s.equcom = 18;
    s.bargain = -12;
    ApplyEqPreset(s);
    s.wavsamplecom = 8;
    s.wavbitcom = 3;
    s.wavchannelcom = 0;
    s.mp3samplecom = 3;
    FillMp3BitrateLists(s);
    s.mp3bitcom = 0;
    s.mp3channelcom = 0;
    s.cmp3preset = false;
    s.mp3presetcom = 5;
    s.cmp3vbr = true;
    s.mp3cbrbitratecom = 13;
    s.mp3minbitratecom = 0;
    s.mp3maxbitratecom = 2;
    s.mp3qualitycom = 9;
    s.cmp3abr = true;
    s.emp3abr = 4;
    s.cmp3crc = s.cmp3copy = s.cmp3non = true;
    s.wmasamplecom = 4;
    s.wmabitcom = 0;
    s.wmachannelcom = 0;
    EXPECT_TRUE(FillWmaRateLists(s));
    EXPECT_GE(s.wmacbrbitrateitems.size(), 2u);
    s.wmacbrbitratecom = int(s.wmacbrbitrateitems.size()) - 1;
    s.oggsamplecom = 0;
    s.oggbitcom = 0;
    s.oggchannelcom = 0;
    s.coggquality = false;
    s.coggaverage = true;
    s.baroggquality = -200;
    s.oggnorbitratecom = 13;
    s.oggminbitratecom = 1;
    s.oggmaxbitratecom = 14;
    s.apesamplecom = 8;
    s.apebitcom = 1;
    s.apechannelcom = 0;
    s.apelevelcom = 4;
    s.flacsamplecom = 7;
    s.flacbitcom = 2;
    s.flacchannelcom = 0;
    s.flaclevelcom = 0;
    s.wpsamplecom = 7;
    s.wpbitcom = 0;
    s.wpchannelcom = 2;
    s.cwpcompress = true;
    s.wpqualitycom = 2;
    s.cwpbs = false;
    s.cwpks = true;
    s.barwpbs = 0;
    s.barwpks = 24;
    s.mpcsamplecom = 2;
    s.mpcbitcom = 3;
    s.mpcchannelcom = 0;
    s.mpccmodecom = 8;
    s.mpcformatcom = 2;
    s.cmpcpreset = false;
    s.cmpccustomset = true;
    s.mpcpresetcom = 6;
    s.barmpcquality = 1000;
    s.aacsamplecom = 7;
    s.aacbitcom = 3;
    s.aacchannelcom = 0;
    s.aacformatcom = 3;
    s.aacmpegcom = 2;
    s.caacvbr = false;
    s.caacabr = true;
    s.baraacquality = 500;
    s.baraacabr = 8;
    s.caacbandwith = true;
    s.baraacbandwith = 48000;
    s.opuschannelcom = 1;
    s.baropusbitrate = 510;
    s.opusmodecom = 2;
    s.baropuscomplexity = 0;
    s.opusapplicationcom = 2;
    s.alacsamplecom = 7;
    s.alacbitcom = 1;
    s.alacchannelcom = 0;
    s.cueformatcom = 6; // a WavPack image can hold its sheet
    s.ecuename = "Live; \"best\" $of.wv";
    s.ccuegrap = false;
    s.ecuegrap = 10;
    s.ccueape2 = s.ccuemfile = true;
    s.cuecharsetcom = 2;
    s.spinparallel = s.spinparallel == 3 ? 5 : 3;
    return s;
}

std::string Rendered(const Settings& s) {
    IniFile ini;
    StoreSettings(ini, s);
    return ini.Render();
}

} // namespace

TEST(SettingsStore, NoFileGivesTheDefaults) {
    testsupport::TempDir dir;
    Settings s = LoadSettings(dir / "kelv.ini", DefaultSettings(kMusic));
    EXPECT_EQ(s.efolder, kMusic);
    EXPECT_TRUE(s.coverwrite);
    EXPECT_TRUE(s.copen);
    EXPECT_FALSE(s.cnorm); // a conversion keeps the samples
    EXPECT_EQ(s.spinnorm, 94);
    EXPECT_TRUE(s.cmp3preset);
    EXPECT_EQ(items::mp3preset.at(s.mp3presetcom), "standard (VBR)");
    EXPECT_EQ(items::mp3channel.at(s.mp3channelcom), "Forced Joint Stereo");
    EXPECT_EQ(FormatFraction(s.baroggquality, 100), "2.75");
    EXPECT_EQ(items::cueformat.at(s.cueformatcom), "APE");
    EXPECT_EQ(s.ecuename, "CDImage.ape");
    EXPECT_EQ(s.mp3bitrateitems.size(), 18u);
    EXPECT_EQ(s.mp3bitrateitems.at(s.mp3cbrbitratecom), 128);
    // The WMA encoder was asked: its CBR list for 44.1 kHz stereo 16-bit, first item chosen.
    EXPECT_FALSE(s.wmacbrbitrateitems.empty());
    EXPECT_EQ(s.wmacbrbitratecom, 0);

    // Everything else as the defaults; the VBR quality list was not asked for.
    Settings expected = DefaultSettings(kMusic);
    expected.wmacbrbitrateitems = s.wmacbrbitrateitems;
    expected.wmaqualitycom = -1;
    EXPECT_EQ(Rendered(s), Rendered(expected));
    EXPECT_EQ(s, expected);
}

TEST(SettingsStore, WriteThenReadGivesEveryValueBack) {
    testsupport::TempDir dir;
    auto file = dir / "kelv.ini";
    Settings changed = Changed();
    SaveSettingsResult saved = SaveSettings(file, changed);
    ASSERT_TRUE(saved.ok) << saved.message;
    Settings back = LoadSettings(file, DefaultSettings(kMusic));
    EXPECT_EQ(Rendered(back), Rendered(changed));
    EXPECT_EQ(back, changed);

    // Section and key names letter for letter, in their order.
    std::string text = testsupport::ReadFile(file);
    size_t at = 0;
    for (const char* piece : {"[output]\noutfolder=", "openfloder=0", "[misc]", "[dsp]", "[equ]\nenbale=1",
                              "[wave]", "[mp3]", "presetvalue=5\ncbr=0\ncbrvalue=13", "[wma]", "Codec=0",
                              "[ogg]", "ninbitrate=1", "[ape]", "[flac]\nsample=7\nbit=2\n[falc]\nchannel=0",
                              "[wavpack]", "hbird=1", "[mpc]", "[aac]", "bandwith=1", "[cue]", "grap=0",
                              "mutiltrack=1"}) {
        size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        at = found;
    }
}

TEST(SettingsStore, ReadingFollowsTheRulesOfEachKind) {
    struct Case {
        const char* name;
        const char* ini;
        std::function<void(const Settings&)> check;
    };
    const Case cases[] = {
        {"the later radio button read wins", "[mp3]\ncbr=1\nvbr=1\n",
         [](const Settings& s) {
             EXPECT_FALSE(s.cmp3preset);
             EXPECT_FALSE(s.cmp3cbr);
             EXPECT_TRUE(s.cmp3vbr);
         }},
        {"no radio button on", "[mp3]\npreset=0\ncbr=0\nvbr=0\n[aac]\nvbr=0\n",
         [](const Settings& s) {
             EXPECT_FALSE(s.cmp3preset || s.cmp3cbr || s.cmp3vbr);
             EXPECT_FALSE(s.caacvbr || s.caacabr);
         }},
        {"8 kHz MP3: eight rates, the default CBR index is outside them", "[mp3]\nsample=0\n",
         [](const Settings& s) {
             EXPECT_EQ(s.mp3bitrateitems, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64}));
             EXPECT_EQ(s.mp3cbrbitratecom, -1);
             EXPECT_EQ(s.mp3minbitratecom, -1);
             EXPECT_EQ(s.mp3maxbitratecom, -1);
         }},
        {"22.05 kHz MP3: fourteen rates", "[mp3]\nsample=3\ncbrvalue=13\nminvbr=0\nmaxvbr=14\n",
         [](const Settings& s) {
             EXPECT_EQ(s.mp3bitrateitems.size(), 14u);
             EXPECT_EQ(s.mp3bitrateitems.back(), 160);
             EXPECT_EQ(s.mp3cbrbitratecom, 13);
             EXPECT_EQ(s.mp3minbitratecom, 0);
             EXPECT_EQ(s.mp3maxbitratecom, -1);
         }},
        {"FLAC channels and level come from [falc] only", "[flac]\nchannel=0\nlevel=4\n[falc]\nlevel=1\n",
         [](const Settings& s) {
             EXPECT_EQ(s.flacchannelcom, 2); // the default, "Same as source"
             EXPECT_EQ(s.flaclevelcom, 1);
         }},
        {"sliders and spin boxes are brought into range",
         "[dsp]\nnormvalue=150\nlowpassvalue=-5\n[equ]\ngain=-20\n[ogg]\nquality=-500\n[wavpack]\nksvalue=1\n"
         "[aac]\nbandwithvalue=99999\n[cue]\ngrapvalue=0\n[misc]\nskinhue=361\n",
         [](const Settings& s) {
             EXPECT_EQ(s.spinnorm, 100);
             EXPECT_EQ(s.barlowcut, 0);
             EXPECT_EQ(s.bargain, -12);
             EXPECT_EQ(s.baroggquality, -200);
             EXPECT_EQ(s.barwpks, 24);
             EXPECT_EQ(s.baraacbandwith, 48000);
             EXPECT_EQ(s.ecuegrap, 1);
             EXPECT_EQ(s.barskinhue, 360);
         }},
        {"text that is not a number gives the default",
         "[dsp]\nnormvalue=abc\nnormalize=yes\n[output]\noverwrite=yes\nnamerule=1x\n[ogg]\nquality=2.5\n",
         [](const Settings& s) {
             EXPECT_EQ(s.spinnorm, 94);
             EXPECT_FALSE(s.cnorm);
             EXPECT_TRUE(s.coverwrite);
             EXPECT_EQ(s.namecom, 0);
             EXPECT_EQ(s.baroggquality, 275);
         }},
        {"a list index outside its list is no choice",
         "[misc]\noutformat=12\nskin=7\n[wave]\nsample=-1\n[mpc]\npresetindex=7\n[ogg]\nmaxbitrate=15\n",
         [](const Settings& s) {
             EXPECT_EQ(s.cdefaultformatcom, -1);
             EXPECT_EQ(s.skincom, -1);
             EXPECT_EQ(s.wavsamplecom, -1);
             EXPECT_EQ(s.mpcpresetcom, -1);
             EXPECT_EQ(s.oggmaxbitratecom, -1);
         }},
        {"the equaliser bands follow the preset", "[equ]\nequpreset=14\n",
         [](const Settings& s) {
             for (int band = 0; band < 10; ++band) EXPECT_EQ(s.EqBand(band), EqPresets[14][band]);
             EXPECT_EQ(s.eq1, -40);
             EXPECT_EQ(s.eq10, -40);
         }},
        {"no preset chosen leaves the bands", "[equ]\nequpreset=19\n",
         [](const Settings& s) {
             EXPECT_EQ(s.equcom, -1);
             EXPECT_EQ(s.eq1, 0);
         }},
        {"section and key names in any case", "[MP3]\nCBR=1\nCbrValue=0\n[Wave]\nSAMPLE=8\n",
         [](const Settings& s) {
             EXPECT_TRUE(s.cmp3cbr);
             EXPECT_EQ(s.mp3cbrbitratecom, 0);
             EXPECT_EQ(s.wavsamplecom, 8);
         }},
        {"a WMA bit rate is chosen from what the encoder offers", "[wma]\nsample=5\nbitrate=1\n",
         [](const Settings& s) {
             ASSERT_GE(s.wmacbrbitrateitems.size(), 2u);
             EXPECT_EQ(s.wmacbrbitratecom, 1);
         }},
        {"a codec that offers no rates leaves the WMA lists empty", "[wma]\nCodec=1\nbitrate=1\n",
         [](const Settings& s) {
             EXPECT_TRUE(s.wmacbrbitrateitems.empty());
             EXPECT_EQ(s.wmacbrbitratecom, -1);
         }},
        {"a WMA bit rate beyond the offered list is no choice", "[wma]\nbitrate=999\n",
         [](const Settings& s) { EXPECT_EQ(s.wmacbrbitratecom, -1); }},
        {"a sound font that is not there stays in the box", "[misc]\nsf2=/no/such/font.sf2\n",
         [](const Settings& s) { EXPECT_EQ(s.esf2, "/no/such/font.sf2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(LoadText(c.ini));
    }
}

TEST(SettingsStore, SavingKeepsOtherSectionsAndKeys) {
    testsupport::TempDir dir;
    auto file = dir / "kelv.ini";
    testsupport::WriteFile(file, "[window]\nleft=10\n[MP3]\nextra=keep me\ncbr=1\n");
    ASSERT_TRUE(SaveSettings(file, DefaultSettings(kMusic)).ok);
    IniFile ini = IniFile::Load(file);
    EXPECT_EQ(ini.Get("window", "left"), "10");
    EXPECT_EQ(ini.Get("mp3", "extra"), "keep me");
    EXPECT_EQ(ini.Get("mp3", "cbr"), "0");
    EXPECT_EQ(ini.Render().find("[mp3]"), std::string::npos); // the existing section was written into
}

TEST(SettingsStore, AFailedWriteIsReportedAndLeavesTheFile) {
    testsupport::TempDir dir;
    auto missing = dir / "no-folder" / "kelv.ini";
    SaveSettingsResult r = SaveSettings(missing, DefaultSettings(kMusic));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to write to " + missing.string());

    // A path that cannot be replaced by a file (it is a folder), which stops root too.
    auto folder = dir / "kelv.ini";
    std::filesystem::create_directory(folder);
    testsupport::WriteFile(folder / "inside", "x");
    r = SaveSettings(folder, Changed());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Unable to write to " + folder.string());
    EXPECT_EQ(testsupport::ReadFile(folder / "inside"), "x");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
}

// The public key table is what the store reads and writes: the round trip
// above moves every key of it off its default (of a radio group, the group's
// choice), and each key is found by its section and name in any letter case.
TEST(SettingsKeys, TheRoundTripCoversEveryKey) {
    const Settings defaults = DefaultSettings(kMusic);
    const Settings changed = Changed();
    int keys = 0;
    for (const SettingKey& k : SettingKeys()) {
        if (k.kind == SettingKind::Step) continue;
        ++keys;
        const std::string name = std::string(k.section) + "/" + k.name;
        SCOPED_TRACE(name);
        // The WMA codec and mode stay: the other codecs and VBR offer other
        // rate lists, which the fixture's chosen rate is an index into.
        const bool keptForWmaRates = name == "wma/Codec" || name == "wma/cbr" || name == "wma/vbr";
        if (k.kind == SettingKind::Radio) {
            bool groupChanged = false;
            for (bool Settings::* member : *k.group) groupChanged |= changed.*member != defaults.*member;
            EXPECT_TRUE(groupChanged || keptForWmaRates);
        } else if (k.text) {
            EXPECT_NE(changed.*k.text, defaults.*k.text);
        } else if (k.flag) {
            EXPECT_NE(changed.*k.flag, defaults.*k.flag);
        } else if (!keptForWmaRates) {
            EXPECT_NE(changed.*k.number, defaults.*k.number);
        }
        auto upper = [](std::string text) {
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return text;
        };
        EXPECT_EQ(FindSettingKey(upper(k.section), upper(k.name)), &k);
    }
    EXPECT_GT(keys, 100);
    EXPECT_EQ(FindSettingKey("mp3", "nosuchkey"), nullptr);
}
