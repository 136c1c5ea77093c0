#include "audio_backend/outputprobe.h"

#include "audio_backend/ffmpegdecoder.h"
#include "audio_backend/ffmpegpointers.h"
#include "encoding/uitext.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <xxhash.h>

namespace kelvora {

namespace {

// The demuxer of the container an encoder writes under the file's
// extension, when the file starts as that container does (a demuxer forced
// on a file takes more than its content probe would: FLAC's skips the
// magic, MP3's reads anything).
const char* DemuxerOfExtension(const std::filesystem::path& file) {
    struct Kind {
        const char* extension;
        const char* demuxer;
        size_t offset;
        std::string_view magic;
    };
    static constexpr Kind kinds[] = {
        {".wav", "wav", 0, "RIFF"}, {".wav", "wav", 0, "RF64"}, {".flac", "flac", 0, "fLaC"},
        {".ogg", "ogg", 0, "OggS"}, {".opus", "ogg", 0, "OggS"}, {".wv", "wv", 0, "wvpk"},   {".ape", "ape", 0, "MAC "},
        {".wma", "asf", 0, "\x30\x26\xB2\x75"}, {".m4a", "mov", 4, "ftyp"}, {".mp4", "mov", 4, "ftyp"},
        {".mp3", "mp3", 0, "ID3"},
    };
    char head[8] = {};
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return nullptr;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    const std::string_view start(head, got);
    const std::string ext = file.extension().string();
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(head[i]); };
    if (ext == ".mp3" && got >= 2 && byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0) return "mp3"; // a frame's sync
    // An ADTS frame's sync; content probing wants more frames than a
    // very short file holds.
    if (ext == ".aac" && got >= 2 && byte(0) == 0xFF && (byte(1) & 0xF6) == 0xF0) return "aac";
    for (const Kind& k : kinds)
        if (ext == k.extension && start.substr(std::min(k.offset, start.size())).starts_with(k.magic))
            return k.demuxer;
    return nullptr;
}

// Opens a file an encoder wrote: through the demuxer of its extension
// (which spares libavformat's content probing of every demuxer), and by
// the content when that demuxer does not take it.
InputPtr OpenWritten(const std::filesystem::path& file) {
    AVFormatContext* raw = nullptr;
    if (const char* name = DemuxerOfExtension(file))
        if (const AVInputFormat* format = av_find_input_format(name);
            format && avformat_open_input(&raw, file.c_str(), format, nullptr) >= 0)
            return InputPtr(raw);
    raw = nullptr;
    if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return nullptr;
    return InputPtr(raw);
}


// Decodes the stream at `index` whole, handing each frame to `take`; the
// samples a packet's side data trims (encoder delay, padding) are left out
// by the decoder itself. A damaged packet is left out, so the frames fall
// short. False when no decoder opens. `threads`: the frame threads of a
// codec that has them (FLAC, WavPack, ALAC).
template <typename Take>
bool DecodeStream(AVFormatContext* input, int index, const AVCodec* codec, Take take, int threads = 1) {
    PacketPtr packet(av_packet_alloc());
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!packet || !decoder || avcodec_parameters_to_context(decoder.get(), input->streams[index]->codecpar) < 0)
        return false;
    decoder->pkt_timebase = input->streams[index]->time_base;
    decoder->thread_count = std::max(threads, 1);
    decoder->thread_type = FF_THREAD_FRAME;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;
    FramePtr frame(av_frame_alloc());
    if (!frame) return false;
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            take(*frame);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input, packet.get()) >= 0) {
        if (packet->stream_index == index) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        drain();
    }
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return true;
}

// Whether a stream's timestamps count whole samples or whole fractions of
// one: ASF's milliseconds (46 ms for a 2048-sample packet at 44.1 kHz) and
// Musepack's blocks of frames do not.
bool CountsSamples(const AVStream& stream, int sampleRate) {
    const int64_t tickNum = static_cast<int64_t>(sampleRate) * stream.time_base.num, tickDen = stream.time_base.den;
    return tickNum > 0 && tickDen > 0 && tickDen % tickNum == 0;
}

} // namespace

