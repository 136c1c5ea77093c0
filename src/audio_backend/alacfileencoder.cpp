#include "audio_backend/alacfileencoder.h"

#include "audio_backend/ffmpeglog.h"
#include "audio_backend/ffmpegoutput.h"
#include "audio_backend/ffmpegpointers.h"
#include "audio_backend/wavfileencoder.h"
#include "encoding/uitext.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace kelvora {

namespace {

class AlacFileEncoder final : public Encoder {
public:
    ~AlacFileEncoder() override { Stop(); }

    bool Open(const std::filesystem::path& path, int bits, const ChannelInfo& info, std::string* error) {
        path_ = path;
        bits_ = bits;
        chans_ = info.chans;
        auto fail = [&](const std::string& why) {
            if (error) *error = "\"" + path.string() + "\": " + why;
            return false;
        };
        if (bits != 16 && bits != 24) return fail("ALAC is written at 16 or 24 bits.");
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_ALAC);
        if (!codec) return fail("the ALAC encoder is not available in this FFmpeg build.");
        // The encoder's own layout of this many channels (it reorders WAVE
        // order into ALAC's).
        const AVChannelLayout* layout = nullptr;
        for (const AVChannelLayout* l = codec->ch_layouts; l && l->nb_channels; ++l)
            if (l->nb_channels == chans_) {
                layout = l;
                break;
            }
        if (!layout) return fail("ALAC holds 1 to 8 channels.");
        AVFormatContext* raw = nullptr;
        int rc = avformat_alloc_output_context2(&raw, nullptr, "ipod", path.c_str());
        if (rc < 0 || !raw) return fail("the M4A writer is not available (" + AvErrorText(rc) + ").");
        out_.reset(raw);
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_) return fail("out of memory.");
        codec_->sample_rate = info.freq;
        codec_->sample_fmt = bits == 16 ? AV_SAMPLE_FMT_S16P : AV_SAMPLE_FMT_S32P;
        codec_->bits_per_raw_sample = bits;
        codec_->time_base = AVRational{1, info.freq};
        if (av_channel_layout_copy(&codec_->ch_layout, layout) < 0) return fail("out of memory.");
        if (out_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((rc = avcodec_open2(codec_.get(), codec, nullptr)) < 0)
            return fail("the ALAC encoder refused " + std::to_string(info.freq) + " Hz, " + std::to_string(bits) +
                        " bits, " + std::to_string(chans_) + " channels (" + AvErrorText(rc) + ").");
        AVStream* stream = avformat_new_stream(out_.get(), nullptr);
        if (!stream) return fail("out of memory.");
        stream->time_base = codec_->time_base;
        if ((rc = avcodec_parameters_from_context(stream->codecpar, codec_.get())) < 0) return fail(AvErrorText(rc));
        if ((rc = avio_open(&out_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
            return fail("cannot create the file (" + AvErrorText(rc) + ").");
        if ((rc = avformat_write_header(out_.get(), nullptr)) < 0) {
            avio_closep(&out_->pb);
            std::error_code ec;
            std::filesystem::remove(path, ec);
            return fail("cannot write the file (" + AvErrorText(rc) + ").");
        }
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) return fail("out of memory.");
        frame_->format = codec_->sample_fmt;
        frame_->sample_rate = codec_->sample_rate;
        frame_->nb_samples = codec_->frame_size > 0 ? codec_->frame_size : 4096;
        frameSize_ = frame_->nb_samples;
        if (av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout) < 0 ||
            av_frame_get_buffer(frame_.get(), 0) < 0)
            return fail("out of memory.");
        open_ = true;
        return true;
    }

    void Consume(const void* data, uint32_t bytes, const ChannelInfo& info) override {
        if (!open_ || failed_) return;
        // Whole samples only: a block cut inside one keeps its start.
        raw_.append(static_cast<const char*>(data), bytes);
        const size_t inBytes = static_cast<size_t>(BytesPerSample(info.format));
        const size_t whole = raw_.size() / inBytes * inBytes;
        pcm_.clear();
        AppendIntegerPcm(raw_.data(), static_cast<uint32_t>(whole), info.format, bits_, pcm_);
        raw_.erase(0, whole);
        Tap(pcm_);
        ints_.append(pcm_);
        const size_t frameBytes = static_cast<size_t>(bits_ / 8 * chans_);
        size_t at = 0;
        while (!failed_ && ints_.size() - at >= frameBytes * static_cast<size_t>(frameSize_)) {
            SendFrame(ints_.data() + at, frameSize_);
            at += frameBytes * static_cast<size_t>(frameSize_);
        }
        ints_.erase(0, at);
    }

    bool IsActive() const override { return open_ && !failed_; }

    void Stop() override {
        if (!open_) return;
        open_ = false;
        const size_t frameBytes = static_cast<size_t>(bits_ / 8 * chans_);
        // The last frame is as short as the audio (the encoder takes it so).
        if (!failed_ && ints_.size() >= frameBytes) SendFrame(ints_.data(), static_cast<int>(ints_.size() / frameBytes));
        if (!failed_) Encode(nullptr);
        if (!failed_) {
            const int rc = av_write_trailer(out_.get());
            if (rc < 0) Fail(rc);
        }
        if (out_ && out_->pb) {
            const int rc = avio_closep(&out_->pb);
            if (rc < 0) Fail(rc);
        }
        closed_ = true;
    }

    bool Succeeded() const override { return closed_ && !failed_; }
    std::string FailureReason() const override {
        if (!failed_) return {};
        return reason_.empty() ? Fill(UiText("Engine", "Cannot write file \"%1\"."), {path_.string()}) : reason_;
    }

private:
    void SendFrame(const char* interleaved, int frames) {
        if (av_frame_make_writable(frame_.get()) < 0) return Fail(AVERROR(ENOMEM));
        frame_->nb_samples = frames;
        const auto* in = reinterpret_cast<const uint8_t*>(interleaved);
        for (int c = 0; c < chans_; ++c) {
            if (bits_ == 16) {
                auto* dst = reinterpret_cast<int16_t*>(frame_->data[c]);
                for (int i = 0; i < frames; ++i) {
                    const uint8_t* p = in + (static_cast<size_t>(i) * chans_ + c) * 2;
                    dst[i] = static_cast<int16_t>(p[0] | (p[1] << 8));
                }
            } else {
                // 24-bit samples sit in the top bits of the 32-bit ones.
                auto* dst = reinterpret_cast<int32_t*>(frame_->data[c]);
                for (int i = 0; i < frames; ++i) {
                    const uint8_t* p = in + (static_cast<size_t>(i) * chans_ + c) * 3;
                    dst[i] = static_cast<int32_t>(static_cast<uint32_t>(p[0] << 8 | p[1] << 16 | p[2] << 24));
                }
            }
        }
        frame_->pts = nextPts_;
        nextPts_ += frames;
        Encode(frame_.get());
    }

    void Encode(AVFrame* frame) {
        int rc = avcodec_send_frame(codec_.get(), frame);
        if (rc < 0) return Fail(rc);
        for (;;) {
            rc = avcodec_receive_packet(codec_.get(), packet_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) return Fail(rc);
            packet_->stream_index = 0;
            av_packet_rescale_ts(packet_.get(), codec_->time_base, out_->streams[0]->time_base);
            if ((rc = av_interleaved_write_frame(out_.get(), packet_.get())) < 0) return Fail(rc);
        }
    }

    void Fail(int rc) {
        if (!failed_) reason_ = Fill(UiText("Engine", "Cannot write file \"%1\". %2"), {path_.string(), AvErrorText(rc)});
        failed_ = true;
    }

    OutputPtr out_;
    CodecContextPtr codec_;
    FramePtr frame_;
    PacketPtr packet_;
    std::filesystem::path path_;
    std::string raw_, pcm_, ints_;
    std::string reason_;
    int bits_ = 16, chans_ = 2, frameSize_ = 4096;
    int64_t nextPts_ = 0;
    bool open_ = false, closed_ = false, failed_ = false;
};

} // namespace

std::unique_ptr<Encoder> MakeAlacFileEncoder(const std::filesystem::path& path, int bits, const ChannelInfo& info,
                                             std::string* error) {
    QuietFfmpegLog();
    auto encoder = std::make_unique<AlacFileEncoder>();
    if (!encoder->Open(path, bits, info, error)) return nullptr;
    return encoder;
}

} // namespace kelvora
