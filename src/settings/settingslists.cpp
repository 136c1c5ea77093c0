#include "settings/settingslists.h"

#include "audio_backend/wmaencoder.h"
#include "settings/outputformats.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace kelvora {

namespace items {
const ItemList namerule{"File's original name (not change file name)", "CD track's name (like track1,track2,etc)",
                        "CUE track's number and title (like 01 - Title)", "Pattern"};
const ItemList existing{"Number it", "Replace it", "Skip it"};
const ItemList outformat = [] {
    // "Cue" keeps the place it had after the first nine targets.
    ItemList list;
    for (const OutputFormat& format : OutputFormats()) {
        if (static_cast<int>(list.size()) == kDefaultCueItem) list.emplace_back("Cue");
        list.emplace_back(format.DefaultItem);
    }
    return list;
}();
const ItemList cutaction{"Convert Select Part", "Convert Invert Select Part"};
const ItemList replaygainalbum{"No album gain (track gain only)", "The files of one folder or the tracks of one CUE image",
                               "All files of the run as one album"};
const ItemList normmode{"Adaptive (peak follower)", "To loudness target"};
const ItemList loudtarget{"-14 LUFS", "-16 LUFS", "-18 LUFS", "-23 LUFS", "Other (LUFS):"};
const ItemList dither{"None", "Triangular (TPDF)", "Noise-shaped TPDF"};
const ItemList playmode{"Just stop after end playing", "RePlay after end playing", "Play next song after end playing"};
const ItemList skins{"beijing", "darkglass", "macos2", "pulsar", "tv-b", "vista", "System"};
const ItemList equpresets{"(Default)", "Classical", "Club", "Dance", "Full Bass", "Full Bass & Treble", "Full Treble",
                          "Labtop", "Large Hall", "Live", "Loudness", "Party", "Pop", "Reggae", "Rock", "Ska", "Soft",
                          "Soft Rock", "Techno"};

const ItemList wavesample{"8000Hz", "11025Hz", "16000Hz", "22050Hz", "32000Hz", "44100Hz", "48000Hz", "96000Hz", "192000Hz",
                          SameAsSource};
const ItemList wavebit{"8 bit", "16 bit", "24 bit", "32 bit", SameAsSource};
const ItemList wavechannel{"mono", "stereo", SameAsSource};

const ItemList mp3sample{"8000Hz", "11025Hz", "16000Hz", "22050Hz", "32000Hz", "44100Hz", "48000Hz"};
const ItemList mp3bit{"8 bit", "16 bit"};
const ItemList mp3channel{"Default", "Stereo", "Joint Stereo", "Forced Joint Stereo", "Mono"};
const ItemList mp3preset{"medium (VBR)", "standard (VBR)", "fast standard (VBR)", "extreme (VBR)", "fast extreme (VBR)",
                         "insane (CBR)"};
const ItemList mp3quality{"0 high", "1", "2", "3", "4 default", "5", "6", "7", "8", "9 low"};

const ItemList wmasample{"8000Hz", "11025Hz", "16000Hz", "22050Hz", "32000Hz", "44100Hz", "48000Hz", "88200hz", "96000hz"};
const ItemList wmabit{"8 bit", "16 bit", "24 bit"};
const ItemList wmachannel{"Mono", "Stereo"};
const ItemList wmacodec{"WMA Standard", "WMA Pro", "WMA Pro(24bit)"};

const ItemList oggsample = mp3sample;
const ItemList oggbit{"8 bit", "16 bit"};
const ItemList oggchannel{"Mono", "Stereo", SameAsSource};
const ItemList oggnormalbitrate{"32 kbps",  "40 kbps",  "48 kbps",  "56 kbps",  "64 kbps",  "80 kbps",  "96 kbps",
                                "112 kbps", "128 kbps", "160 kpbs", "192 kbps", "224 kbps", "256 kbps", "320 kbps"};
const ItemList oggminmaxbitrate{"Don't Care", "32 kbps",  "40 kbps",  "48 kbps",  "56 kbps",  "64 kbps",  "80 kbps", "96 kbps",
                                "112 kbps",   "128 kbps", "160 kpbs", "192 kbps", "224 kbps", "256 kbps", "320 kbps"};

const ItemList apesample{"8000Hz",  "11025Hz", "16000Hz",  "22050Hz",  "32000Hz",
                         "44100Hz", "48000Hz", "96000hz", "192000hz", SameAsSource};
const ItemList apebit{"16 bit", "24 bit", SameAsSource};
const ItemList apechannel{"Mono", "Stereo", SameAsSource};
const ItemList apelevel{"fast", "normal", "high", "extra_high", "insane"};

const ItemList flacsample{"8000Hz", "11025Hz", "16000Hz", "22050Hz", "32000Hz", "44100Hz", "48000Hz", "96000hz", SameAsSource};
const ItemList flacbit{"8 bit", "16 bit", "24 bit", SameAsSource};
const ItemList flacchannel{"Mono", "Stereo", SameAsSource};
const ItemList flaclevel = apelevel;

const ItemList wpsample = flacsample;
const ItemList wpbit{"8 bit", "16 bit", "24 bit", SameAsSource};
const ItemList wpchannel{"Mono", "Joint stereo mid/side", "Joint stereo left/right", SameAsSource};
const ItemList wpquality{"None", "Speed", "Quality"};

const ItemList mpcsample{"32000Hz", "44100Hz", "48000Hz"};
const ItemList mpcbit{"8 bit", "16 bit", "24 bit", "32 bit"};
const ItemList mpcchannel{"Mono", "Stereo"};
const ItemList mpcmode{"off",     "reduced", "on",       "decoupled", "enhanced 1.5/3 db",
                       "2/6 db",  "2.5/9 db", "3/12 db", "3/oo db"};
const ItemList mpcformat{"mpc", "mp+", "mpp"};
const ItemList mpcpreset{"telephone lowest quality (32~48 kbps)",
                         "thumb Low quality/internet (58~86 kbps)",
                         "radio medium <MP3> quality (112~152 kbps)",
                         "standard high quality<delfault> (142~184 kbps)",
                         "streme extreme high quality (168~212 kbps)",
                         "insane extreme high quality (232~268 kbps)",
                         "braindead extreme high quality (232~278 kps)"};

// AAC has no "Same as source": a lossy target's format is always chosen.
const ItemList aacsample{"8000Hz", "11025Hz", "16000Hz", "22050Hz", "32000Hz", "44100Hz", "48000Hz", "96000hz"};
const ItemList aacbit{"8 bit", "16 bit", "24 bit", "32 bit"};
const ItemList aacchannel{"Mono", "Stereo", SameAsSource};
const ItemList aacformat{"AAC", "MP4", "M4A", "M4b"};
const ItemList aacmpeg{"Default", "Mpeg 2", "Mpeg 4"};

const ItemList cuecharset{"Detect",
                           "Western (Windows-1252)",
                           "Japanese (Shift-JIS)",
                           "Chinese Simplified (GBK)",
                           "Chinese Traditional (Big5)",
                           "Korean (EUC-KR)",
                           "Cyrillic (Windows-1251)",
                           "Unicode (UTF-8)",
                           "Cyrillic (ISO-8859-5)",
                           "Cyrillic (KOI8-R)",
                           "Cyrillic (DOS 866)",
                           "Central European (Windows-1250)",
                           "Central European (ISO-8859-2)",
                           "Greek (Windows-1253)",
                           "Turkish (Windows-1254)",
                           "Hebrew (Windows-1255)",
                           "Arabic (Windows-1256)",
                           "Baltic (Windows-1257)",
                           "Thai (Windows-874)",
                           "Japanese (EUC-JP)"};
const ItemList opuschannel{"Mono", "Stereo", SameAsSource};
const ItemList opusmode{"VBR", "Constrained VBR", "CBR"};
const ItemList opusapplication{"Audio", "VoIP", "Low delay"};
const ItemList alacsample{"8000Hz", "11025Hz", "16000Hz", "22050Hz", "32000Hz", "44100Hz", "48000Hz", "96000Hz", SameAsSource};
const ItemList alacbit{"16 bit", "24 bit", SameAsSource};
const ItemList alacchannel{"Mono", "Stereo", SameAsSource};
const ItemList cueformat = [] {
    ItemList list;
    for (const OutputFormat& format : OutputFormats()) list.emplace_back(format.ImageItem);
    return list;
}();
} // namespace items

