#include "audio_backend/outputprobe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <memory>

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

} // namespace kelvora
