#pragma once
// The converter's settings: one field per control of the options dialog.
// List choices are 0-based item indexes, -1 when nothing is chosen; check
// boxes and radio buttons are bools; sliders and spin boxes hold their
// positions, in the units and ranges given in settingslists.h.
#include <string>
#include <vector>

namespace kelvora {

// The place of "Cue" in the default-format list: after the first nine
// targets, where it was before the later ones came; they follow it.
inline constexpr int kDefaultCueItem = 9;

struct Settings {
    // The loudness a conversion's fixed gain aims at when the normaliser
    // is switched on in its loudness-target mode; nothing otherwise.
    bool LoudnessTargetOn() const { return cnorm && normmodecom == 1; }
    // The normaliser in its adaptive mode, the peak follower of the effects chain.
    bool AdaptiveNormaliserOn() const { return cnorm && normmodecom != 1; }
    double LoudnessTargetLufs() const;

    // [output]
    std::string efolder;          // output folder, with a trailing "/"
    int namecom = 0;
    // Naming rule 3: fields between % (see OutputPattern), "/" makes folders.
    std::string enamepattern = "%albumartist%/%album%/[%disc%-]%track% %title%";
    // Entries added through a folder go to the same subfolder of the output folder.
    bool ckeepfolders = false;
    // An output of the name exists: 0 number the new one, 1 replace it, 2 skip
    // the entry when it is done (newer than its source, of the source's length).
    int existingcom = 1;
    bool coverwrite = true;       // follows existingcom: off only when numbering
    bool cverifypcm = true;       // lossless outputs decoded whole and compared with what was encoded
    bool copen = true;
    bool ctag = true;
    int spinparallel = 1;         // entries a batch converts at once; DefaultSettings: one per core
    bool ccopycompanions = false; // cover pictures (and sheets, when names are kept) go beside the outputs
    bool ctrashsources = false;   // a source whose outputs all passed goes to the desktop's trash

    // [misc]
    int cdefaultformatcom = 1;
    int cpartcom = 0;
    int playmodecom = 2;
    std::string esf2;             // MIDI sound font path
    int barskinhue = 0;           // 0..360
    int skincom = 1;
    bool callowdamaged = false;   // keep outputs that lost more than a second to damaged source frames

    // [dsp]
    bool cnorm = false;           // off for a new user: a conversion keeps the samples unless asked
    int spinnorm = 94;            // 0..100 percent of full scale
    int normmodecom = 0;          // items::normmode: the adaptive peak follower, or one gain to a loudness target
    int loudtargetcom = 2;        // items::loudtarget: -14, -16, -18, -23 LUFS, or spinloudtarget
    int spinloudtarget = -20;     // LUFS, the target of loudtargetcom's last item
    bool clowpass = false;
    int barlowcut = 5000;         // 0..10000, hundredths of a percent
    bool chighpass = false;
    int barhighcut = 5000;        // 0..10000, hundredths of a percent
    bool cbandpass = false;
    int barbandlowcut = 2000;     // 0..10000 Hz
    int barbandhighcut = 8000;    // 0..10000 Hz
    bool creplaygain = false;     // outputs get ReplayGain tags measured on the audio given to the encoder
    int replaygainalbumcom = 1;   // items::replaygainalbum: none, by folder or CUE image, the whole run
    int dithercom = 1;            // items::dither (DitherKind): where samples are rounded to fewer bits

    // [equ]
    bool ceq = false;
    int equcom = 0;
    int bargain = 0;              // -12..12
    // Band sliders, -90..90 (gain = -position / 5 dB: -90 is +18 dB); not stored, set from the preset.
    int eq1 = 0, eq2 = 0, eq3 = 0, eq4 = 0, eq5 = 0, eq6 = 0, eq7 = 0, eq8 = 0, eq9 = 0, eq10 = 0;

    // [wave]
    // The lossless targets keep the source's format by default ("Same as source").
    int wavsamplecom = 9;
    int wavbitcom = 4;
    int wavchannelcom = 2;

    // [mp3]
    int mp3samplecom = 5;
    int mp3bitcom = 1;
    int mp3channelcom = 3;
    bool cmp3preset = true;
    int mp3presetcom = 1;
    bool cmp3cbr = false;
    int mp3cbrbitratecom = 11;
    bool cmp3vbr = false;
    int mp3minbitratecom = 10;
    int mp3maxbitratecom = 12;
    int mp3qualitycom = 4;
    bool cmp3abr = false;
    int emp3abr = 128;            // 4..320 kbit/s
    bool cmp3crc = false;
    bool cmp3copy = false;
    bool cmp3non = false;
    // The items (kbit/s) of the three MP3 bit-rate lists, rebuilt for the
    // MP3 sample rate by FillMp3BitrateLists.
    std::vector<int> mp3bitrateitems;

    // [wma]
    int wmasamplecom = 5;
    int wmabitcom = 1;
    int wmachannelcom = 1;
    int wmacodeccom = 0;
    bool cwmacbr = true;
    int wmacbrbitratecom = 0;
    bool cwmavbr = false;
    int wmaqualitycom = 0;
    // What the WMA encoder offers for the chosen format (FillWmaRateLists):
    // CBR rates in kbit/s, VBR quality levels.
    std::vector<int> wmacbrbitrateitems;
    std::vector<int> wmaqualityitems;

