#include "settings/outputformats.h"

#include "audio_backend/wmaencoder.h"
#include "settings/encodercommandlines.h"

#include <array>

namespace kelvora {

namespace {

constexpr std::array<int, 9> kWavRates{8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000, 192000};
constexpr std::array<int, 9> kWmaRates{8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
constexpr std::array<int, 8> kUpTo96k{8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
constexpr std::array<int, 3> kMpcRates{32000, 44100, 48000};
constexpr std::array<int, 1> kOpusRates{48000};
// Opus takes float: the mixer hands it on unrounded.
constexpr std::array<int, 1> kFloatBits{32};
constexpr std::array<int, 4> kBits8to32{8, 16, 24, 32};
constexpr std::array<int, 3> kBits8to24{8, 16, 24};
constexpr std::array<int, 2> kBits8and16{8, 16};
constexpr std::array<int, 2> kBits16and24{16, 24};
// "WMA Standard", "WMA Pro", "WMA Pro(24bit)"
constexpr std::array<uint32_t, 3> kWmaCodecs{wmaflags::Standard, wmaflags::Pro, wmaflags::Pro24};
constexpr std::span<const int> kFirstSevenRates(kWavRates.data(), 7); // 8000 .. 48000

// Tag kinds of the tag transfer (the TagSaver's numbering).
constexpr int32_t kNoTag = -1, kMp3Id3v2 = 2, kApeOfApe = 3, kFlacComments = 6, kWavPackApe = 8, kWmaTag = 15,
                  kOggComments = 16, kMpcApe = 18, kAacApe = 21, kMp4Atoms = 24;

// An APE tag appended to a RIFF, ASF or Ogg stream, or inside an MP4 box
// tree, is not part of the format: players ignore it or call the file
// damaged. Only files whose readers look for an APE tag at the end carry
// the sheet there.
constexpr OutputContainer kWav[]{{".wav", kNoTag, false}};
constexpr OutputContainer kMp3[]{{".mp3", kMp3Id3v2, true}};
constexpr OutputContainer kWma[]{{".wma", kWmaTag, false}};
constexpr OutputContainer kOgg[]{{".ogg", kOggComments, false}};
constexpr OutputContainer kApe[]{{".ape", kApeOfApe, true}};
constexpr OutputContainer kFlac[]{{".flac", kFlacComments, true}};
constexpr OutputContainer kWavPack[]{{".wv", kWavPackApe, true}};
constexpr OutputContainer kMpc[]{{".mpc", kMpcApe, true}, {".mp+", kMpcApe, true}, {".mpp", kMpcApe, true}};
constexpr OutputContainer kAac[]{
    {".aac", kAacApe, true}, {".mp4", kMp4Atoms, false}, {".m4a", kMp4Atoms, false}, {".m4b", kMp4Atoms, false}};
constexpr OutputContainer kOpus[]{{".opus", kOggComments, false}};
constexpr OutputContainer kAlac[]{{".m4a", kMp4Atoms, false}};

using S = Settings;
using C = ChannelRule;
using E = EncoderKind;

// Channel limits are the formats' own (WAVE_FORMAT_EXTENSIBLE, FLAC, WavPack,
// Vorbis and AAC channel layouts up to 7.1); MP3, WMA 9 Standard and MPC are
// stereo formats; tools/mac writes mono and stereo, the only APE layouts
// FFmpeg reads.
constexpr OutputFormat kFormats[]{
    {TargetWav, "wav", "WAV", "WAVE", "WAV", "WAV", "WAVE", true, E::WavWriter, 8, 0, kWavRates, &S::wavsamplecom, kBits8to32,
     &S::wavbitcom, &S::wavchannelcom, C::IndexPlusOne, kWav, nullptr, nullptr, "Convert to WAVE", "Convert to WAVE"},
    {TargetMp3, "mp3", "MP3", "MP3", "MP3", "MP3", "MP3", false, E::Program, 2, 48000, kFirstSevenRates, &S::mp3samplecom,
     kBits8and16, &S::mp3bitcom, &S::mp3channelcom, C::Mp3Mode, kMp3, nullptr, Mp3CommandLine, "Convert to MP3", "Convert to MP3"},
    {TargetWma, "wma", "WMA", "WMA", "WMA", "WMA", "WMA", false, E::WmaLibrary, 2, 96000, kWmaRates, &S::wmasamplecom, kBits8to24,
     &S::wmabitcom, &S::wmachannelcom, C::IndexPlusOne, kWma, nullptr, nullptr, "Convert to WMA", "Convert to WMA", kWmaCodecs, &S::wmacodeccom},
    {TargetOgg, "ogg", "OGG", "OGG", "OGG", "OGG", "OGG", false, E::Program, 8, 192000, kFirstSevenRates, &S::oggsamplecom,
     kBits8and16, &S::oggbitcom, &S::oggchannelcom, C::IndexPlusOneOrSource, kOgg, nullptr, OggCommandLine, "Convert to OGG", "Convert to OGG"},
    {TargetApe, "ape", "APE", "APE", "APE", "APE", "", true, E::Program, 2, 0, kWavRates, &S::apesamplecom, kBits16and24,
     &S::apebitcom, &S::apechannelcom, C::IndexPlusOne, kApe, nullptr, ApeCommandLine, "Convert to APE", "Convert to APE"},
    {TargetFlac, "flac", "FLAC", "FLAC", "FLAC", "FLAC", "FLAC", true, E::Flac, 8, 655350, kUpTo96k, &S::flacsamplecom, kBits8to24,
     &S::flacbitcom, &S::flacchannelcom, C::IndexPlusOne, kFlac, nullptr, FlacCommandLine, "Convert to FLAC", "Convert to FLAC"},
    {TargetWavPack, "wavpack", "WAVPACK", "WAVPACK", "WavPack", "WavPack", "WavPack", true, E::Program, 8, 0, kUpTo96k, &S::wpsamplecom,
     kBits8to24, &S::wpbitcom, &S::wpchannelcom, C::WavPackMode, kWavPack, nullptr, WavpackCommandLine, "Convert to WavPack", "Convert to WavPAck"},
    {TargetMpc, "mpc", "MPC", "MPC", "MPC", "MPC", "MPC", false, E::Program, 2, 48000, kMpcRates, &S::mpcsamplecom, kBits8to32,
     &S::mpcbitcom, &S::mpcchannelcom, C::IndexPlusOne, kMpc, &S::mpcformatcom, MpcCommandLine, "Convert to MPC", "Convert to MPC"},
    {TargetAac, "aac", "AAC/MP4", "AAC/MP4", "AAC/MP4/M4A/M4B", "AAC/MP4", "AAC/MP4", false, E::Program, 8, 96000, kUpTo96k,
     &S::aacsamplecom, kBits8to32, &S::aacbitcom, &S::aacchannelcom, C::IndexPlusOneOrSource, kAac, &S::aacformatcom, AacCommandLine, "Convert to AAC/MP4", "Convert  to AAC/MP4"},
    // Opus resamples everything to 48 kHz; its surround mapping holds 8.
    {TargetOpus, "opus", "OPUS", "OPUS", "Opus", "Opus", "Opus", false, E::OpusLibrary, 8, 48000, kOpusRates, nullptr, kFloatBits,
     nullptr, &S::opuschannelcom, C::IndexPlusOneOrSource, kOpus, nullptr, nullptr, "Convert to Opus", "Convert to Opus"},
    {TargetAlac, "alac", "ALAC", "ALAC", "ALAC", "ALAC", "ALAC", true, E::AlacLibrary, 8, 384000, kUpTo96k, &S::alacsamplecom,
     kBits16and24, &S::alacbitcom, &S::alacchannelcom, C::IndexPlusOne, kAlac, nullptr, nullptr, "Convert to ALAC", "Convert to ALAC"},
};

} // namespace

const OutputContainer* OutputFormat::ContainerOf(const Settings& s) const {
    const int choice = ContainerChoice ? s.*ContainerChoice : 0;
    if (choice < 0 || static_cast<size_t>(choice) >= Containers.size()) return nullptr;
    return &Containers[static_cast<size_t>(choice)];
}

uint32_t OutputFormat::CodecOf(const Settings& s) const {
    if (Codecs.empty()) return 0;
    const int choice = CodecChoice ? s.*CodecChoice : 0;
    if (choice < 0 || static_cast<size_t>(choice) >= Codecs.size()) return Codecs.front();
    return Codecs[static_cast<size_t>(choice)];
}

std::span<const OutputFormat> OutputFormats() { return kFormats; }

const OutputFormat* FindOutputFormat(int target) {
    for (const OutputFormat& f : kFormats)
        if (f.Target == target) return &f;
    return nullptr;
}

const OutputFormat* FindOutputFormatNamed(std::string_view cliName) {
    for (const OutputFormat& f : kFormats)
        if (cliName == f.CliName) return &f;
    return nullptr;
}

std::string OutputFormatNames() {
    std::string names;
    for (const OutputFormat& f : kFormats) names += (names.empty() ? "" : "|") + std::string(f.CliName);
    return names;
}

} // namespace kelvora
