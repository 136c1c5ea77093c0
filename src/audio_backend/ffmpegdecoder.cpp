#include "audio_backend/ffmpegdecoder.h"

#include "audio_backend/ffmpeglog.h"
#include "audio_backend/musepackheader.h"
#include "audio_backend/oggopusheader.h"
#include "tags/tmpegplus.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

namespace {

// Demuxers each family may use. Probing picks the demuxer first and nothing
// outside this list ever reads the file: playlist and concatenating demuxers
// (hls, concat, ...) would otherwise open other paths named inside a file.
std::string_view DemuxersOf(FFmpegFamily family) {
    switch (family) {
    case FFmpegFamily::Core: return "wav,aiff,mp3,ogg";
    case FFmpegFamily::Wma: return "asf";
    case FFmpegFamily::Flac: return "flac,ogg";
    case FFmpegFamily::Ape: return "ape";
    case FFmpegFamily::WavPack: return "wv";
    case FFmpegFamily::Musepack: return "mpc,mpc8";
    case FFmpegFamily::Mp4: return "mov";
    case FFmpegFamily::RawAac: return "aac";
    case FFmpegFamily::Ac3: return "ac3,eac3";
    case FFmpegFamily::Alac: return "mov,caf";
    case FFmpegFamily::Speex: return "ogg";
    case FFmpegFamily::Tta: return "tta";
    case FFmpegFamily::Adx: return "adx";
    case FFmpegFamily::Aix: return "aix";
    case FFmpegFamily::Opus: return "ogg";
    case FFmpegFamily::Ogg: return "ogg";
    }
    return {};
}

// Calls f for each name of a comma-separated list until it returns true.
template <typename F>
bool AnyName(std::string_view list, F f) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (f(list.substr(0, comma))) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// A demuxer's name may list several (the MP4 one is "mov,mp4,m4a,...").
bool DemuxerIs(const char* name, std::string_view wanted) {
    return AnyName(name ? name : "", [&](std::string_view part) { return part == wanted; });
}

bool DemuxerAllowed(FFmpegFamily family, const char* name) {
    return AnyName(DemuxersOf(family), [&](std::string_view wanted) { return DemuxerIs(name, wanted); });
}

// The signatures that name a demuxer without doubt: a file that starts so is
// read by that demuxer (content probing picks the same one for it).
struct Signature {
    const char* demuxer;
    int offset;
    std::string_view bytes;
    int offset2;           // a second part, where the first is a container's
    std::string_view bytes2; // (RIFF, FORM), empty when none
};

constexpr Signature kSignatures[] = {
    {"wav", 0, "RIFF", 8, "WAVE"},
    {"wav", 0, "RF64", 8, "WAVE"},
    {"wav", 0, "BW64", 8, "WAVE"},
    {"aiff", 0, "FORM", 8, "AIFF"},
    {"aiff", 0, "FORM", 8, "AIFC"},
    {"flac", 0, "fLaC", 0, {}},
    {"ogg", 0, "OggS", 0, {}},
    {"ape", 0, "MAC ", 0, {}},
    {"wv", 0, "wvpk", 0, {}},
    {"tta", 0, "TTA1", 0, {}},
    {"mpc", 0, "MP+", 0, {}},
    {"mpc8", 0, "MPCK", 0, {}},
    {"caf", 0, "caff", 0, {}},
    {"mov", 4, "ftyp", 0, {}},
    {"aac", 0, "ADIF", 0, {}},
    {"asf", 0, std::string_view("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16), 0, {}},
};

bool HasAt(const uint8_t* head, int have, int offset, std::string_view bytes) {
    return offset + static_cast<int>(bytes.size()) <= have &&
           std::memcmp(head + offset, bytes.data(), bytes.size()) == 0;
}

// Bytes of the MPEG audio frame whose header is at p, 0 when p holds none.
int MpegFrameBytes(const uint8_t* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
    const int version = (p[1] >> 3) & 3; // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    const int layer = 4 - ((p[1] >> 1) & 3); // 1, 2, 3; 4 is reserved
    const int rateIndex = p[2] >> 4, freqIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    if (version == 1 || layer == 4 || rateIndex == 0 || rateIndex == 15 || freqIndex == 3) return 0;
    static constexpr int kKbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int kRates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int rate = kRates[freqIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitRate = kKbps[mpeg1 ? 0 : 1][layer - 1][rateIndex] * 1000;
    if (layer == 1) return (12 * bitRate / rate + padding) * 4;
    return (layer == 3 && !mpeg1 ? 72 : 144) * bitRate / rate + padding;
}

// Bytes of the ADTS frame whose header is at p, 0 when p holds none.
int AdtsFrameBytes(const uint8_t* p) {
    if (p[0] != 0xFF || (p[1] & 0xF6) != 0xF0) return 0;
    const int bytes = ((p[3] & 3) << 11) | (p[4] << 3) | (p[5] >> 5);
    return bytes >= 7 ? bytes : 0;
}

// The demuxer of a stream of frames that starts at `at` (after an ID3v2
// tag, if any): two whole frames in a row, the second like the first, name
// it without doubt.
template <typename FrameBytes>
bool TwoFramesAt(AVIOContext* io, int64_t at, FrameBytes frameBytes) {
    uint8_t first[8], second[8];
    if (avio_seek(io, at, SEEK_SET) != at || avio_read(io, first, sizeof first) != sizeof first) return false;
    const int length = frameBytes(first);
    if (length <= 0 || avio_seek(io, at + length, SEEK_SET) != at + length ||
        avio_read(io, second, sizeof second) != sizeof second)
        return false;
    // The same sync, version, layer and sample rate.
    return frameBytes(second) > 0 && first[1] == second[1] && (first[2] & 0x0C) == (second[2] & 0x0C);
}

int64_t Id3v2Bytes(const uint8_t* head, int have) {
    if (have < 10 || std::memcmp(head, "ID3", 3) != 0 || head[3] == 0xFF || head[4] == 0xFF ||
        ((head[6] | head[7] | head[8] | head[9]) & 0x80))
        return 0;
    const int64_t size = (int64_t{head[6]} << 21) | (head[7] << 14) | (head[8] << 7) | head[9];
    return 10 + size + ((head[5] & 0x10) ? 10 : 0);
}

// The first bytes of a file, up to `bytes`.
std::vector<uint8_t> FileHead(const std::filesystem::path& path, size_t bytes) {
    std::vector<uint8_t> head(bytes);
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(bytes));
    head.resize(file ? bytes : static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return head;
}

// What a WAV's header says of its samples: the format, the data chunk's
// size and the "fact" chunk's sample count, from the first 64 KiB.
struct WaveLayout {
    int BlockAlign = 0;
    int64_t DataBytes = -1; // -1: no data chunk, or the size a writer that cannot seek back leaves
    int64_t FactFrames = -1; // -1: no fact chunk
};

WaveLayout ReadWaveLayout(const std::filesystem::path& path) {
    WaveLayout layout;
    const std::vector<uint8_t> head = FileHead(path, 1 << 16);
    const int have = static_cast<int>(head.size());
    if (!HasAt(head.data(), have, 0, "RIFF") || !HasAt(head.data(), have, 8, "WAVE")) return layout;
    for (int64_t at = 12; at + 8 <= have;) {
        const uint8_t* chunk = head.data() + at;
        const uint32_t size = AV_RL32(chunk + 4);
        if (HasAt(chunk, 4, 0, "fmt ") && at + 22 <= have) layout.BlockAlign = AV_RL16(chunk + 20);
        if (HasAt(chunk, 4, 0, "fact") && size >= 4 && at + 12 <= have) layout.FactFrames = AV_RL32(chunk + 8);
        if (HasAt(chunk, 4, 0, "data")) {
            // 0, 0xFFFFFFFF and sox's 0x7FFFF000 are what writers that
            // cannot seek back leave; a 64-bit form keeps its size elsewhere.
            if (size != 0 && size < 0x7FFFF000u) layout.DataBytes = size;
            break;
        }
        at += 8 + int64_t{size} + (size & 1);
    }
    return layout;
}

// The frames a PCM WAV's data chunk holds; -1 where it does not say.
int64_t WaveDataFrames(const std::filesystem::path& path) {
    const WaveLayout layout = ReadWaveLayout(path);
    if (layout.BlockAlign <= 0 || layout.DataBytes < 0) return -1;
    return layout.DataBytes / layout.BlockAlign;
}

// The frames a WAV of a compressed codec holds: its fact chunk's count,
// which the last block's padding overruns (ADPCM blocks are decoded
// whole); for codecs of a fixed size per sample, without one, its data
// chunk's. -1 where neither says.
int64_t WaveCodecFrames(const std::filesystem::path& path, AVCodecID id) {
    const WaveLayout layout = ReadWaveLayout(path);
    if (layout.FactFrames > 0) return layout.FactFrames;
    if (av_get_exact_bits_per_sample(id) == 8 && layout.BlockAlign > 0 && layout.DataBytes >= 0)
        return layout.DataBytes / layout.BlockAlign;
    return -1;
}

// The samples a Musepack stream header says the stream holds: SV8's count
// less its leading silence, SV7's frames less the unused end of the last
// one and the synthesis delay; -1 where there is none.
int64_t MusepackSamples(const std::filesystem::path& path) {
    const std::vector<uint8_t> head = FileHead(path, 1 << 16);
    const int64_t tag = Id3v2Bytes(head.data(), static_cast<int>(head.size()));
    if (tag >= std::ssize(head)) return -1;
    const size_t size = std::min<size_t>(head.size() - static_cast<size_t>(tag), TMPEGplus::kHeadBytes);
    if (const std::optional<int64_t> sv7 = MusepackSv7Samples(head.data() + tag, size)) return *sv7;
    TMPEGplus header;
    const std::string_view bytes(reinterpret_cast<const char*>(head.data()) + tag, size);
    if (!header.Parse(bytes) || header.StreamVersion != 8 || header.Samples <= 0) return -1;
    return header.Samples;
}

// The demuxer that a file of frames (MPEG audio, ADTS, AC-3) starts with.
const char* FramedDemuxer(FFmpegFamily family, AVIOContext* io, const uint8_t* head, int have) {
    switch (family) {
    case FFmpegFamily::Core:
        return TwoFramesAt(io, Id3v2Bytes(head, have), MpegFrameBytes) ? "mp3" : nullptr;
    case FFmpegFamily::RawAac:
        return TwoFramesAt(io, Id3v2Bytes(head, have), AdtsFrameBytes) ? "aac" : nullptr;
    case FFmpegFamily::Ac3: {
        if (have < 6 || head[0] != 0x0B || head[1] != 0x77) return nullptr;
        const int bsid = head[5] >> 3;
        return bsid <= 8 ? "ac3" : bsid >= 11 && bsid <= 16 ? "eac3" : nullptr;
    }
    default: return nullptr;
    }
}

// The family's demuxer that the file's first bytes name, or null (then the
// content decides). Leaves the file at its start.
const AVInputFormat* SignedDemuxer(FFmpegFamily family, AVIOContext* io) {
    uint8_t head[16];
    const int have = avio_read(io, head, sizeof head);
    if (have <= 0) return nullptr;
    const char* name = nullptr;
    for (const Signature& s : kSignatures) {
        if (HasAt(head, have, s.offset, s.bytes) && (s.bytes2.empty() || HasAt(head, have, s.offset2, s.bytes2))) {
            name = s.demuxer;
            break;
        }
    }
    if (!name) name = FramedDemuxer(family, io, head, have);
    if (avio_seek(io, 0, SEEK_SET) != 0 || !name || !DemuxerAllowed(family, name)) return nullptr;
    return av_find_input_format(name);
}

bool IsLinearPcm(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_PCM_U8: case AV_CODEC_ID_PCM_S8:
    case AV_CODEC_ID_PCM_S16LE: case AV_CODEC_ID_PCM_S16BE:
    case AV_CODEC_ID_PCM_U16LE: case AV_CODEC_ID_PCM_U16BE:
    case AV_CODEC_ID_PCM_S24LE: case AV_CODEC_ID_PCM_S24BE:
    case AV_CODEC_ID_PCM_U24LE: case AV_CODEC_ID_PCM_U24BE:
    case AV_CODEC_ID_PCM_S32LE: case AV_CODEC_ID_PCM_S32BE:
    case AV_CODEC_ID_PCM_U32LE: case AV_CODEC_ID_PCM_U32BE:
    case AV_CODEC_ID_PCM_F32LE: case AV_CODEC_ID_PCM_F32BE:
    case AV_CODEC_ID_PCM_F64LE: case AV_CODEC_ID_PCM_F64BE:
        return true;
    default:
        return false;
    }
}

bool IsMpegAudio(AVCodecID id) {
    return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

bool IsFloatPcm(AVCodecID id) {
    return id == AV_CODEC_ID_PCM_F32LE || id == AV_CODEC_ID_PCM_F32BE || id == AV_CODEC_ID_PCM_F64LE ||
           id == AV_CODEC_ID_PCM_F64BE;
}

// The telephony and sampler codecs a WAV may carry besides linear PCM.
bool IsWaveCodec(AVCodecID id) {
    return id == AV_CODEC_ID_PCM_ALAW || id == AV_CODEC_ID_PCM_MULAW || id == AV_CODEC_ID_ADPCM_IMA_WAV ||
           id == AV_CODEC_ID_ADPCM_MS || id == AV_CODEC_ID_ADPCM_G726 || id == AV_CODEC_ID_ADPCM_G726LE;
}

// The codecs of audio in Ogg that are read by content (.oga, and .ogg
// beside its usual Vorbis).
bool IsOggAudio(AVCodecID id) {
    return id == AV_CODEC_ID_VORBIS || id == AV_CODEC_ID_OPUS || id == AV_CODEC_ID_FLAC || id == AV_CODEC_ID_SPEEX;
}

// The name the file information gives a codec that the file's type leaves
// open: WAV and AIFF beside integer PCM, Ogg beside the family's own codec.
const char* CodecNameOf(FFmpegFamily family, const char* demuxer, AVCodecID id) {
    if (DemuxerIs(demuxer, "wav") || DemuxerIs(demuxer, "aiff")) {
        if (IsFloatPcm(id)) return "IEEE float";
        switch (id) {
        case AV_CODEC_ID_PCM_ALAW: return "A-law";
        case AV_CODEC_ID_PCM_MULAW: return "\u00B5-law";
        case AV_CODEC_ID_ADPCM_IMA_WAV: return "IMA ADPCM";
        case AV_CODEC_ID_ADPCM_MS: return "MS ADPCM";
        case AV_CODEC_ID_ADPCM_G726:
        case AV_CODEC_ID_ADPCM_G726LE: return "G.726 ADPCM";
        default: return "";
        }
    }
    if (!DemuxerIs(demuxer, "ogg")) return "";
    if ((family == FFmpegFamily::Core && id == AV_CODEC_ID_VORBIS) || family == FFmpegFamily::Speex) return "";
    switch (id) {
    case AV_CODEC_ID_VORBIS: return "Vorbis";
    case AV_CODEC_ID_OPUS: return "Opus";
    case AV_CODEC_ID_FLAC: return "FLAC";
    case AV_CODEC_ID_SPEEX: return "Speex";
    default: return "";
    }
}

bool FamilyAccepts(FFmpegFamily family, const char* demuxer, AVCodecID id) {
    switch (family) {
    case FFmpegFamily::Core:
        if (DemuxerIs(demuxer, "ogg")) return IsOggAudio(id);
        if (DemuxerIs(demuxer, "mp3")) return IsMpegAudio(id);
        if (DemuxerIs(demuxer, "wav")) return IsLinearPcm(id) || IsMpegAudio(id) || IsWaveCodec(id);
        return IsLinearPcm(id) || id == AV_CODEC_ID_PCM_ALAW || id == AV_CODEC_ID_PCM_MULAW;
    case FFmpegFamily::Wma:
        return id == AV_CODEC_ID_WMAV1 || id == AV_CODEC_ID_WMAV2 || id == AV_CODEC_ID_WMAPRO ||
               id == AV_CODEC_ID_WMALOSSLESS || id == AV_CODEC_ID_WMAVOICE;
    case FFmpegFamily::Flac: return id == AV_CODEC_ID_FLAC;
    case FFmpegFamily::Ape: return id == AV_CODEC_ID_APE;
    case FFmpegFamily::WavPack: return id == AV_CODEC_ID_WAVPACK;
    case FFmpegFamily::Musepack: return id == AV_CODEC_ID_MUSEPACK7 || id == AV_CODEC_ID_MUSEPACK8;
    case FFmpegFamily::Mp4: return id != AV_CODEC_ID_ALAC;
    case FFmpegFamily::RawAac: return id == AV_CODEC_ID_AAC;
    case FFmpegFamily::Ac3: return id == AV_CODEC_ID_AC3 || id == AV_CODEC_ID_EAC3;
    case FFmpegFamily::Alac: return id == AV_CODEC_ID_ALAC;
    case FFmpegFamily::Speex: return id == AV_CODEC_ID_SPEEX;
    case FFmpegFamily::Tta: return id == AV_CODEC_ID_TTA;
    case FFmpegFamily::Adx: return id == AV_CODEC_ID_ADPCM_ADX;
    case FFmpegFamily::Aix: return id == AV_CODEC_ID_ADPCM_ADX;
    case FFmpegFamily::Opus: return id == AV_CODEC_ID_OPUS;
    case FFmpegFamily::Ogg: return IsOggAudio(id);
    }
    return false;
}

// Bytes of the codec frame a packet of a raw frame stream starts with,
// from its header; 0 when unknown (free-format MPEG audio, AC-3).
int HeaderFrameBytes(AVCodecID id, const uint8_t* data, int size) {
    if (size < 8) return 0;
    if (IsMpegAudio(id)) return MpegFrameBytes(data);
    if (id == AV_CODEC_ID_AAC) return AdtsFrameBytes(data);
    return 0;
}

// Bytes of [p, p + size) that are no audio: the ID3v2 tag and the
// LAME/Xing frame a joined file starts with, and everything from an ID3v1,
// APE or Lyrics3 tag on. What is no audio is no audio lost.
int64_t NonAudioBytes(const uint8_t* p, int64_t size) {
    int64_t found = 0;
    for (int64_t i = 0; i + 10 <= size;) {
        const int have = static_cast<int>(std::min<int64_t>(size - i, 1 << 20));
        for (std::string_view tag : {"TAG", "APETAGEX", "LYRICSBEGIN"})
            if (HasAt(p + i, have, 0, tag)) return found + size - i;
        if (const int64_t tag = Id3v2Bytes(p + i, have); tag > 0) {
            found += tag;
            i += tag;
            continue;
        }
        const int frame = have >= 8 ? MpegFrameBytes(p + i) : 0;
        if (frame > 0 && frame <= have) {
            const std::string_view body(reinterpret_cast<const char*>(p + i), static_cast<size_t>(std::min(frame, 64)));
            if (body.find("Xing") != body.npos || body.find("Info") != body.npos) {
                found += frame;
                i += frame;
                continue;
            }
        }
        ++i;
    }
    return found;
}

bool OneFramePerPacket(AVCodecID id) {
    return IsMpegAudio(id) || id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_AC3 || id == AV_CODEC_ID_EAC3;
}

bool IsLossless(AVCodecID id) {
    const AVCodecDescriptor* d = avcodec_descriptor_get(id);
    return d && (d->props & AV_CODEC_PROP_LOSSLESS);
}

// Frames a lossy decoder needs before a seek target so that its output equals
// an uninterrupted decode (overlap, bit reservoir, filter memory). -1: the
// decoder keeps state for good (ADPCM predictors, CELP filters, the AC-3
// dither generator), so a seek decodes from the start. AAC's noise
// substitution also draws on a generator that runs on; there only the noise
// bands differ after a seek, and seeking fast matters more.
int64_t PrerollOf(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_MP1: case AV_CODEC_ID_MP2: return 12 * 1152;
    case AV_CODEC_ID_MP3: return 12 * 1152;
    case AV_CODEC_ID_AAC: return 4 * 2048;
    case AV_CODEC_ID_VORBIS: return 3 * 8192;
    case AV_CODEC_ID_WMAV1: case AV_CODEC_ID_WMAV2: case AV_CODEC_ID_WMAPRO: return 4 * 4096;
    case AV_CODEC_ID_MUSEPACK7: case AV_CODEC_ID_MUSEPACK8: return 32 * 1152;
    case AV_CODEC_ID_SPEEX: case AV_CODEC_ID_WMAVOICE: case AV_CODEC_ID_ADPCM_ADX:
    case AV_CODEC_ID_AC3: case AV_CODEC_ID_EAC3: case AV_CODEC_ID_ADPCM_G726: case AV_CODEC_ID_ADPCM_G726LE:
        return -1;
    // A-law and µ-law samples stand alone. The WAV demuxer's seeks in IMA
    // and MS ADPCM do not land where their timestamps say: those decode
    // from the start (they are small and decode fast).
    case AV_CODEC_ID_PCM_ALAW: case AV_CODEC_ID_PCM_MULAW: return 0;
    case AV_CODEC_ID_ADPCM_IMA_WAV: case AV_CODEC_ID_ADPCM_MS: return -1;
    // Opus asks for 80 ms before a seek target (RFC 7845).
    case AV_CODEC_ID_OPUS: return 3840;
    default: return IsLossless(id) ? 0 : 16384;
    }
}

// True when the demuxer's header alone gives everything the decoder needs
// (codec, rate, channels and an exact length): PCM and lossless files whose
// header counts their samples. Their stream analysis, which reads and
// decodes the first packets only to learn the same facts, is skipped.
bool HeaderTellsAll(const AVFormatContext* format) {
    static constexpr std::string_view kHeaderDemuxers = "wav,aiff,flac,ape,wv,tta";
    const char* name = format->iformat ? format->iformat->name : nullptr;
    if (format->nb_streams != 1 || !AnyName(kHeaderDemuxers, [&](std::string_view d) { return DemuxerIs(name, d); }))
        return false;
    const AVStream* stream = format->streams[0];
    const AVCodecParameters* par = stream->codecpar;
    // The WAV demuxer takes 16-bit PCM for a guess until its first packet
    // has been probed for other codecs (the stream analysis does that).
    if (DemuxerIs(name, "wav") && par->codec_id == AV_CODEC_ID_PCM_S16LE) return false;
    // A WAV's telephony and ADPCM codecs are fixed by its header too; their
    // length is its fact chunk's.
    const bool waveCodec = DemuxerIs(name, "wav") && IsWaveCodec(par->codec_id);
    return par->codec_type == AVMEDIA_TYPE_AUDIO &&
           (IsLinearPcm(par->codec_id) || IsLossless(par->codec_id) || waveCodec) &&
           par->sample_rate > 0 && par->ch_layout.nb_channels > 0 && stream->duration != AV_NOPTS_VALUE &&
           stream->duration > 0 && stream->time_base.num > 0 && stream->time_base.den > 0;
}

// True when a probe may read its facts without the stream analysis: the
// header gives the rate, the channels and the length or the packets that
// count it, and opening the codec gives the rest from the same header
// (FLAC's STREAMINFO, Vorbis' identification header, the wave format of
// WMA 1 and 2, AAC's audio specific config). What the analysis would still
// settle from the first packets (the start of an Ogg stream, by which its
// length is cut; the frame size of AAC; the format of AC-3) the probe's
// first frame settles; a first frame whose format differs from the
// header's (AAC's implicit SBR or PS) sends the probe back to the analysis.
bool FactsInHeader(const AVFormatContext* format) {
    const char* name = format->iformat ? format->iformat->name : nullptr;
    if (format->nb_streams != 1) return false;
    const AVStream* stream = format->streams[0];
    const AVCodecParameters* par = stream->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_AUDIO || stream->time_base.num <= 0 || stream->time_base.den <= 0) return false;
    // Raw AC-3 has no header: its frames give the format and its packets,
    // counted, the length, as after the analysis.
    if (par->codec_id == AV_CODEC_ID_AC3) return DemuxerIs(name, "ac3");
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0) return false;
    const bool rateAndChannels = par->sample_rate > 0 && par->ch_layout.nb_channels > 0;
    switch (par->codec_id) {
    case AV_CODEC_ID_FLAC: {
        // The 34 bytes of STREAMINFO, with a sample rate and a sample count.
        if (!(DemuxerIs(name, "flac") || DemuxerIs(name, "ogg")) || par->extradata_size != 34) return false;
        const uint8_t* info = par->extradata;
        const int rate = (info[10] << 12) | (info[11] << 4) | (info[12] >> 4);
        return rate > 0;
    }
    case AV_CODEC_ID_VORBIS: return DemuxerIs(name, "ogg") && rateAndChannels;
    // OpusHead gives the channels (the rate is always 48 kHz); the pages'
    // granule positions give the length.
    case AV_CODEC_ID_OPUS: return DemuxerIs(name, "ogg") && rateAndChannels;
    case AV_CODEC_ID_WMAV1:
    case AV_CODEC_ID_WMAV2: return DemuxerIs(name, "asf") && rateAndChannels;
    // AAC's frame size, which counts its packets, comes with its first frame.
    case AV_CODEC_ID_AAC: return DemuxerIs(name, "mov") && rateAndChannels;
    default: return false;
    }
}

// True when a 16-bit PCM WAV is plain PCM: the stream analysis would probe
// its first two packets (4 KiB each, max_probe_packets 2) for a frame
// stream under the PCM tag, and take one only from a demuxer of frame
// streams that scores at least AVPROBE_SCORE_EXTENSION. When none of those
// demuxers scores so on the same bytes, the analysis would change nothing,
// and the two whole packets show that the first frame exists. Anything
// else (a short file, an ID3 tag in the data, a claimant) is left to the
// analysis. Leaves the file where it stood.
bool PlainPcmWave(AVFormatContext* format) {
#if LIBAVFORMAT_VERSION_MAJOR <= 59
    if (format->nb_streams != 1 || !DemuxerIs(format->iformat->name, "wav")) return false;
    const AVStream* stream = format->streams[0];
    const AVCodecParameters* par = stream->codecpar;
    const int channels = par->ch_layout.nb_channels;
    if (par->codec_id != AV_CODEC_ID_PCM_S16LE || channels <= 0 || par->sample_rate <= 0 ||
        par->block_align != 2 * channels || par->block_align > 4096 || stream->duration == AV_NOPTS_VALUE ||
        stream->duration <= 0 || stream->time_base.num <= 0 || stream->time_base.den <= 0)
        return false;
    // The demuxer's packets: 4 KiB rounded down to whole sample frames.
    const int packet = 4096 / par->block_align * par->block_align;
    if (stream->duration < 2 * (packet / par->block_align)) return false;
    AVIOContext* io = format->pb;
    const int64_t start = avio_tell(io);
    std::vector<uint8_t> bytes(static_cast<size_t>(2 * packet) + AVPROBE_PADDING_SIZE, 0);
    const bool whole = avio_read(io, bytes.data(), 2 * packet) == 2 * packet;
    if (avio_seek(io, start, SEEK_SET) != start || !whole || std::memcmp(bytes.data(), "ID3", 3) == 0) return false;
    static const std::vector<const AVInputFormat*> claimants = [] {
        std::vector<const AVInputFormat*> found;
        for (const char* name : {"aac", "ac3", "aptx", "dts", "eac3", "loas", "mp3", "truehd"})
            if (const AVInputFormat* f = av_find_input_format(name); f && f->read_probe) found.push_back(f);
        return found;
    }();
    // The first probe sees the first packet followed by zero padding.
    std::vector<uint8_t> first(bytes.begin(), bytes.begin() + packet);
    first.resize(static_cast<size_t>(packet) + AVPROBE_PADDING_SIZE, 0);
    for (auto [data, size] : {std::pair{first.data(), packet}, std::pair{bytes.data(), 2 * packet}}) {
        AVProbeData probe{};
        probe.filename = "";
        probe.buf = data;
        probe.buf_size = size;
        for (const AVInputFormat* f : claimants)
            if (f->read_probe(&probe) >= AVPROBE_SCORE_EXTENSION) return false;
    }
    return true;
#else
    (void)format; // the demuxers' probes are out of reach: the analysis decides
    return false;
#endif
}

int BitsOf(const AVCodecContext* codec, const AVCodecParameters* par) {
    // A-law, µ-law and ADPCM code fewer bits a sample (8, 4, 2 to 5) but
    // stand for 16-bit samples, as they decode: a lossless copy needs 16.
    if (IsWaveCodec(par->codec_id)) return 16;
    if (!IsLossless(par->codec_id)) return 0;
    if (codec->bits_per_raw_sample > 0) return codec->bits_per_raw_sample;
    if (par->bits_per_raw_sample > 0) return par->bits_per_raw_sample;
    if (par->bits_per_coded_sample > 0) return par->bits_per_coded_sample;
    return av_get_bytes_per_sample(codec->sample_fmt) * 8;
}

// Writes `count` frames of `frame` starting at frame `first` as interleaved
// float. A frame whose channel count differs from the stream's (a stream that
// switches mode midway) is mapped channel by channel, wrapping around.
template <typename T, typename Scale>
void Interleave(const AVFrame* frame, int first, int count, int channels, float* out, Scale scale) {
    const int have = frame->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame->format));
    if (!planar && have == channels) {
        const T* in = reinterpret_cast<const T*>(frame->extended_data[0]) + static_cast<size_t>(first) * have;
        const size_t n = static_cast<size_t>(count) * channels;
        for (size_t i = 0; i < n; ++i) out[i] = scale(in[i]);
        return;
    }
    for (int c = 0; c < channels; ++c) {
        const int src = c % have;
        const T* in = planar ? reinterpret_cast<const T*>(frame->extended_data[src]) + first
                             : reinterpret_cast<const T*>(frame->extended_data[0]) + static_cast<size_t>(first) * have + src;
        const int step = planar ? 1 : have;
        float* o = out + c;
        for (int i = 0; i < count; ++i, in += step, o += channels) *o = scale(*in);
    }
}