OutputLength ProbeOutputLength(const std::filesystem::path& file, int rate) {
    OutputLength result;
    InputPtr input = OpenWritten(file);
    if (!input) {
        result.error = UiText("Engine", "it cannot be read back");
        return result;
    }
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        result.error = UiText("Engine", "it cannot be read back");
        return result;
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0) {
        result.error = UiText("Engine", "it holds no audio");
        return result;
    }
    const AVStream* stream = input->streams[index];
    const int sampleRate = stream->codecpar->sample_rate > 0 ? stream->codecpar->sample_rate : rate;
    auto atRate = [&](int64_t frames) { return av_rescale(std::max<int64_t>(frames, 0), rate, sampleRate); };
    // Ogg's packets know their lengths only from the blocks of the packets
    // around them, which the demuxer guesses at a page's start, and its
    // end trim is not always the decoder's.
    if (!CountsSamples(*stream, sampleRate) || std::string_view(input->iformat->name) == "ogg") {
        // No exact length in the container: what a player gets is what the
        // decoder gives.
        int64_t frames = 0, longest = 0;
        if (!codec || !DecodeStream(input.get(), index, codec, [&](const AVFrame& frame) {
                frames += frame.nb_samples;
                longest = std::max<int64_t>(longest, frame.nb_samples);
            })) {
            result.error = UiText("Engine", "it holds no audio that can be decoded");
            return result;
        }
        result.frames = atRate(frames);
        result.packetFrames = atRate(longest);
        return result;
    }
    // A codec of fixed frames decodes a whole frame from every packet,
    // whatever duration the container gave the last one (MP4's).
    const AVCodecID id = stream->codecpar->codec_id;
    const int fixedFrames = id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_MP2 ||
                                    id == AV_CODEC_ID_AC3
                                ? stream->codecpar->frame_size
                                : 0;
    PacketPtr packet(av_packet_alloc());
    int64_t duration = 0, trimmed = 0, longest = 0;
    // For packets without a duration (APE): the stretch their times span,
    // the last one taken as long as the one before it.
    int64_t first = AV_NOPTS_VALUE, last = AV_NOPTS_VALUE, step = 0, fixed = 0;
    bool unknown = false;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (fixedFrames > 0) {
                fixed += fixedFrames;
            } else if (packet->duration > 0) {
                duration += packet->duration;
                longest = std::max(longest, packet->duration);
            } else
                unknown = true;
            if (packet->pts != AV_NOPTS_VALUE) {
                first = first == AV_NOPTS_VALUE ? packet->pts : std::min(first, packet->pts);
                if (last != AV_NOPTS_VALUE && packet->pts > last) step = packet->pts - last;
                last = std::max(last == AV_NOPTS_VALUE ? packet->pts : last, packet->pts);
            }
            size_t size = 0;
            // Encoder delay at the start and padding at the end, in samples.
            if (const uint8_t* skip = av_packet_get_side_data(packet.get(), AV_PKT_DATA_SKIP_SAMPLES, &size);
                skip && size >= 8)
                trimmed += static_cast<int64_t>(AV_RL32(skip)) + AV_RL32(skip + 4);
        }
        av_packet_unref(packet.get());
    }
    if (unknown && first != AV_NOPTS_VALUE) {
        duration = last + step - first;
        if (step == 0 && stream->duration != AV_NOPTS_VALUE) duration = stream->duration; // one packet
        // The header's length, where it is there, says how short the last one is.
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > last - first)
            duration = std::min(duration, stream->duration);
    }
    if (fixedFrames > 0) {
        result.frames = atRate(fixed - trimmed);
        result.packetFrames = atRate(fixedFrames);
        return result;
    }
    result.frames = atRate(av_rescale_q(duration, stream->time_base, AVRational{1, sampleRate}) - trimmed);
    longest = std::max(longest, step);
    result.packetFrames = atRate(av_rescale_q(longest, stream->time_base, AVRational{1, sampleRate}));
    return result;
}

struct PcmDigest::State {
    XXH3_state_t* xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

PcmDigest::PcmDigest() : state_(new State) { Restart(); }
PcmDigest::~PcmDigest() { delete state_; }

void PcmDigest::Restart() {
    if (state_->xxh) XXH3_128bits_reset(state_->xxh);
}

void PcmDigest::AddBytes(const void* data, size_t bytes) {
    if (state_->xxh && bytes > 0) XXH3_128bits_update(state_->xxh, data, bytes);
}

std::string PcmDigest::Hex() {
    if (!state_->xxh) return {};
    XXH128_canonical_t sum;
    XXH128_canonicalFromHash(&sum, XXH3_128bits_digest(state_->xxh));
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : sum.digest) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

namespace {

// Writes frames x channels samples, read by `at(channel, frame)` as int32
// with their bits at the top, as little-endian integers of Width bytes.
template <size_t Width, typename At>
void PackSamples(At at, size_t frames, int channels, int bits, uint8_t* dst) {
    const int shift = 32 - bits;
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c, dst += Width) {
            uint32_t sample = static_cast<uint32_t>(at(c, i) >> shift);
            if constexpr (Width == 1) sample += 128;
            dst[0] = static_cast<uint8_t>(sample);
            if constexpr (Width > 1) dst[1] = static_cast<uint8_t>(sample >> 8);
            if constexpr (Width > 2) dst[2] = static_cast<uint8_t>(sample >> 16);
            if constexpr (Width > 3) dst[3] = static_cast<uint8_t>(sample >> 24);
        }
}

template <size_t Width>
void PackFrame(const AVFrame& frame, AVSampleFormat packed, bool planar, int bits, uint8_t* dst) {
    const int channels = frame.ch_layout.nb_channels;
    const size_t frames = static_cast<size_t>(frame.nb_samples);
    uint8_t* const* data = frame.extended_data;
    auto sample = [packed](const uint8_t* p, size_t i) -> int32_t {
        if (packed == AV_SAMPLE_FMT_U8) return static_cast<int32_t>(static_cast<uint32_t>(p[i] - 128) << 24);
        if (packed == AV_SAMPLE_FMT_S16)
            return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<const uint16_t*>(p)[i]) << 16);
        return reinterpret_cast<const int32_t*>(p)[i];
    };
    const size_t ch = static_cast<size_t>(channels);
    if (planar)
        PackSamples<Width>([&](int c, size_t i) { return sample(data[c], i); }, frames, channels, bits, dst);
    else
        PackSamples<Width>([&](int c, size_t i) { return sample(data[0], i * ch + static_cast<size_t>(c)); }, frames,
                           channels, bits, dst);
}

