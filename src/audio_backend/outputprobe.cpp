#include "audio_backend/outputprobe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace kelvora {

namespace {

struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

} // namespace

OutputLength ProbeOutputLength(const std::filesystem::path& file, int rate) {
    OutputLength result;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) {
        result.error = "it cannot be read back";
        return result;
    }
    std::unique_ptr<AVFormatContext, InputCloser> input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        result.error = "it cannot be read back";
        return result;
    }
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        result.error = "it holds no audio";
        return result;
    }
    const AVStream* stream = input->streams[index];
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    int64_t duration = 0, trimmed = 0, longest = 0;
    // For packets without a duration (APE): the stretch their times span,
    // the last one taken as long as the one before it.
    int64_t first = AV_NOPTS_VALUE, last = AV_NOPTS_VALUE, step = 0;
    bool unknown = false;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == index) {
            if (packet->duration > 0) {
                duration += packet->duration;
                longest = std::max(longest, packet->duration);
            } else
                unknown = true;
            if (packet->pts != AV_NOPTS_VALUE) {
                if (first == AV_NOPTS_VALUE) first = packet->pts;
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
    const int sampleRate = stream->codecpar->sample_rate > 0 ? stream->codecpar->sample_rate : rate;
    const int64_t frames = av_rescale_q(duration, stream->time_base, AVRational{1, sampleRate}) - trimmed;
    result.frames = av_rescale(std::max<int64_t>(frames, 0), rate, sampleRate);
    longest = std::max(longest, step);
    result.packetFrames = av_rescale(av_rescale_q(longest, stream->time_base, AVRational{1, sampleRate}), rate, sampleRate);
    return result;
}

PcmDigest::PcmDigest() : md5_(av_md5_alloc()) { Restart(); }
PcmDigest::~PcmDigest() { av_free(md5_); }

void PcmDigest::Restart() {
    if (md5_) av_md5_init(md5_);
}

void PcmDigest::AddBytes(const void* data, size_t bytes) {
    if (md5_ && bytes > 0) av_md5_update(md5_, static_cast<const uint8_t*>(data), bytes);
}

std::string PcmDigest::Hex() {
    uint8_t sum[16] = {};
    if (md5_) av_md5_final(md5_, sum);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : sum) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

namespace {

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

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
    const int shift = 32 - bits;
    for (int c = 0; c < (planar ? channels : 1); ++c) {
        const uint8_t* data = frame.extended_data[c];
        const size_t count = planar ? frames : frames * static_cast<size_t>(channels);
        const size_t stride = (planar ? static_cast<size_t>(channels) : 1) * width;
        uint8_t* dst = out.data() + (planar ? static_cast<size_t>(c) * width : 0);
        for (size_t i = 0; i < count; ++i, dst += stride) {
            uint32_t v;
            if (packed == AV_SAMPLE_FMT_U8) v = static_cast<uint32_t>(data[i] - 128) << 24;
            else if (packed == AV_SAMPLE_FMT_S16) v = static_cast<uint32_t>(reinterpret_cast<const uint16_t*>(data)[i]) << 16;
            else v = static_cast<uint32_t>(reinterpret_cast<const int32_t*>(data)[i]);
            uint32_t sample = static_cast<uint32_t>(static_cast<int32_t>(v) >> shift);
            if (bits == 8) sample += 128;
            for (size_t b = 0; b < width; ++b) dst[b] = static_cast<uint8_t>(sample >> (8 * b));
        }
    }
    return true;
}

} // namespace

bool DigestDecodedPcm(const std::filesystem::path& file, int bits, PcmDigest& digest, std::string* error,
                      int64_t* frames) {
    if (frames) *frames = 0;
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return fail("it cannot be read back");
    std::unique_ptr<AVFormatContext, InputCloser> input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return fail("it cannot be read back");
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return fail("it holds no audio that can be decoded");
    std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), input->streams[index]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return fail("it holds no audio that can be decoded");
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    bool unusable = false;
    std::vector<uint8_t> bytes;
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            if (AsEncoded(*frame, bits, bytes)) digest.AddBytes(bytes.data(), bytes.size());
            else unusable = true;
            if (frames) *frames += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        // A damaged frame is left out: the count and the digest then differ.
        if (packet->stream_index == index) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        drain();
    }
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    if (unusable) return fail("its samples are not integers");
    return true;
}

} // namespace kelvora