bool ConvertFrame(const AVFrame* frame, int first, int count, int channels, float* out) {
    switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(frame->format))) {
    case AV_SAMPLE_FMT_U8:
        Interleave<uint8_t>(frame, first, count, channels, out,
                            [](uint8_t v) { return (static_cast<int>(v) - 128) * (1.0f / 128); });
        return true;
    case AV_SAMPLE_FMT_S16:
        Interleave<int16_t>(frame, first, count, channels, out, [](int16_t v) { return v * (1.0f / 32768); });
        return true;
    case AV_SAMPLE_FMT_S32:
        Interleave<int32_t>(frame, first, count, channels, out,
                            [](int32_t v) { return static_cast<float>(v * (1.0 / 2147483648.0)); });
        return true;
    case AV_SAMPLE_FMT_S64:
        Interleave<int64_t>(frame, first, count, channels, out,
                            [](int64_t v) { return static_cast<float>(v * (1.0 / 9223372036854775808.0)); });
        return true;
    case AV_SAMPLE_FMT_FLT:
        Interleave<float>(frame, first, count, channels, out, [](float v) { return v; });
        return true;
    case AV_SAMPLE_FMT_DBL:
        Interleave<double>(frame, first, count, channels, out, [](double v) { return static_cast<float>(v); });
        return true;
    default:
        return false;
    }
}

