#include "catalogue/decoderkind.h"

#include "audio_backend/openers.h"

#include <algorithm>
#include <array>

namespace kelvora {

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ExtensionOf(const std::filesystem::path& path) {
    std::string name = path.filename().string();
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string{} : name.substr(dot);
}

namespace {

struct KindGroup {
    std::array<std::string_view, 10> extensions;
    DecoderKind kind;
};

// In the order the probe tests them.
constexpr KindGroup kKindGroups[] = {
    {{".MID", ".MIDI", ".RMI", ".KAR"}, kinds::Midi},
    {{".AC3"}, kinds::Ac3},
    {{".CDA"}, kinds::CdTrack},
    {{".TTA"}, kinds::Tta},
    {{".OFR"}, kinds::OptimFrog},
    {{".FLAC", ".FLA"}, kinds::Flac},
    {{".SPX"}, kinds::Speex},
    {{".WMA"}, kinds::Wma},
    {{".APE"}, kinds::Ape},
    {{".MPC", ".MP+", ".MPP"}, kinds::Musepack},
    // .f4a and .f4b are MP4 audio by other names; .m4v, .f4v and .lrv MP4
    // video, whose sound is read.
    {{".MP4", ".M4A", ".ALE", ".ALAC", ".M4B", ".F4A", ".F4B", ".M4V", ".F4V", ".LRV"}, kinds::Mp4},
    {{".AAC", ".ADTS"}, kinds::Aac},
    {{".WV", ".WVP"}, kinds::WavPack},
    {{".AIX"}, kinds::Aix},
    {{".ADX"}, kinds::Adx},
    {{".XM", ".IT", ".S3M", ".MOD", ".MTM", ".UMX"}, kinds::Module},
    {{".OPUS"}, kinds::Opus},
    {{".OGA"}, kinds::Ogg},
};

// Taken by every route besides the classic sets: Ogg Opus and Ogg audio,
// and the other names of MPEG audio, AAC, WavPack and MP4.
constexpr std::string_view kLaterExtensions[] = {".opus", ".oga", ".mpga", ".adts", ".wvp",
                                                 ".f4a",  ".f4b", ".m4v",  ".f4v",  ".lrv"};

std::vector<std::string> WithLaterExtensions(std::vector<std::string> list) {
    list.insert(list.end(), std::begin(kLaterExtensions), std::end(kLaterExtensions));
    return list;
}

bool ListHas(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

DecoderKind KindOfExtension(std::string_view ext) {
    std::string upper = UpperCase(ext);
    for (const auto& group : kKindGroups)
        for (auto candidate : group.extensions)
            if (!candidate.empty() && candidate == upper) return group.kind;
    return kinds::Core;
}

bool IsMp4Group(std::string_view ext) { return KindOfExtension(ext) == kinds::Mp4; }

uint32_t PurposeFlags(DecoderKind kind, ChannelPurpose purpose) {
    using namespace flags;
    if (kind == kinds::Module) {
        switch (purpose) {
        case ChannelPurpose::Probe:
        case ChannelPurpose::Playback: return MusicPrescan;
        case ChannelPurpose::WaveView:
        case ChannelPurpose::Decode: return StreamDecode | MusicPrescan | SampleFloat;
        }
    }
    if (kind == kinds::CdTrack) {
        switch (purpose) {
        case ChannelPurpose::Probe:
        case ChannelPurpose::Playback: return StreamAutoFree;
        case ChannelPurpose::WaveView: return StreamDecode;
        case ChannelPurpose::Decode: return StreamDecode | SampleFloat;
        }
    }
    switch (purpose) {
    case ChannelPurpose::Probe:
    case ChannelPurpose::Playback: return 0;
    case ChannelPurpose::WaveView: return StreamDecode;
    case ChannelPurpose::Decode: return StreamDecode | SampleFloat;
    }
    return 0;
}

int PurposeMidiRate(ChannelPurpose purpose) { return purpose == ChannelPurpose::Playback ? 44100 : 0; }

std::unique_ptr<Channel> OpenChannel(DecoderKind kind, const std::filesystem::path& path, ChannelPurpose purpose) {
    const uint32_t f = PurposeFlags(kind, purpose);
    const bool probe = purpose == ChannelPurpose::Probe;
    auto ffmpeg = [&](FFmpegFamily family) { return StreamCreateFile(family, path, f, probe); };
    switch (kind) {
    case kinds::Core: return ffmpeg(FFmpegFamily::Core);
    case kinds::Wma: return ffmpeg(FFmpegFamily::Wma);
    case kinds::Flac: return ffmpeg(FFmpegFamily::Flac);
    case kinds::Ape: return ffmpeg(FFmpegFamily::Ape);
    case kinds::WavPack: return ffmpeg(FFmpegFamily::WavPack);
    case kinds::Musepack: return ffmpeg(FFmpegFamily::Musepack);
    case kinds::CdTrack: return CdStreamCreateFile(path, f);
    case kinds::Mp4: return ffmpeg(FFmpegFamily::Mp4);
    case kinds::Aac: return ffmpeg(FFmpegFamily::RawAac);
    case kinds::Ac3: return ffmpeg(FFmpegFamily::Ac3);
    case kinds::Alac: return ffmpeg(FFmpegFamily::Alac);
    case kinds::Midi: return MidiStreamCreateFile(path, f, PurposeMidiRate(purpose));
    case kinds::OptimFrog: return nullptr; // no open decoder exists
    case kinds::Speex: return ffmpeg(FFmpegFamily::Speex);
    case kinds::Tta: return ffmpeg(FFmpegFamily::Tta);
    case kinds::Adx: return ffmpeg(FFmpegFamily::Adx);
    case kinds::Aix: return ffmpeg(FFmpegFamily::Aix);
    case kinds::Module: return MusicLoad(path, f);
    case kinds::Opus: return ffmpeg(FFmpegFamily::Opus);
    case kinds::Ogg: return ffmpeg(FFmpegFamily::Ogg);
    default: return nullptr;
    }
}

const std::vector<std::string>& DropExtensions() {
    static const std::vector<std::string> list = WithLaterExtensions({
        ".wv",  ".ofr", ".aac", ".mp4",  ".m4a", ".flac", ".fla", ".spx", ".mpc", ".mp+", ".mpp", ".wav",
        ".ape", ".mp3", ".mp2", ".mp1",  ".ogg", ".wma",  ".tta", ".ac3", ".cda", ".mid", ".midi", ".rmi",
        ".kar", ".m4b", ".adx", ".aix",  ".aiff", ".xm",  ".it",  ".s3m", ".mod", ".mtm", ".umx", ".cue"});
    return list;
}

const std::vector<std::string>& ScanExtensions() {
    static const std::vector<std::string> list = WithLaterExtensions({
        ".wv",  ".ofr", ".aac", ".mp4", ".m4a", ".flac", ".fla", ".spx",  ".mpc", ".mp+", ".mpp", ".wav", ".ape", ".mp3",
        ".mp2", ".mp1", ".ogg", ".wma", ".tta", ".ac3",  ".cda", ".mid", ".midi", ".rmi", ".kar", ".m4b", ".cue"});
    return list;
}

bool IsSupportedFile(const std::filesystem::path& path) { return ListHas(ScanExtensions(), LowerCase(ExtensionOf(path))); }

bool IsDroppable(const std::filesystem::path& path) { return ListHas(DropExtensions(), LowerCase(ExtensionOf(path))); }

std::string TypeText(std::string_view ext) {
    if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    return UpperCase(ext);
}

std::string IconKey(std::string_view ext) {
    if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    return LowerCase(ext);
}

std::string DialogFilter() {
    return std::string(
               "All Support Files|*.wav;*.aiff;*.xm;*.it;*.umx;*.s3m;*.mod;*.mtm;*.m4b;*.ogg;*.mp3;*.mp2;*.mp1;*.wma;"
               "*.ape;*.mpc;*.mp+;*.mpp;*.spx;*.flac;*.fla;*.aac;*.mp4;*.m4a;*.ofr;*.wv;*.cue;*.tta;*.ac3;*.cda;*.mid;"
               "*.midi;*.rmi;*.kar;*.aix;*.adx;*.opus;*.oga;*.mpga;*.adts;*.wvp;*.f4a;*.f4b;*.m4v;*.f4v;*.lrv|WAV Files(*.wav)|*.wav|MP3 Files(*.mp3;*.mp2;*.mp1)|*.mp3;*.mp2;*.mp1|"
               "OGG Files(*.ogg)|*.ogg|WMA Files(*.wma)|*.wma|APE Files(*.ape)|*.ape|MPC Files(*.mpc;*.mp+;*.mpp)|"
               "*.mpc;*.mp+;*.mpp|Speex Files(*.spx)|*.spx|Flac File(*.flac;*.fla)|*.flac;*.fla|"
               "AAC File(*.aac,*.mp4,*.m4a)|*.aac;*.mp4;*.m4a;*.m4b|OptimFROG Files(*.ofr)|*.ofr|"
               "WavPack Files(*.wv)|*.wv|CUE Files(*.cue)|*.cue|TTA Files(*.tta)|*.tta|AC3 Files(*.ac3)|*.ac3|"
               "CD Track(*.cda)|*.cda|Midi Files(*.mid;*.midi;*.rmi;*.kar)|*.mid;*.midi;*.rmi;*.kar|"
               "ADX File(*.adx)|*.adx|AIX File(*.aix)|*.aix") +
           "|MOD Musica(*.xm;*.it;*.s3m;*.mod;*.mtm;*.umx)|*.xm;*.it;*.s3m;*.mod;*.mtm;*.umx";
}

} // namespace kelvora
