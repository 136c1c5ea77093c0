#include "audio_backend/wmaencoder.h"

#include "audio_backend/ffmpeglog.h"
#include "audio_backend/ffmpegoutput.h"
#include "audio_backend/ffmpegpointers.h"
#include "encoding/uitext.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

namespace kelvora {

namespace {

constexpr int kMaxRate = 48000; // the highest rate wmav2 encodes

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Returns the opened wmav2 encoder, or null with the reason in *error. The
// encoder silently lowers a rate that does not fit its largest superframe, so
// a context whose rate was changed counts as a refusal.
CodecContextPtr OpenCodec(int rate, int chans, uint32_t bitrate, bool globalHeader, std::string* error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec) {
        SetError(error, UiText("Engine", "The WMA encoder is not available in this FFmpeg build."));
        return nullptr;
    }
    if (chans < 1 || chans > 2) {
        SetError(error, UiText("Engine", "The WMA encoder supports mono and stereo only."));
        return nullptr;
    }
    if (rate <= 0 || rate > kMaxRate) {
        SetError(error, UiText("Engine", "The WMA encoder supports sample rates up to 48000 Hz only."));
        return nullptr;
    }
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) {
        SetError(error, "Out of memory.");
        return nullptr;
    }
    ctx->sample_rate = rate;
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&ctx->ch_layout, chans);
    ctx->bit_rate = bitrate;
    ctx->time_base = AVRational{1, rate};
    if (globalHeader) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(ctx.get(), codec, nullptr);
    if (rc < 0) {
        SetError(error, Fill(UiText("Engine", "The WMA encoder does not accept %1 kbit/s at %2 Hz (%3)."),
                             {std::to_string(bitrate / 1000), std::to_string(rate), AvErrorText(rc)}));
        return nullptr;
    }
    if (ctx->bit_rate != static_cast<int64_t>(bitrate)) {
        SetError(error, Fill(UiText("Engine", "The WMA encoder does not accept %1 kbit/s at %2 Hz."),
                             {std::to_string(bitrate / 1000), std::to_string(rate)}));
        return nullptr;
    }
    return ctx;
}