// Decoders that probes on this thread opened and are done with, kept for a
// next file of the same codec parameters: the files of an album share them
// (the same Vorbis setup, AAC configuration, WMA format), and opening such a
// decoder costs more than the rest of the probe. Only codecs whose first
// frame a flushed decoder reads as a fresh one would are kept.
struct SpareCodec {
    AVCodecContext* codec = nullptr;
    AVCodecParameters* par = nullptr;
    AVRational timeBase{};
    SpareCodec() = default;
    SpareCodec(const SpareCodec&) = delete;
    SpareCodec& operator=(const SpareCodec&) = delete;
    ~SpareCodec() {
        avcodec_free_context(&codec);
        avcodec_parameters_free(&par);
    }
};

thread_local std::vector<std::unique_ptr<SpareCodec>> spareCodecs;
constexpr size_t kSpareCodecs = 4;

bool KeepsForProbes(AVCodecID id) {
    return id == AV_CODEC_ID_VORBIS || id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_WMAV1 || id == AV_CODEC_ID_WMAV2 ||
           id == AV_CODEC_ID_AC3;
}

bool SameParameters(const AVCodecParameters* a, const AVCodecParameters* b) {
    return a->codec_type == b->codec_type && a->codec_id == b->codec_id && a->codec_tag == b->codec_tag &&
           a->bit_rate == b->bit_rate && a->bits_per_coded_sample == b->bits_per_coded_sample &&
           a->bits_per_raw_sample == b->bits_per_raw_sample && a->profile == b->profile && a->level == b->level &&
           a->format == b->format && a->sample_rate == b->sample_rate &&
           av_channel_layout_compare(&a->ch_layout, &b->ch_layout) == 0 && a->block_align == b->block_align &&
           a->frame_size == b->frame_size && a->initial_padding == b->initial_padding &&
           a->trailing_padding == b->trailing_padding && a->seek_preroll == b->seek_preroll &&
           a->extradata_size == b->extradata_size &&
           (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, static_cast<size_t>(a->extradata_size)) == 0);
}