// A decoded frame's samples as the encoder was given them: interleaved
// little-endian integers of `bits` bits (8: unsigned). Decoders give wider
// samples with their bits at the top. False for a float format.
bool AsEncoded(const AVFrame& frame, int bits, std::vector<uint8_t>& out) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = frame.ch_layout.nb_channels;
    const size_t frames = static_cast<size_t>(frame.nb_samples);
    const size_t width = static_cast<size_t>(bits / 8);
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    if (packed != AV_SAMPLE_FMT_U8 && packed != AV_SAMPLE_FMT_S16 && packed != AV_SAMPLE_FMT_S32) return false;
    out.resize(frames * static_cast<size_t>(channels) * width);
    if (!planar && ((packed == AV_SAMPLE_FMT_S16 && bits == 16) || (packed == AV_SAMPLE_FMT_U8 && bits == 8) ||
                    (packed == AV_SAMPLE_FMT_S32 && bits == 32))) {
        std::memcpy(out.data(), frame.extended_data[0], out.size());
        return true;
    }
    if (planar && packed == AV_SAMPLE_FMT_S16 && bits == 16) {
        // The planes of APE's and ALAC's 16-bit samples only interleaved.
        auto* dst = reinterpret_cast<int16_t*>(out.data());
        for (int c = 0; c < channels; ++c) {
            const auto* src = reinterpret_cast<const int16_t*>(frame.extended_data[c]);
            for (size_t i = 0; i < frames; ++i) dst[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = src[i];
        }
        return true;
    }
    switch (width) {
    case 1: PackFrame<1>(frame, packed, planar, bits, out.data()); break;
    case 2: PackFrame<2>(frame, packed, planar, bits, out.data()); break;
    case 3: PackFrame<3>(frame, packed, planar, bits, out.data()); break;
    case 4: PackFrame<4>(frame, packed, planar, bits, out.data()); break;
    default: return false;
    }
    return true;
}

// The codec whose packets hold the samples exactly as the encoder was
// given them, for `bits`.
bool IsRawPcm(AVCodecID id, int bits) {
    return (id == AV_CODEC_ID_PCM_U8 && bits == 8) || (id == AV_CODEC_ID_PCM_S16LE && bits == 16) ||
           (id == AV_CODEC_ID_PCM_S24LE && bits == 24) || (id == AV_CODEC_ID_PCM_S32LE && bits == 32);
}

} // namespace

bool DigestDecodedPcm(const std::filesystem::path& file, int bits,
                      const std::function<void(const void* data, size_t bytes)>& digest, std::string* error,
                      int64_t* frames) {
    if (frames) *frames = 0;
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    InputPtr input = OpenWritten(file);
    if (!input) return fail("it cannot be read back");
    if (input->nb_streams == 1 && IsRawPcm(input->streams[0]->codecpar->codec_id, bits)) {
        // A WAV holds its samples as they were given: read straight from
        // where the header left the file, in large blocks, as far as the
        // header says they go (to the end when it does not say).
        const AVStream& stream = *input->streams[0];
        const int64_t frameBytes = static_cast<int64_t>(stream.codecpar->ch_layout.nb_channels) * (bits / 8);
        if (frameBytes <= 0 || stream.codecpar->sample_rate <= 0)
            return fail("it holds no audio that can be decoded");
        int64_t left = INT64_MAX;
        if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
            left = av_rescale_q(stream.duration, stream.time_base, AVRational{1, stream.codecpar->sample_rate}) *
                   frameBytes;
        std::vector<uint8_t> block(1 << 20);
        int64_t bytes = 0;
        while (left > 0) {
            const int got =
                avio_read(input->pb, block.data(), static_cast<int>(std::min<int64_t>(left, std::ssize(block))));
            if (got <= 0) break;
            digest(block.data(), static_cast<size_t>(got));
            bytes += got;
            left -= got;
        }
        // A torn last frame counts as a frame short and leaves the digest different.
        if (frames) *frames = bytes / frameBytes;
        return true;
    }
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return fail("it cannot be read back");
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return fail("it holds no audio that can be decoded");
    bool unusable = false;
    std::vector<uint8_t> bytes;
    // A damaged frame is left out: the count and the digest then differ.
    if (!DecodeStream(input.get(), index, codec, [&](const AVFrame& frame) {
            if (AsEncoded(frame, bits, bytes)) digest(bytes.data(), bytes.size());
            else unusable = true;
            if (frames) *frames += frame.nb_samples;
        }, DecoderFrameThreads()))
        return fail("it holds no audio that can be decoded");
    if (unusable) return fail("its samples are not integers");
    return true;
}

} // namespace kelvora
