#include "settings/settingskeys.h"

#include "settings/settingslists.h"

#include <cstring>
#include <strings.h>

namespace kelvora {

namespace {

using S = Settings;

const RadioGroup kMp3Modes{&S::cmp3preset, &S::cmp3cbr, &S::cmp3vbr};
const RadioGroup kWmaModes{&S::cwmacbr, &S::cwmavbr};
const RadioGroup kOggModes{&S::coggquality, &S::coggaverage};
const RadioGroup kWavpackModes{&S::cwpbs, &S::cwpks};
const RadioGroup kMpcModes{&S::cmpcpreset, &S::cmpccustomset};
const RadioGroup kAacModes{&S::caacvbr, &S::caacabr};


SettingKey Text(const char* sec, const char* name, std::string S::* f) { return {sec, name, SettingKind::Text, f}; }
SettingKey Flag(const char* sec, const char* name, bool S::* f) { return {sec, name, SettingKind::Flag, nullptr, f}; }
SettingKey Follows(const char* sec, const char* name, bool S::* f) { return {sec, name, SettingKind::Follows, nullptr, f}; }
SettingKey Radio(const char* sec, const char* name, bool S::* f, const RadioGroup& g) {
    return {sec, name, SettingKind::Radio, nullptr, f, nullptr, 0, 0, nullptr, &g};
}
SettingKey Range(const char* sec, const char* name, int S::* f, IntRange range) {
    return {sec, name, SettingKind::Range, nullptr, nullptr, f, range.lo, range.hi};
}
SettingKey List(const char* sec, const char* name, int S::* f, const ItemList& items) {
    return {sec, name, SettingKind::List, nullptr, nullptr, f, 0, 0, &items};
}
// A choice in the MP3 bit-rate lists as rebuilt for the sample rate.
SettingKey Mp3Rate(const char* sec, const char* name, int S::* f) { return {sec, name, SettingKind::Mp3Rate, nullptr, nullptr, f}; }
// An index kept as read until a later step checks it.
SettingKey Index(const char* sec, const char* name, int S::* f) { return {sec, name, SettingKind::Index, nullptr, nullptr, f}; }
SettingKey Step(void (*step)(S&)) { return {nullptr, nullptr, SettingKind::Step, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, step}; }

int ChoiceIn(int index, size_t count) { return index >= 0 && size_t(index) < count ? index : -1; }

// The WMA choices count only when their mode is on and the encoder offered
// a list for the loaded format.
void LoadWmaChoices(S& s) {
    int bitrate = s.wmacbrbitratecom;
    int quality = s.wmaqualitycom;
    FillWmaRateLists(s);
    if (s.cwmacbr && !s.wmacbrbitrateitems.empty()) s.wmacbrbitratecom = ChoiceIn(bitrate, s.wmacbrbitrateitems.size());
    if (s.cwmavbr && !s.wmaqualityitems.empty()) s.wmaqualitycom = ChoiceIn(quality, s.wmaqualityitems.size());
}

void ExistingFromOverwrite(S& s) { s.existingcom = s.coverwrite ? 1 : 0; }

} // namespace

const std::vector<SettingKey>& SettingKeys() {
    static const std::vector<SettingKey> keys{
        Text("output", "outfolder", &S::efolder),
        List("output", "namerule", &S::namecom, items::namerule),
        Text("output", "namepattern", &S::enamepattern),
        Flag("output", "keepfolders", &S::ckeepfolders),
        Follows("output", "overwrite", &S::coverwrite),
        // A file from before "existing" holds only "overwrite": its choice
        // is the one that check box made.
        Step(ExistingFromOverwrite),
        List("output", "existing", &S::existingcom, items::existing),
        Flag("output", "verifypcm", &S::cverifypcm),
        Flag("output", "openfloder", &S::copen),
        Flag("output", "writetag", &S::ctag),
        Range("output", "parallel", &S::spinparallel, ranges::spinparallel),
        Flag("output", "copycompanions", &S::ccopycompanions),
        Flag("output", "trashsources", &S::ctrashsources),

        List("misc", "outformat", &S::cdefaultformatcom, items::outformat),
        List("misc", "cutaction", &S::cpartcom, items::cutaction),
        List("misc", "playmode", &S::playmodecom, items::playmode),
        Text("misc", "sf2", &S::esf2),
        Range("misc", "skinhue", &S::barskinhue, ranges::barskinhue),
        List("misc", "skin", &S::skincom, items::skins),
        Flag("misc", "allowdamaged", &S::callowdamaged),

        Flag("dsp", "normalize", &S::cnorm),
        Range("dsp", "normvalue", &S::spinnorm, ranges::spinnorm),
        List("dsp", "normmode", &S::normmodecom, items::normmode),
        List("dsp", "loudtarget", &S::loudtargetcom, items::loudtarget),
        Range("dsp", "loudtargetvalue", &S::spinloudtarget, ranges::spinloudtarget),
        Flag("dsp", "lowpass", &S::clowpass),
        Range("dsp", "lowpassvalue", &S::barlowcut, ranges::barlowcut),
        Flag("dsp", "highpass", &S::chighpass),
        Range("dsp", "highpassvalue", &S::barhighcut, ranges::barhighcut),
        Flag("dsp", "bandpass", &S::cbandpass),
        Range("dsp", "bandlowvalue", &S::barbandlowcut, ranges::barbandlowcut),
        Range("dsp", "bandhighvalue", &S::barbandhighcut, ranges::barbandhighcut),
        Flag("dsp", "replaygain", &S::creplaygain),
        List("dsp", "replaygainalbum", &S::replaygainalbumcom, items::replaygainalbum),
        List("dsp", "dither", &S::dithercom, items::dither),

        Flag("equ", "enbale", &S::ceq),
        List("equ", "equpreset", &S::equcom, items::equpresets),
        Range("equ", "gain", &S::bargain, ranges::bargain),

        List("wave", "sample", &S::wavsamplecom, items::wavesample),
        List("wave", "bit", &S::wavbitcom, items::wavebit),
        List("wave", "channel", &S::wavchannelcom, items::wavechannel),

        List("mp3", "sample", &S::mp3samplecom, items::mp3sample),
        List("mp3", "bit", &S::mp3bitcom, items::mp3bit),
        List("mp3", "channel", &S::mp3channelcom, items::mp3channel),
        Radio("mp3", "preset", &S::cmp3preset, kMp3Modes),
        List("mp3", "presetvalue", &S::mp3presetcom, items::mp3preset),
        Step(FillMp3BitrateLists),
        Radio("mp3", "cbr", &S::cmp3cbr, kMp3Modes),
        Mp3Rate("mp3", "cbrvalue", &S::mp3cbrbitratecom),
        Radio("mp3", "vbr", &S::cmp3vbr, kMp3Modes),
        Mp3Rate("mp3", "minvbr", &S::mp3minbitratecom),
        Mp3Rate("mp3", "maxvbr", &S::mp3maxbitratecom),
        List("mp3", "quality", &S::mp3qualitycom, items::mp3quality),
        Flag("mp3", "abr", &S::cmp3abr),
        Range("mp3", "abrvalue", &S::emp3abr, ranges::emp3abr),
        Flag("mp3", "crc", &S::cmp3crc),
        Flag("mp3", "copy", &S::cmp3copy),
        Flag("mp3", "original", &S::cmp3non),

        List("wma", "sample", &S::wmasamplecom, items::wmasample),
        List("wma", "bit", &S::wmabitcom, items::wmabit),
        List("wma", "channel", &S::wmachannelcom, items::wmachannel),
        List("wma", "Codec", &S::wmacodeccom, items::wmacodec),
        Radio("wma", "cbr", &S::cwmacbr, kWmaModes),
        Index("wma", "bitrate", &S::wmacbrbitratecom),
        Radio("wma", "vbr", &S::cwmavbr, kWmaModes),
        Index("wma", "quality", &S::wmaqualitycom),
        Step(LoadWmaChoices),

        List("ogg", "sample", &S::oggsamplecom, items::oggsample),
        List("ogg", "bit", &S::oggbitcom, items::oggbit),
        List("ogg", "channel", &S::oggchannelcom, items::oggchannel),
        Radio("ogg", "vbr", &S::coggquality, kOggModes),
        Range("ogg", "quality", &S::baroggquality, ranges::baroggquality),
        Radio("ogg", "abr", &S::coggaverage, kOggModes),
        List("ogg", "normalbitrate", &S::oggnorbitratecom, items::oggnormalbitrate),
        List("ogg", "ninbitrate", &S::oggminbitratecom, items::oggminmaxbitrate),
        List("ogg", "maxbitrate", &S::oggmaxbitratecom, items::oggminmaxbitrate),

        List("ape", "sample", &S::apesamplecom, items::apesample),
        List("ape", "bit", &S::apebitcom, items::apebit),
        List("ape", "channel", &S::apechannelcom, items::apechannel),
        List("ape", "level", &S::apelevelcom, items::apelevel),
        Flag("ape", "verify", &S::capeverify),

        List("flac", "sample", &S::flacsamplecom, items::flacsample),
        List("flac", "bit", &S::flacbitcom, items::flacbit),

        List("falc", "channel", &S::flacchannelcom, items::flacchannel),
        List("falc", "level", &S::flaclevelcom, items::flaclevel),

        List("wavpack", "sample", &S::wpsamplecom, items::wpsample),
        List("wavpack", "bit", &S::wpbitcom, items::wpbit),
        List("wavpack", "channel", &S::wpchannelcom, items::wpchannel),
        Flag("wavpack", "hbird", &S::cwpcompress),
        List("wavpack", "quality", &S::wpqualitycom, items::wpquality),
        Radio("wavpack", "bs", &S::cwpbs, kWavpackModes),
        Range("wavpack", "bsvalue", &S::barwpbs, ranges::barwpbs),
        Radio("wavpack", "ks", &S::cwpks, kWavpackModes),
        Range("wavpack", "ksvalue", &S::barwpks, ranges::barwpks),

        List("mpc", "sample", &S::mpcsamplecom, items::mpcsample),
        List("mpc", "bit", &S::mpcbitcom, items::mpcbit),
        List("mpc", "channel", &S::mpcchannelcom, items::mpcchannel),
        List("mpc", "mode", &S::mpccmodecom, items::mpcmode),
        List("mpc", "format", &S::mpcformatcom, items::mpcformat),
        Radio("mpc", "preset", &S::cmpcpreset, kMpcModes),
        List("mpc", "presetindex", &S::mpcpresetcom, items::mpcpreset),
        Radio("mpc", "custompreset", &S::cmpccustomset, kMpcModes),
        Range("mpc", "quality", &S::barmpcquality, ranges::barmpcquality),

        List("aac", "sample", &S::aacsamplecom, items::aacsample),
        List("aac", "bit", &S::aacbitcom, items::aacbit),
        List("aac", "channel", &S::aacchannelcom, items::aacchannel),
        List("aac", "format", &S::aacformatcom, items::aacformat),
        List("aac", "mpeg", &S::aacmpegcom, items::aacmpeg),
        Radio("aac", "vbr", &S::caacvbr, kAacModes),
        Range("aac", "quality", &S::baraacquality, ranges::baraacquality),
        Radio("aac", "abr", &S::caacabr, kAacModes),
        Range("aac", "bitrate", &S::baraacabr, ranges::baraacabr),
        Flag("aac", "bandwith", &S::caacbandwith),
        Range("aac", "bandwithvalue", &S::baraacbandwith, ranges::baraacbandwith),

        List("opus", "channel", &S::opuschannelcom, items::opuschannel),
        Range("opus", "bitrate", &S::baropusbitrate, ranges::baropusbitrate),
        List("opus", "mode", &S::opusmodecom, items::opusmode),
        Range("opus", "complexity", &S::baropuscomplexity, ranges::baropuscomplexity),
        List("opus", "application", &S::opusapplicationcom, items::opusapplication),

        List("alac", "sample", &S::alacsamplecom, items::alacsample),
        List("alac", "bit", &S::alacbitcom, items::alacbit),
        List("alac", "channel", &S::alacchannelcom, items::alacchannel),

        List("cue", "format", &S::cueformatcom, items::cueformat),
        Text("cue", "cuename", &S::ecuename),
        Flag("cue", "grap", &S::ccuegrap),
        Range("cue", "grapvalue", &S::ecuegrap, ranges::ecuegrap),
        Flag("cue", "insidecuesheet", &S::ccueape2),
        Flag("cue", "mutiltrack", &S::ccuemfile),
        List("cue", "charset", &S::cuecharsetcom, items::cuecharset),
    };
    return keys;
}

const SettingKey* FindSettingKey(std::string_view section, std::string_view name) {
    for (const SettingKey& k : SettingKeys()) {
        if (!k.section) continue;
        if (section.size() == std::strlen(k.section) && name.size() == std::strlen(k.name) &&
            strncasecmp(section.data(), k.section, section.size()) == 0 &&
            strncasecmp(name.data(), k.name, name.size()) == 0)
            return &k;
    }
    return nullptr;
}

} // namespace kelvora