// A spare decoder of `codec` opened for the same parameters, flushed; null when none.
AVCodecContext* TakeSpareCodec(const AVCodec* codec, const AVCodecParameters* par, AVRational timeBase) {
    for (auto it = spareCodecs.begin(); it != spareCodecs.end(); ++it) {
        SpareCodec& spare = **it;
        if (spare.codec->codec != codec || av_cmp_q(spare.timeBase, timeBase) != 0 || !SameParameters(spare.par, par))
            continue;
        AVCodecContext* taken = std::exchange(spare.codec, nullptr);
        spareCodecs.erase(it);
        avcodec_flush_buffers(taken);
        return taken;
    }
    return nullptr;
}

void KeepSpareCodec(AVCodecContext* codec, const AVCodecParameters* par, AVRational timeBase) {
    auto spare = std::make_unique<SpareCodec>();
    spare->codec = codec;
    spare->timeBase = timeBase;
    spare->par = avcodec_parameters_alloc();
    if (!spare->par || avcodec_parameters_copy(spare->par, par) < 0) return;
    if (spareCodecs.size() >= kSpareCodecs) spareCodecs.erase(spareCodecs.begin());
    spareCodecs.push_back(std::move(spare));
}

} // namespace


FFmpegDecoder::~FFmpegDecoder() {
    if (spareCodec_ && codec_) KeepSpareCodec(codec_.release(), stream_->codecpar, stream_->time_base);
}