// A frame of the encoder's frame size and format, with its buffers.
FramePtr AllocFrame(const AVCodecContext& ctx) {
    FramePtr frame(av_frame_alloc());
    if (!frame) return nullptr;
    frame->format = ctx.sample_fmt;
    frame->nb_samples = ctx.frame_size > 0 ? ctx.frame_size : 2048;
    frame->sample_rate = ctx.sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &ctx.ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

const char* UnsupportedKind(uint32_t flags) {
    if (flags & wmaflags::Vbr) return "VBR WMA encoding is not available; use a constant bit rate.";
    if (flags & (wmaflags::Pro | wmaflags::Pro24)) return "WMA Pro encoding is not available; use standard WMA.";
    return nullptr;
}

class WmaFileEncoder final : public WmaEncoder {
public:
    ~WmaFileEncoder() override { Close(); }

    bool Open(int rate, int chans, uint32_t flags, uint32_t bitrate, const std::filesystem::path& path,
              std::string* error) {
        chans_ = chans;
        path_ = path;
        sampleBytes_ = (flags & wmaflags::SampleFloat) ? 4 : (flags & wmaflags::Sample8Bits) ? 1 : 2;
        isFloat_ = (flags & wmaflags::SampleFloat) != 0;

        AVFormatContext* raw = nullptr;
        int rc = avformat_alloc_output_context2(&raw, nullptr, "asf", path.c_str());
        if (rc < 0 || !raw) {
            SetError(error, Fill(UiText("Engine", "The ASF writer is not available (%1)."), {AvErrorText(rc)}));
            return false;
        }
        out_.reset(raw);
        bool global = (out_->oformat->flags & AVFMT_GLOBALHEADER) != 0;
        codec_ = OpenCodec(rate, chans, bitrate, global, error);
        if (!codec_) return false;

        AVStream* stream = avformat_new_stream(out_.get(), nullptr);
        if (!stream) {
            SetError(error, "Out of memory.");
            return false;
        }
        stream->time_base = codec_->time_base;
        rc = avcodec_parameters_from_context(stream->codecpar, codec_.get());
        if (rc < 0) {
            SetError(error, AvErrorText(rc));
            return false;
        }
        rc = avio_open(&out_->pb, path.c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) {
            SetError(error, Fill(UiText("Engine", "Cannot create file \"%1\". %2"), {path.string(), AvErrorText(rc)}));
            return false;
        }
        rc = avformat_write_header(out_.get(), nullptr);
        if (rc < 0) {
            SetError(error, Fill(UiText("Engine", "Cannot write file \"%1\". %2"), {path.string(), AvErrorText(rc)}));
            // Leave no unusable file behind.
            avio_closep(&out_->pb);
            std::error_code ec;
            std::filesystem::remove(path, ec);
            return false;
        }
        frame_ = AllocFrame(*codec_);
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) {
            SetError(error, "Out of memory.");
            return false;
        }
        frameSize_ = frame_->nb_samples;
        open_ = true;
        // Decoders drop the first frame of a stream (the encoder announces it
        // as priming): one frame of silence goes first, so that the audio
        // starts with its own first sample and the stream still holds all of
        // it at the end.
        if (av_frame_make_writable(frame_.get()) < 0) return Fail();
        for (int c = 0; c < chans_; ++c)
            std::memset(frame_->data[c], 0, sizeof(float) * static_cast<size_t>(frameSize_));
        if (!SendFrame(frameSize_)) {
            SetError(error, Fill(UiText("Engine", "Cannot write file \"%1\"."), {path.string()}));
            return false;
        }
        return true;
    }

    bool Write(const void* data, uint32_t bytes) override {
        if (!open_ || failed_) return false;
        const auto* in = static_cast<const uint8_t*>(data);
        const uint32_t frameBytes = static_cast<uint32_t>(sampleBytes_ * chans_);
        // A caller may split a frame between writes: keep the partial frame.
        pending_.insert(pending_.end(), in, in + bytes);
        size_t whole = pending_.size() / frameBytes;
        size_t offset = 0;
        for (size_t i = 0; i < whole; ++i, offset += frameBytes) {
            if (filled_ == 0 && av_frame_make_writable(frame_.get()) < 0) return Fail();
            for (int c = 0; c < chans_; ++c)
                reinterpret_cast<float*>(frame_->data[c])[filled_] =
                    SampleAt(pending_.data() + offset + static_cast<size_t>(c) * sampleBytes_);
            if (++filled_ == frameSize_ && !SendFrame(frameSize_)) return false;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
        return true;
    }

    bool Close() override {
        if (!open_) return !failed_;
        open_ = false;
        bool ok = !failed_;
        if (ok && filled_ > 0) {
            // The encoder takes whole frames only: pad the last one with silence.
            for (int c = 0; c < chans_; ++c)
                std::memset(reinterpret_cast<float*>(frame_->data[c]) + filled_, 0,
                            sizeof(float) * static_cast<size_t>(frameSize_ - filled_));
            ok = SendFrame(frameSize_);
        }
        if (ok) ok = Encode(nullptr);
        if (ok) {
            int rc = av_write_trailer(out_.get());
            ok = rc >= 0 || Fail(rc);
        }
        if (out_ && out_->pb) {
            const int rc = avio_closep(&out_->pb);
            if (rc < 0) Fail(rc);
            ok = rc >= 0 && ok;
        }
        failed_ = !ok;
        return ok;
    }

private:
    float SampleAt(const uint8_t* p) const {
        if (isFloat_) {
            float f;
            std::memcpy(&f, p, sizeof f);
            return f;
        }
        if (sampleBytes_ == 1) return (static_cast<int>(*p) - 128) / 128.0f;
        int16_t s;
        std::memcpy(&s, p, sizeof s);
        return s / 32768.0f;
    }

    bool SendFrame(int samples) {
        frame_->nb_samples = samples;
        frame_->pts = nextPts_;
        nextPts_ += samples;
        filled_ = 0;
        return Encode(frame_.get());
    }

    bool Encode(AVFrame* frame) {
        int rc = avcodec_send_frame(codec_.get(), frame);
        if (rc < 0) return Fail(rc);
        for (;;) {
            rc = avcodec_receive_packet(codec_.get(), packet_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return Fail(rc);
            packet_->stream_index = 0;
            av_packet_rescale_ts(packet_.get(), codec_->time_base, out_->streams[0]->time_base);
            rc = av_interleaved_write_frame(out_.get(), packet_.get());
            if (rc < 0) return Fail(rc);
        }
    }

    bool Fail(int rc = 0) {
        if (!failed_ && rc < 0) reason_ = Fill(UiText("Engine", "Cannot write file \"%1\". %2"), {path_.string(), AvErrorText(rc)});
        failed_ = true;
        return false;
    }

public:
    std::string FailureReason() const override {
        if (!failed_) return {};
        return reason_.empty() ? Fill(UiText("Engine", "Cannot write file \"%1\"."), {path_.string()}) : reason_;
    }

private:

    OutputPtr out_;
    CodecContextPtr codec_;
    FramePtr frame_;
    PacketPtr packet_;
    std::vector<uint8_t> pending_;
    std::filesystem::path path_;
    std::string reason_; // why writing failed
    int chans_ = 0;
    int sampleBytes_ = 2;
    bool isFloat_ = false;
    int frameSize_ = 0;
    int filled_ = 0;
    int64_t nextPts_ = 0;
    bool open_ = false;
    bool failed_ = false;
};

// The usual WMA CBR rates; what the encoder takes for a format is a subset.
constexpr uint32_t kStandardRates[] = {32000,  40000,  48000,  64000,  80000,  96000,
                                       128000, 160000, 192000, 256000, 320000};

// The encoder opens at any rate above its minimum but can fail on the first
// hard frame when the rate is too low for the sample rate: a rate counts as
// accepted once a few frames of full-band noise went through.
bool EncodesNoise(int rate, int chans, uint32_t bitrate) {
    CodecContextPtr ctx = OpenCodec(rate, chans, bitrate, true, nullptr);
    if (!ctx) return false;
    FramePtr frame = AllocFrame(*ctx);
    PacketPtr packet(av_packet_alloc());
    if (!frame || !packet) return false;
    uint32_t seed = 12345;
    for (int f = 0; f < 3; ++f) {
        if (av_frame_make_writable(frame.get()) < 0) return false;
        for (int c = 0; c < chans; ++c) {
            auto* samples = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < frame->nb_samples; ++i) {
                seed = seed * 1664525u + 1013904223u;
                samples[i] = (float(seed >> 8) / float(1 << 24) - 0.5f) * 1.8f;
            }
        }
        frame->pts = int64_t(f) * frame->nb_samples;
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0) return false;
        int rc;
        while ((rc = avcodec_receive_packet(ctx.get(), packet.get())) >= 0) av_packet_unref(packet.get());
        if (rc != AVERROR(EAGAIN)) return false;
    }
    return true;
}

} // namespace