    // [ogg]
    int oggsamplecom = 5;
    int oggbitcom = 1;
    int oggchannelcom = 2;        // "Same as source": up to 8 channels
    bool coggquality = true;
    int baroggquality = 275;      // -200..1000, hundredths
    bool coggaverage = false;
    int oggnorbitratecom = 8;
    int oggminbitratecom = 0;
    int oggmaxbitratecom = 0;

    // [ape]
    int apesamplecom = 9;
    int apebitcom = 2;
    int apechannelcom = 2;
    int apelevelcom = 2;
    bool capeverify = true;       // APE outputs decoded whole for the lossless check (APE stores no MD5 of its samples)

    // [flac] sample rate and depth; [falc] channels and level
    int flacsamplecom = 8;
    int flacbitcom = 3;
    int flacchannelcom = 2;
    int flaclevelcom = 2;

    // [wavpack]
    int wpsamplecom = 8;
    int wpbitcom = 3;
    int wpchannelcom = 3;
    bool cwpcompress = false;
    int wpqualitycom = 0;
    bool cwpbs = true;
    int barwpbs = 239;            // 0..239, tenths of a bit per sample
    bool cwpks = false;
    int barwpks = 9600;           // 24..9600 kbit/s

    // [mpc]
    int mpcsamplecom = 1;
    int mpcbitcom = 1;
    int mpcchannelcom = 1;
    int mpccmodecom = 5;
    int mpcformatcom = 0;
    bool cmpcpreset = true;
    int mpcpresetcom = 3;
    bool cmpccustomset = false;
    int barmpcquality = 500;      // 0..1000, hundredths

    // [aac]
    int aacsamplecom = 5;
    int aacbitcom = 1;
    int aacchannelcom = 2;        // "Same as source": up to 8 channels
    int aacformatcom = 0;
    int aacmpegcom = 0;
    bool caacvbr = true;
    int baraacquality = 100;      // 10..500
    bool caacabr = false;
    int baraacabr = 128;          // 8..256 kbit/s
    bool caacbandwith = false;
    int baraacbandwith = 16000;   // 10000..48000 Hz

    // [opus] (always 48000 Hz, fed as float)
    int opuschannelcom = 2;       // "Same as source": up to 8 channels
    int baropusbitrate = 128;     // 6..510 kbit/s
    int opusmodecom = 0;          // VBR, constrained VBR, CBR
    int baropuscomplexity = 10;   // 0..10
    int opusapplicationcom = 0;   // audio, voip, lowdelay

    // [alac]
    int alacsamplecom = 8;        // "Same as source"
    int alacbitcom = 2;           // "Same as source"
    int alacchannelcom = 2;       // "Same as source"

    // [cue]
    int cueformatcom = 4;
    std::string ecuename = "CDImage.ape";
    bool ccuegrap = true;
    int ecuegrap = 2;             // 1..10 seconds
    bool ccueape2 = false;
    bool ccuemfile = false;
    int cuecharsetcom = 0;        // code page of sheets that are not Unicode; 0: detect

    // The target of a joined image (a TargetFormats code).
    int CueImageTarget() const { return cueformatcom + 1; }
    void SetCueImageTarget(int target) { cueformatcom = target - 1; }
    // The chosen image format can carry its sheet in an APE tag.
    bool CueImageTakesSheet() const;
    // A join puts the sheet into the image: asked for, and the image can.
    bool CueSheetInsideImage() const { return ccueape2 && CueImageTakesSheet(); }
    // The AAC target writes a bare AAC stream, not an MP4 file.
    bool AacRawStream() const { return aacformatcom == 0; }
    // The target of the toolbar's Convert (a TargetFormats code); 0 when the
    // choice is "Cue" or none.
    int DefaultTarget() const;
    // The toolbar's Convert runs "Convert to CUE" (the item after the
    // first nine targets, kDefaultCueItem; the later targets follow it).
    bool DefaultIsConvertToCue() const;
    // Naming rule 1: outputs are "Track" + running number.
    bool NamesByTrackNumber() const { return namecom == 1; }
    // Naming rule 2: a CUE track's output starts with its sheet number.
    bool NamesByCueNumberAndTitle() const { return namecom == 2; }
    // Naming rule 3: the name comes from enamepattern.
    bool NamesByPattern() const { return namecom == 3; }
    // An entry whose output is already there and done is left alone.
    bool SkipsDoneOutputs() const { return existingcom == 2; }
    // Cut mode converts the selection (the default action), not all but it.
    bool CutConvertsSelection() const { return cpartcom != 1; }

    // Band slider by 0-based band number (eq1 is band 0).
    int& EqBand(int band);
    int EqBand(int band) const;

    bool operator==(const Settings&) const = default;
};

// The settings as the options dialog starts: every default, the output folder
// set to musicFolder (the user's music folder with a trailing "/"), the MP3
// bit-rate lists built for the default MP3 sample rate. The WMA lists stay
// empty until FillWmaRateLists runs.
Settings DefaultSettings(const std::string& musicFolder);
// The same with the music folder of this user (UserMusicFolder).
Settings DefaultSettings();
// The default of spinparallel: the number of cores, within its range.
int DefaultParallelCount();

} // namespace kelvora