namespace {
thread_local int tFrameThreads = 3;
} // namespace

void SetDecoderFrameThreads(int threads) { tFrameThreads = std::max(threads, 1); }
int DecoderFrameThreads() { return tFrameThreads; }

std::unique_ptr<FFmpegDecoder> FFmpegDecoder::Open(FFmpegFamily family, const std::filesystem::path& path,
                                                   bool factsOnly) {
    QuietFfmpegLog();
    auto decoder = std::make_unique<FFmpegDecoder>(Token{});
    // Starting frame threads costs as much as the rest of a probe.
    decoder->threads_ = factsOnly ? 1 : tFrameThreads;
    decoder->factsOnly_ = factsOnly;
    if (decoder->Init(family, path)) return decoder;
    if (!decoder->analyse_) return nullptr;
    // The header's facts did not hold: the probe starts over with the analysis.
    decoder = std::make_unique<FFmpegDecoder>(Token{});
    decoder->threads_ = 1;
    decoder->factsOnly_ = decoder->analyse_ = true;
    if (!decoder->Init(family, path)) return nullptr;
    return decoder;
}

bool FFmpegDecoder::Init(FFmpegFamily family, const std::filesystem::path& path) {
    // "file:" keeps a name such as "http:x.mp3" or "pipe:1" a plain file name.
    path_ = path;
    const std::string url = "file:" + path.string();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext* io = nullptr;
    int ret = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (ret < 0 || !io) return false;
    io_.reset(io);

    // A file that starts with the signature of one of the family's
    // demuxers opens with that demuxer at once; anything else goes through
    // libavformat's content probing, which tries every demuxer on the first
    // kilobytes and costs several times more than the rest of the open.
    const AVInputFormat* demuxer = SignedDemuxer(family, io_.get());
    if (!demuxer && (av_probe_input_buffer2(io_.get(), &demuxer, path.string().c_str(), nullptr, 0, 0) < 0 ||
                     !demuxer || !DemuxerAllowed(family, demuxer->name)))
        return false;

    AVFormatContext* format = avformat_alloc_context();
    if (!format) return false;
    format->pb = io_.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // libavformat checks whether a WAV's 16-bit PCM is really some other
    // codec by probing every demuxer on its packets, up to 32 of them (128
    // KiB) when nothing matches, which is most of the cost of opening a
    // WAV. Two packets (8 KiB) hold enough frames to tell MPEG audio under a
    // PCM tag even at 320 kbit/s.
    if (DemuxerIs(demuxer->name, "wav")) format->max_probe_packets = 2;
    if (avformat_open_input(&format, url.c_str(), demuxer, nullptr) < 0) return false; // frees format
    format_.reset(format);
    // A probe reads what the header gives without analysing the stream.
    const bool plainPcm = factsOnly_ && !analyse_ && PlainPcmWave(format);
    const bool headerFacts = factsOnly_ && !analyse_ && (plainPcm || FactsInHeader(format));
    if (!headerFacts && !HeaderTellsAll(format) && avformat_find_stream_info(format, nullptr) < 0) return false;

    // The best stream passes over audio whose rate the header leaves to the
    // codec (FLAC's); a probe reading the header's facts has its one stream.
    const AVCodec* codec = headerFacts ? avcodec_find_decoder(format->streams[0]->codecpar->codec_id) : nullptr;
    const int index = headerFacts ? 0 : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return false;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
    stream_ = format->streams[index];
    const AVCodecParameters* par = stream_->codecpar;
    if (!FamilyAccepts(family, demuxer->name, par->codec_id)) return false;

    // FFmpeg's default layer I/II decoders round to 16 bits with error
    // feedback that runs on across a seek; the float ones are exact and keep
    // the full resolution for conversion.
    const char* floatDecoder = par->codec_id == AV_CODEC_ID_MP1 ? "mp1float"
                               : par->codec_id == AV_CODEC_ID_MP2 ? "mp2float"
                                                                  : nullptr;
    if (floatDecoder)
        if (const AVCodec* exact = avcodec_find_decoder_by_name(floatDecoder)) codec = exact;
    decoderCodec_ = codec;
    if (!OpenCodec()) return false;
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!packet_ || !frame_) return false;

    rate_ = codec_->sample_rate;
    channels_ = codec_->ch_layout.nb_channels;
    // Without the analysis the first packets are read here, before the
    // length is taken, as the analysis would have read them (plain PCM has
    // shown its first frame already). Raw AC-3, whose format only its
    // frames give, has its packets counted first, as with the analysis.
    bool firstDecoded = plainPcm;
    int frameSize = par->frame_size;
    const bool formatFromFrame = headerFacts && par->codec_id == AV_CODEC_ID_AC3;
    if (headerFacts && !firstDecoded && !formatFromFrame) {
        if (NextFrame() <= 0 || !FirstFrameAgrees(false)) return false;
        firstDecoded = true;
        if (frameSize <= 0) frameSize = codec_->frame_size;
    }
    if (!formatFromFrame && (rate_ <= 0 || channels_ <= 0 || channels_ > 64)) return false;
    originalBits_ = BitsOf(codec_.get(), par);
    codecName_ = CodecNameOf(family, demuxer->name, par->codec_id);
    preroll_ = PrerollOf(par->codec_id);
    // A timestamp places a decoded frame exactly when a tick is a whole
    // fraction of a sample or a whole number of samples; ASF counts
    // milliseconds, which is neither.
    const int64_t tickNum = static_cast<int64_t>(rate_) * stream_->time_base.num, tickDen = stream_->time_base.den;
    const bool fineTicks = tickNum > 0 && tickDen > 0 && tickDen % tickNum == 0;
    const bool wholeTicks = tickNum > 0 && tickDen > 0 && tickNum % tickDen == 0;
    seekByTimestamp_ = preroll_ >= 0 && (fineTicks || wholeTicks);
    // After a seek in Ogg, the first frames of FLAC and Opus carry no
    // timestamp that places them to the sample: those seeks decode from
    // the start, exact at the cost of time in long files.
    if (DemuxerIs(demuxer->name, "ogg") && (par->codec_id == AV_CODEC_ID_FLAC || par->codec_id == AV_CODEC_ID_OPUS))
        seekByTimestamp_ = false;
    // Raw MPEG audio, AAC and AC-3 hold one codec frame per packet, which
    // counts their length exactly whatever the time base (raw AC-3 counts
    // 1/90000 s). AC-3 frames are always six blocks of 256; FFmpeg leaves
    // that frame size unset.
    if (OneFramePerPacket(par->codec_id))
        packetFrames_ = frameSize > 0 ? frameSize : par->codec_id == AV_CODEC_ID_AC3 ? 1536 : 0;
    // The raw frame demuxers time their packets by counting them, so a
    // stretch they skip shows only in the packets' byte positions.
    gapsInBytes_ = packetFrames_ > 0 && AnyName("mp3,aac,ac3,eac3", [&](std::string_view d) {
                       return DemuxerIs(demuxer->name, d);
                   });
    tellsPosition_ = gapsInBytes_ && DemuxerIs(demuxer->name, "aac");

    // Container lengths of PCM and lossless streams are exact. Lossy streams
    // and streams whose length is only estimated from the bit rate are
    // measured by walking their packets once, without decoding, where packet
    // durations count samples; otherwise the container's length stands, and
    // where there is none the stream is decoded once to count it.
    const bool estimated = format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
    const bool known = !estimated && stream_->duration != AV_NOPTS_VALUE && stream_->duration > 0;
    // Speex is counted by decoding: FFmpeg's decoder does not apply the end
    // trim that Ogg gives its last packet, so neither length would match.
    // Musepack's stream header counts its samples exactly (the packets'
    // durations do not): FFmpeg's decoders put out the synthesis delay first
    // and whole frames to the end, which reads drop.
    const bool fromHeader = known && (IsLossless(par->codec_id) || (!fineTicks && !packetFrames_) ||
                                      par->codec_id == AV_CODEC_ID_VORBIS);
    // A compressed WAV's fact chunk and an Ogg Opus stream's granule
    // positions count its samples exactly, where the decoder puts out the
    // whole last block (ADPCM) or may not apply the end trim.
    const bool musepack = par->codec_id == AV_CODEC_ID_MUSEPACK7 || par->codec_id == AV_CODEC_ID_MUSEPACK8;
    const bool waveCodec = DemuxerIs(demuxer->name, "wav") && IsWaveCodec(par->codec_id);
    const bool oggOpus = DemuxerIs(demuxer->name, "ogg") && par->codec_id == AV_CODEC_ID_OPUS;
    if (musepack && (length_ = MusepackSamples(path)) >= 0) {
        lead_ = kMusepackSynthDelay;
        trimmed_ = true;
    } else if (waveCodec && (length_ = WaveCodecFrames(path, par->codec_id)) >= 0) {
        trimmed_ = true;
    } else if (oggOpus && (length_ = OggOpusSamples(path).value_or(-1)) >= 0) {
        trimmed_ = true;
    } else if (oggOpus && headerFacts) {
        // Pages that do not give the length (damage, a chained file): the
        // probe counts as the full open does, after the analysis.
        analyse_ = true;
        return false;
    } else if (par->codec_id == AV_CODEC_ID_SPEEX || musepack)
        length_ = CountByDecoding();
    else if (fromHeader)
        length_ = av_rescale_q(stream_->duration, stream_->time_base, AVRational{1, rate_});
    else if (fineTicks || packetFrames_)
        length_ = ScanLength(firstDecoded);
    if (length_ < 0) {
        // Counting by decoding starts from the first frame with a fresh codec.
        if (firstDecoded && !SeekToStart()) return false;
        firstDecoded = false;
        length_ = CountByDecoding();
    }
    if (length_ < 0) return false;
    // What the header promises, where it says so exactly: a read that ends
    // short of it lost the rest (a file cut off, or damage the demuxer could
    // not read past). FFmpeg takes a WAV's length from what the file holds
    // and a Musepack SV8 one's in blocks of 64 frames: their headers are
    // read here.
    // An MP3's Xing header counts whole frames, the encoder's delay and
    // padding (under three frames) included. ASF's length is the file's
    // play time in milliseconds, which its last packet overruns.
    if (DemuxerIs(demuxer->name, "wav"))
        declared_ = IsLinearPcm(par->codec_id) ? WaveDataFrames(path) : trimmed_ ? length_ : -1;
    else if (oggOpus)
        declared_ = trimmed_ ? length_ : -1;
    else if (DemuxerIs(demuxer->name, "mpc8"))
        declared_ = trimmed_ ? length_ : -1;
    else if (known && !DemuxerIs(demuxer->name, "asf"))
        declared_ = av_rescale_q(stream_->duration, stream_->time_base, AVRational{1, rate_});
    declaredSlack_ = std::max<int64_t>(rate_ / 100, IsMpegAudio(par->codec_id) ? 3 * packetFrames_ : 0);

    // A WavPack probe has its facts from the block header the demuxer read;
    // decoding the first block (half a second of audio or more) would cost
    // several times the rest of the probe: the block need only be there.
    if (!firstDecoded && factsOnly_ && par->codec_id == AV_CODEC_ID_WAVPACK) {
        const bool there = av_read_frame(format_.get(), packet_.get()) >= 0 && packet_->size > 0;
        av_packet_unref(packet_.get());
        return there;
    }
    // Decode the first frame: it must exist, and its timestamp marks frame 0.
    if (!firstDecoded && NextFrame() <= 0) return false;
    if (formatFromFrame && (!FirstFrameAgrees(true) || rate_ <= 0 || channels_ <= 0 || channels_ > 64)) return false;
    // Channels come in FFmpeg's native order, which is WAVE's; a layout of
    // another order or of speakers a WAVE mask cannot name is left unnamed.
    const AVChannelLayout& layout = frame_->ch_layout;
    if (layout.order == AV_CHANNEL_ORDER_NATIVE && layout.nb_channels == channels_ && layout.u.mask <= 0xFFFFFFFFu)
        mask_ = static_cast<uint32_t>(layout.u.mask);
    basePts_ = frame_->pts != AV_NOPTS_VALUE ? frame_->pts : 0;
    position_ = 0;
    expectedIndex_ = frameFrames_;
    if (lead_ > 0 && !MoveTo(lead_)) return false;
    lost_ = 0; // counting the length by decoding is not reading
    // Its first frame agreed with the header: the decoder may serve the next probe.
    spareCodec_ = headerFacts && KeepsForProbes(par->codec_id);
    return true;
}

