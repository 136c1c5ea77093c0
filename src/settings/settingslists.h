#pragma once
// The fixed item lists of the options dialog, the bit-rate tables, the
// equaliser presets, and the operations that rebuild the lists whose items
// depend on other choices.
#include "settings/settings.h"

#include <array>
#include <string>
#include <vector>

namespace kelvora {

using ItemList = std::vector<std::string>;

namespace items {
// The last item of the lossless targets' sample-rate, bit-depth and channel
// lists: the output keeps the source's format.
inline constexpr const char* SameAsSource = "Same as source";
extern const ItemList namerule;
extern const ItemList existing;       // what a conversion does when an output of its name exists
extern const ItemList cuecharset;     // the code pages of LegacyCodePages(), in its order
extern const ItemList outformat;      // the targets (OutputFormats), then "Cue"
extern const ItemList cutaction;
extern const ItemList replaygainalbum; // what an album is for the ReplayGain tags (ReplayGainGrouping order)
extern const ItemList normmode;       // the normaliser's modes
extern const ItemList loudtarget;     // the targets of LoudnessTargetLufs, then "Other"
extern const ItemList dither;         // DitherKind order
extern const ItemList playmode;
extern const ItemList skins;          // the built-in skins in skin-index order, then the desktop's own look
extern const ItemList equpresets;     // names of EqPresets
extern const ItemList wavesample, wavebit, wavechannel;
extern const ItemList mp3sample, mp3bit, mp3channel, mp3preset, mp3quality;
extern const ItemList wmasample, wmabit, wmachannel, wmacodec;
extern const ItemList oggsample, oggbit, oggchannel, oggnormalbitrate, oggminmaxbitrate;
extern const ItemList apesample, apebit, apechannel, apelevel;
extern const ItemList flacsample, flacbit, flacchannel, flaclevel;
extern const ItemList wpsample, wpbit, wpchannel, wpquality;
extern const ItemList mpcsample, mpcbit, mpcchannel, mpcmode, mpcformat, mpcpreset;
extern const ItemList aacsample, aacbit, aacchannel, aacformat, aacmpeg;
extern const ItemList opuschannel, opusmode, opusapplication;
extern const ItemList alacsample, alacbit, alacchannel;
extern const ItemList cueformat;      // the targets (OutputFormats)
} // namespace items

// Slider and spin-box ranges, both ends included, in the units of the field.
struct IntRange {
    int lo;
    int hi;
};
namespace ranges {
inline constexpr IntRange barskinhue{0, 360};
inline constexpr IntRange spinnorm{0, 100};
inline constexpr IntRange spinloudtarget{-40, -5};
inline constexpr IntRange spinparallel{1, 64};
inline constexpr IntRange barlowcut{0, 10000};
inline constexpr IntRange barhighcut{0, 10000};
inline constexpr IntRange barbandlowcut{0, 10000};
inline constexpr IntRange barbandhighcut{0, 10000};
inline constexpr IntRange bargain{-12, 12};
inline constexpr IntRange eqband{-90, 90}; // eq1..eq10
inline constexpr IntRange emp3abr{4, 320};
inline constexpr IntRange baroggquality{-200, 1000};
inline constexpr IntRange barwpbs{0, 239};
inline constexpr IntRange barwpks{24, 9600};
inline constexpr IntRange barmpcquality{0, 1000};
inline constexpr IntRange baraacquality{10, 500};
inline constexpr IntRange baraacabr{8, 256};
inline constexpr IntRange baraacbandwith{10000, 48000};
inline constexpr IntRange baropusbitrate{6, 510};
inline constexpr IntRange baropuscomplexity{0, 10};
inline constexpr IntRange ecuegrap{1, 10};
} // namespace ranges

// The MP3 bit rates in kbit/s; item i of every MP3 bit-rate list is entry i.
inline constexpr std::array<int, 18> BitrateTable{8,  16, 24,  32,  40,  48,  56,  64,  80,
                                                  96, 112, 128, 144, 160, 192, 224, 256, 320};
// The value of each [ogg] normalbitrate item in kbit/s; the minimum and
// maximum lists put "Don't Care" before these.
inline constexpr std::array<int, 14> OggBitrateTable{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
// Sample rates of the [wma] sample list.
inline constexpr std::array<int, 9> WmaSampleRates{8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};

// Slider positions of eq1..eq10 for each preset of items::equpresets.
extern const std::array<std::array<int, 10>, 19> EqPresets;

// What the options dialog shows when the WMA encoder offers nothing.
inline constexpr const char* NoWmaCodecMessage = "No Codec on this settings";

// Rebuilds the MP3 bit-rate items for mp3samplecom (8, 14 or 18 items) and
// chooses the default CBR rate with the minimum one below and the maximum
// one above it.
void FillMp3BitrateLists(Settings& s);

// Rebuilds the WMA lists from the encoder for the chosen rate, depth,
// channels, codec and mode: the CBR rates when cwmavbr is off, else the
// quality levels; chooses item 0 of a list that has items. False when the
// encoder offers nothing (both lists are then empty and unchosen).
bool FillWmaRateLists(Settings& s);

// Sets eq1..eq10 from the chosen preset; no choice leaves them as they are.
void ApplyEqPreset(Settings& s);

// Shortest decimal form of position / divisor: 275/100 "2.75", 500/100 "5",
// -150/100 "-1.5", 1/100 "0.01".
std::string FormatFraction(int position, int divisor);

} // namespace kelvora