const std::array<std::array<int, 10>, 19> EqPresets{{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, -10, 40, 40, 40, 50},
    {0, 0, -10, -20, -20, -20, -10, 0, 0, 0},
    {-50, -40, -20, 5, 0, 20, 30, 20, 0, 0},
    {-50, -50, -50, -30, -10, 10, 30, 50, 50, 50},
    {-30, -20, 0, 30, 20, -10, -40, -50, -50, -50},
    {50, 50, 50, 20, -10, -50, -80, -80, -80, -90},
    {-15, -50, -25, 20, 10, -5, -15, -30, -50, -60},
    {-50, -50, -30, -20, 0, 20, 30, 30, 0, 0},
    {30, 0, -10, -15, -20, -20, -10, -5, -5, 0},
    {-90, -70, -50, -20, 0, -10, -20, -50, -70, -90},
    {-30, -30, 0, 0, 0, 0, 0, 0, -30, -30},
    {10, -15, -25, -25, -15, 10, 20, 20, 10, 10},
    {0, 0, 5, 30, 0, -30, -30, 0, 0, 0},
    {-40, -30, 30, 40, 20, -20, -40, -40, -40, -40},
    {10, 20, 10, 0, -10, -20, -30, -35, -30, -25},
    {-15, -5, 5, 15, 5, -15, -30, -40, -45, -50},
    {-15, -15, -10, 5, 15, 25, 15, 5, -10, -30},
    {-30, -30, 0, 30, 20, 0, -20, -30, -30, -20},
}};