bool FFmpegDecoder::FirstFrameAgrees(bool formatFromFrame) {
    const AVCodecParameters* par = stream_->codecpar;
    const int rate = codec_->sample_rate, channels = codec_->ch_layout.nb_channels;
    // A first frame after damage is not the one the analysis would have
    // learnt from, nor is one whose format differs from the header's.
    const bool agrees = failures_ == 0 &&
                        (formatFromFrame || (rate == rate_ && channels == channels_ &&
                                             (par->sample_rate <= 0 || par->sample_rate == rate) &&
                                             (par->ch_layout.nb_channels <= 0 || par->ch_layout.nb_channels == channels)));
    if (!agrees) {
        analyse_ = true;
        return false;
    }
    rate_ = rate;
    channels_ = channels;
    return true;
}

void FFmpegDecoder::Lose(int64_t frames) {
    if (!skipping_ && frames > 0) lost_ += frames;
}

void FFmpegDecoder::NoteFrame() {
    if (gapsInBytes_) return;
    const int64_t index = FrameIndex();
    // Timestamps of clean files wobble by rounding (milliseconds in ASF);
    // a hundredth of a second is far below any frame a damaged file loses.
    if (index >= 0 && expectedIndex_ >= 0 && index - expectedIndex_ > rate_ / 100 && (length_ < 0 || index <= length_))
        Lose(index - expectedIndex_);
    // A timestamp that runs back (a false frame header inside the damage, a
    // chained stream starting over) never moves the expectation back: the
    // next true frame would look like a gap.
    if (index >= 0) expectedIndex_ = std::max(expectedIndex_, index);
    if (expectedIndex_ >= 0) expectedIndex_ += frameFrames_;
}