std::vector<uint32_t> WmaEncodeGetRates(int rate, int chans, uint32_t flags) {
    QuietFfmpegLog();
    std::vector<uint32_t> rates;
    if (UnsupportedKind(flags) || rate <= 0 || rate > kMaxRate || chans < 1 || chans > 2) return rates;
    std::vector<uint32_t> candidates;
    for (uint32_t bitrate : kStandardRates) {
        // More than 4 bits per sample buys nothing audible at low rates.
        if (bitrate > 4u * uint32_t(rate) * uint32_t(chans)) break;
        candidates.push_back(bitrate);
    }
    if (candidates.empty()) return rates;
    // A frame fails only when it does not fit the bytes the rate gives it,
    // so a higher rate never fails where a lower one went through: when the
    // lowest and the highest rate both take the noise, every rate between
    // does (one test instead of eleven at settings load). Otherwise each
    // rate is tried.
    if (EncodesNoise(rate, chans, candidates.front()) &&
        (candidates.size() == 1 || EncodesNoise(rate, chans, candidates.back())))
        return candidates;
    for (uint32_t bitrate : candidates)
        if (EncodesNoise(rate, chans, bitrate)) rates.push_back(bitrate);
    return rates;
}

std::unique_ptr<WmaEncoder> WmaEncodeOpenFile(int rate, int chans, uint32_t flags, uint32_t bitrate,
                                              const std::filesystem::path& path, std::string* error) {
    QuietFfmpegLog();
    if (const char* why = UnsupportedKind(flags)) {
        SetError(error, why);
        return nullptr;
    }
    auto encoder = std::make_unique<WmaFileEncoder>();
    if (!encoder->Open(rate, chans, flags, bitrate, path, error)) return nullptr;
    return encoder;
}

} // namespace kelvora