void FillMp3BitrateLists(Settings& s) {
    // MPEG 2.5 (8 and 11.025 kHz) tops out at 64 kbit/s, MPEG 2 at 160.
    size_t n = s.mp3samplecom < 2 ? 8 : s.mp3samplecom < 4 ? 14 : 18;
    s.mp3bitrateitems.assign(BitrateTable.begin(), BitrateTable.begin() + n);
    s.mp3cbrbitratecom = n == 8 ? 4 : 11;
    s.mp3minbitratecom = s.mp3cbrbitratecom - 1;
    s.mp3maxbitratecom = s.mp3cbrbitratecom + 1;
}

bool FillWmaRateLists(Settings& s) {
    s.wmacbrbitrateitems.clear();
    s.wmaqualityitems.clear();
    s.wmacbrbitratecom = -1;
    s.wmaqualitycom = -1;
    const OutputFormat& wma = *FindOutputFormat(TargetWma);
    if (s.wmasamplecom < 0 || s.wmasamplecom >= int(WmaSampleRates.size()) || s.wmacodeccom < 0 ||
        s.wmacodeccom >= int(wma.Codecs.size()) || s.wmachannelcom < 0 || s.wmachannelcom > 1 || s.wmabitcom < 0 ||
        s.wmabitcom > 2)
        return false;
    uint32_t flags = wma.CodecOf(s);
    if (s.wmabitcom == 0) flags |= wmaflags::Sample8Bits;
    if (s.wmabitcom == 2) flags |= wmaflags::SampleFloat;
    if (s.cwmavbr) flags |= wmaflags::Vbr;
    std::vector<uint32_t> rates = WmaEncodeGetRates(WmaSampleRates[s.wmasamplecom], s.wmachannelcom + 1, flags);
    if (rates.empty()) return false;
    // The CBR rates highest first: the default choice, index 0, is the best
    // rate the format offers for the input rather than the poorest.
    if (!s.cwmavbr) std::sort(rates.begin(), rates.end(), std::greater<uint32_t>());
    for (uint32_t rate : rates) {
        if (s.cwmavbr)
            s.wmaqualityitems.push_back(int(rate));
        else
            s.wmacbrbitrateitems.push_back(int(rate / 1000));
    }
    if (!s.wmacbrbitrateitems.empty()) s.wmacbrbitratecom = 0;
    if (!s.wmaqualityitems.empty()) s.wmaqualitycom = 0;
    return true;
}

void ApplyEqPreset(Settings& s) {
    if (s.equcom < 0 || s.equcom >= int(EqPresets.size())) return;
    for (int band = 0; band < 10; ++band) s.EqBand(band) = EqPresets[s.equcom][band];
}

std::string FormatFraction(int position, int divisor) {
    long long value = position;
    bool negative = value < 0;
    unsigned long long magnitude = negative ? -value : value;
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / divisor);
    unsigned long long rest = magnitude % divisor;
    if (rest == 0) return text;
    std::string digits;
    for (int d = divisor / 10; d > 0; d /= 10) {
        digits += char('0' + rest / d);
        rest %= d;
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return text + "." + digits;
}

} // namespace kelvora