void FFmpegDecoder::NotePacket() {
    if (!gapsInBytes_ || packet_->size <= 0) return;
    // A packet holds one codec frame; the parser hands what it could not
    // sync on to the packet before it, so a longer packet carries damage.
    const int size = packet_->size;
    // Where its header names no size (a false sync inside the damage, free
    // format), a packet far longer than the average holds damage.
    const int64_t average = goodFrames_ > 0 ? goodBytes_ * packetFrames_ / goodFrames_ : 0;
    int64_t frameBytes = HeaderFrameBytes(stream_->codecpar->codec_id, packet_->data, size);
    if (frameBytes <= 0) frameBytes = average > 0 && size > 2 * average ? average : size;
    const int64_t nonAudio = frameBytes < size ? NonAudioBytesBefore(size) : 0;
    const int64_t excess = frameBytes < size ? std::max<int64_t>(0, size - frameBytes - nonAudio) : 0;
    // The frame before a joined file's tag fails to decode with the tag
    // after it: a seam, not damage.
    packetAtSeam_ = nonAudio > 0;
    packetAudioBytes_ = frameBytes;
    goodBytes_ += packetAudioBytes_;
    goodFrames_ += packetFrames_;
    // A packet's excess counts once the next packet shows it was not the
    // file's last (trailing bytes after the audio are no loss).
    int64_t skipped = std::exchange(pendingJunk_, excess);
    // The ADTS demuxer reads one frame at a time and skips what it cannot
    // sync on, while the parser numbers its packets on as if nothing had
    // been skipped: there the file position tells where a packet began.
    const int64_t pos = tellsPosition_ ? avio_tell(format_->pb) - size : packet_->pos;
    if (pos >= 0) {
        if (expectedPos_ >= 0 && pos > expectedPos_) skipped += pos - expectedPos_;
        expectedPos_ = pos + size;
    }
    // The skipped bytes at the byte rate of the packets read so far.
    const int64_t frames = skipped * goodFrames_ / goodBytes_;
    if (frames > rate_ / 100) Lose(frames);
}

int64_t FFmpegDecoder::NonAudioBytesBefore(int size) {
    // The parser hands on a joined file's tags with the frame before them,
    // and not always from their first byte: the file itself shows them. The
    // demuxer reads ahead of the parser's packets by less than 4 KiB.
    const int64_t end = avio_tell(format_->pb);
    const int64_t from = std::max<int64_t>(0, end - size - 4096);
    std::ifstream file(path_, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(end - from));
    if (!file.seekg(from) || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return 0;
    return NonAudioBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void FFmpegDecoder::NoteFailure(bool packetJustSent) {
    ++failures_;
    // A frame that fails leaves a gap in the timestamps of the next one,
    // except where those are counted rather than read.
    if (!gapsInBytes_ || (packetJustSent && packetAtSeam_)) return;
    if (!packetJustSent || goodBytes_ <= packetAudioBytes_) {
        Lose(packetFrames_);
        return;
    }
    // The packet sent last failed: a damaged frame, or a false sync inside
    // the damage whose header claims any length. Its bytes count at the
    // byte rate of the frames that decoded.
    goodBytes_ -= packetAudioBytes_;
    goodFrames_ -= packetFrames_;
    Lose(std::max<int64_t>(packetFrames_, packetAudioBytes_ * goodFrames_ / goodBytes_));
}

void FFmpegDecoder::NoteEnd() {
    if (declared_ <= 0 || shortfallCounted_ || skipping_) return;
    // Where the stream ended, with what was counted lost on the way: the
    // timestamps' count, or (frames counted from bytes) the frames
    // delivered and lost.
    const int64_t reached = (gapsInBytes_ || expectedIndex_ < 0 ? position_ + lost_ : expectedIndex_) - lead_;
    if (declared_ - reached > declaredSlack_) {
        Lose(declared_ - reached);
        shortfallCounted_ = true;
    }
}

void FFmpegDecoder::NoteFirstPacket() {
    if (firstTs_ != AV_NOPTS_VALUE) return;
    firstTs_ = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
    if (packet_->pts != AV_NOPTS_VALUE && firstTs_ != AV_NOPTS_VALUE) firstTs_ = std::min(firstTs_, packet_->pts);
}

bool FFmpegDecoder::OpenCodec() {
    // A probe reading the header's facts may take a spare decoder for its first open.
    if (!codec_ && factsOnly_ && !analyse_ && KeepsForProbes(stream_->codecpar->codec_id))
        if (AVCodecContext* spare = TakeSpareCodec(decoderCodec_, stream_->codecpar, stream_->time_base)) {
            codec_.reset(spare);
            codecFresh_ = true;
            return true;
        }
    codec_.reset(avcodec_alloc_context3(decoderCodec_));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), stream_->codecpar) < 0) return false;
    codec_->pkt_timebase = stream_->time_base;
    // Frame threads help the lossless codecs that have them (FLAC) and change
    // nothing in the output. Three keep decoding ahead of the writer; more
    // cost more to start than they save on short files.
    codec_->thread_count = threads_;
    codec_->thread_type = FF_THREAD_FRAME;
    codecFresh_ = avcodec_open2(codec_.get(), decoderCodec_, nullptr) >= 0;
    return codecFresh_;
}

int64_t FFmpegDecoder::CountByDecoding() {
    int64_t frames = 0;
    int got;
    while ((got = NextFrame()) > 0) frames += frameFrames_;
    if (got < 0 || !SeekToStart()) return -1;
    return frames;
}

int64_t FFmpegDecoder::ScanLength(bool afterFirstFrame) {
    // After a probe's first frame the packets are walked from the start
    // again, and the codec, needed no more, is not opened afresh.
    if (afterFirstFrame && !RewindDemuxer()) return -1;
    int64_t ticks = 0, frames = 0, skipped = 0;
    bool complete = true;
    while (av_read_frame(format_.get(), packet_.get()) >= 0) {
        if (packet_->stream_index == stream_->index) {
            NoteFirstPacket();
            // A codec of fixed frames decodes a whole frame from every
            // packet, whatever duration the container gave the last one.
            if (packetFrames_) frames += packetFrames_;
            else if (packet_->duration > 0) ticks += packet_->duration;
            else complete = false;
            size_t size = 0;
            const uint8_t* skip = av_packet_get_side_data(packet_.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
            if (skip && size >= 8) skipped += static_cast<int64_t>(AV_RL32(skip)) + AV_RL32(skip + 4);
        }
        av_packet_unref(packet_.get());
    }
    const bool rewound = afterFirstFrame ? RewindDemuxer() : SeekToStart();
    if (!rewound) return -1; // Init fails on the first frame: nothing can be read
    frames += av_rescale_q(ticks, stream_->time_base, AVRational{1, rate_});
    if (!complete || frames <= 0) return -1;
    return std::max<int64_t>(0, frames - skipped);
}

bool FFmpegDecoder::RewindDemuxer() {
    // The first packet may lie before the start time (priming samples that an
    // edit list cuts): seeking to the start time would skip it.
    int64_t start = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    if (firstTs_ != AV_NOPTS_VALUE) start = std::min(start, firstTs_);
    return av_seek_frame(format_.get(), stream_->index, start, AVSEEK_FLAG_BACKWARD) >= 0 ||
           avformat_seek_file(format_.get(), stream_->index, INT64_MIN, start, start, 0) >= 0 ||
           av_seek_frame(format_.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0;
}

bool FFmpegDecoder::SeekToStart() {
    if (!RewindDemuxer()) return false;
    // A fresh decoder rather than a flushed one: several keep state across a
    // flush (noise and dither generators, filter memory), and decoding from
    // the start must give exactly the first decode's samples. One that has
    // not been given a packet yet (after the length scan) is fresh already.
    if (!codecFresh_ && !OpenCodec()) return false;
    av_frame_unref(frame_.get());
    frameOffset_ = frameFrames_ = 0;
    inputEnded_ = decoderEnded_ = false;
    expectedIndex_ = expectedPos_ = -1;
    pendingJunk_ = 0;
    return true;
}

int FFmpegDecoder::NextFrame() {
    frameOffset_ = frameFrames_ = 0;
    int failures = 0;
    while (!decoderEnded_) {
        int ret = avcodec_receive_frame(codec_.get(), frame_.get());
        if (ret == 0) {
            if (frame_->nb_samples <= 0 || frame_->ch_layout.nb_channels <= 0) continue;
            frameFrames_ = frame_->nb_samples;
            NoteFrame();
            return 1;
        }
        if (ret == AVERROR_EOF) {
            decoderEnded_ = true;
            NoteEnd();
            break;
        }
        if (ret != AVERROR(EAGAIN)) {
            // A damaged frame: skip it as ffmpeg does, unless nothing decodes any more.
            NoteFailure(false);
            if (++failures > 1000) return -1;
            continue;
        }
        if (inputEnded_) {
            decoderEnded_ = true; // drained without an EOF: nothing more to come
            NoteEnd();
            break;
        }
        ret = av_read_frame(format_.get(), packet_.get());
        if (ret < 0) {
            // End of file, or a read error on a truncated file: the stream ends here.
            inputEnded_ = true;
            codecFresh_ = false;
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == stream_->index) {
            NoteFirstPacket();
            NotePacket();
            codecFresh_ = false;
            ret = avcodec_send_packet(codec_.get(), packet_.get());
            if (ret < 0 && ret != AVERROR(EAGAIN)) NoteFailure(true);
            if (ret < 0 && ret != AVERROR(EAGAIN) && ++failures > 1000) {
                av_packet_unref(packet_.get());
                return -1;
            }
        }
        av_packet_unref(packet_.get());
    }
    return 0;
}

int64_t FFmpegDecoder::Read(float* out, int64_t frames) {
    if (trimmed_) frames = std::min(frames, length_ + lead_ - position_);
    if (!out || frames <= 0) return 0;
    int64_t done = 0;
    while (done < frames) {
        if (frameOffset_ < frameFrames_) {
            const int n = static_cast<int>(std::min<int64_t>(frames - done, frameFrames_ - frameOffset_));
            if (!ConvertFrame(frame_.get(), frameOffset_, n, channels_, out + done * channels_)) return done ? done : -1;
            frameOffset_ += n;
            done += n;
            position_ += n;
            continue;
        }
        const int got = NextFrame();
        if (got < 0) return done ? done : -1;
        if (got == 0) break;
    }
    return done;
}

int64_t FFmpegDecoder::FrameIndex() const {
    const int64_t pts = frame_->pts != AV_NOPTS_VALUE ? frame_->pts : frame_->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return -1;
    return av_rescale_q(pts - basePts_, stream_->time_base, AVRational{1, rate_});
}

bool FFmpegDecoder::Seek(int64_t frame) {
    if (frame < 0 || (length_ >= 0 && frame > length_)) return false;
    skipping_ = true;
    const bool moved = MoveTo(frame + lead_);
    skipping_ = false;
    return moved;
}

bool FFmpegDecoder::MoveTo(int64_t frame) {
    if (frame == position_) return true;
    // A short hop forward is cheaper decoded than seeked.
    if (frame > position_ && frame - position_ <= std::max<int64_t>(preroll_, 4096)) {
        while (position_ < frame) {
            if (frameOffset_ >= frameFrames_ && NextFrame() <= 0) return false;
            const int64_t n = std::min<int64_t>(frame - position_, frameFrames_ - frameOffset_);
            frameOffset_ += static_cast<int>(n);
            position_ += n;
        }
        return true;
    }
    const int64_t from = frame - preroll_;
    if (seekByTimestamp_ && from > 0 && DecodeTo(frame, false)) return true;
    return DecodeTo(frame, true);
}

// Positions the stream so that the next Read starts at `frame`: seeks the
// demuxer to at or before `frame - preroll_` (or to the start), then decodes
// and drops up to the target.
bool FFmpegDecoder::DecodeTo(int64_t frame, bool fromStart) {
    int64_t index = 0;
    if (fromStart) {
        if (!SeekToStart()) return false;
        if (NextFrame() <= 0) return frame == 0 ? (position_ = 0, true) : false;
    } else {
        const int64_t ts = basePts_ + av_rescale_q(frame - preroll_, AVRational{1, rate_}, stream_->time_base);
        if (av_seek_frame(format_.get(), stream_->index, ts, AVSEEK_FLAG_BACKWARD) < 0) return false;
        // A fresh decoder, not a flushed one: a flush of libavcodec's frame
        // threads can leave avcodec_send_packet waiting for ever (FLAC).
        if (!OpenCodec()) return false;
        inputEnded_ = decoderEnded_ = false;
        expectedIndex_ = expectedPos_ = -1;
        pendingJunk_ = 0;
        // The first frames out of a flushed decoder may carry no timestamp.
        index = -1;
        for (int tries = 0; tries < 8 && index < 0; ++tries) {
            if (NextFrame() <= 0) return false;
            index = FrameIndex();
        }
        // Landed after the target, or nowhere known: the caller decodes from the start.
        if (index < 0 || index > frame - preroll_) return false;
    }
    while (index + frameFrames_ <= frame) {
        index += frameFrames_;
        const int got = NextFrame();
        if (got <= 0) {
            if (got == 0 && index == frame) break; // the very end
            return false;
        }
    }
    frameOffset_ = static_cast<int>(std::min<int64_t>(frame - index, frameFrames_));
    position_ = frame;
    return true;
}

std::unique_ptr<Channel> StreamCreateFile(FFmpegFamily family, const std::filesystem::path& path, uint32_t flags,
                                          bool factsOnly) {
    std::unique_ptr<FFmpegDecoder> decoder = FFmpegDecoder::Open(family, path, factsOnly);
    if (!decoder) return nullptr;
    return std::make_unique<Channel>(std::move(decoder), flags);
}

} // namespace kelvora
