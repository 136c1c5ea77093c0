#include "audio_backend/opusfileencoder.h"

#include "encoding/uitext.h"

#include <opus/opusenc.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kelvora {

namespace {

// For each channel of the Vorbis order, the WAVE channel it takes.
std::vector<int> VorbisOrder(int chans) {
    switch (chans) {
    case 3: return {0, 2, 1};
    case 5: return {0, 2, 1, 3, 4};
    case 6: return {0, 2, 1, 4, 5, 3};
    case 7: return {0, 2, 1, 5, 6, 4, 3};
    case 8: return {0, 2, 1, 6, 7, 4, 5, 3};
    default: {
        std::vector<int> order(static_cast<size_t>(chans));
        for (int c = 0; c < chans; ++c) order[static_cast<size_t>(c)] = c;
        return order;
    }
    }
}

float SampleAt(const uint8_t* p, SampleFormat format) {
    switch (format) {
    case SampleFormat::Int8: return (static_cast<int>(*p) - 128) / 128.0f;
    case SampleFormat::Int16: {
        int16_t s;
        std::memcpy(&s, p, sizeof s);
        return s / 32768.0f;
    }
    case SampleFormat::Float32: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return f;
    }
    }
    return 0;
}

std::string OpeText(int code) {
    const char* text = ope_strerror(code);
    return text ? text : "error " + std::to_string(code);
}

class OpusFileEncoder final : public Encoder {
public:
    ~OpusFileEncoder() override {
        Stop();
        if (comments_) ope_comments_destroy(comments_);
    }

    bool Open(const std::filesystem::path& path, const OpusParams& p, const ChannelInfo& info, std::string* error) {
        path_ = path;
        chans_ = info.chans;
        order_ = VorbisOrder(chans_);
        auto fail = [&](const std::string& why) {
            if (error) *error = "\"" + path.string() + "\": " + why;
            return false;
        };
        if (info.freq != 48000) return fail("the Opus encoder is fed at 48000 Hz only.");
        if (chans_ < 1 || chans_ > 8) return fail("Opus holds 1 to 8 channels.");
        comments_ = ope_comments_create();
        if (!comments_) return fail("out of memory.");
        int rc = OPE_OK;
        enc_ = ope_encoder_create_file(path.c_str(), comments_, 48000, chans_, chans_ > 2 ? 1 : 0, &rc);
        if (!enc_) return fail("cannot create the file (" + OpeText(rc) + ").");
        const int application = p.Application == OpusApplication::Voip       ? OPUS_APPLICATION_VOIP
                                : p.Application == OpusApplication::LowDelay ? OPUS_APPLICATION_RESTRICTED_LOWDELAY
                                                                             : OPUS_APPLICATION_AUDIO;
        const opus_int32 bitrate = std::clamp(p.BitrateKbps, 6, 510) * 1000;
        const bool ok = ope_encoder_ctl(enc_, OPUS_SET_APPLICATION(application)) == OPE_OK &&
                        ope_encoder_ctl(enc_, OPUS_SET_BITRATE(bitrate)) == OPE_OK &&
                        ope_encoder_ctl(enc_, OPUS_SET_VBR(p.Mode == OpusRateMode::Cbr ? 0 : 1)) == OPE_OK &&
                        ope_encoder_ctl(enc_, OPUS_SET_VBR_CONSTRAINT(p.Mode == OpusRateMode::ConstrainedVbr ? 1 : 0)) ==
                            OPE_OK &&
                        ope_encoder_ctl(enc_, OPUS_SET_COMPLEXITY(std::clamp(p.Complexity, 0, 10))) == OPE_OK;
        if (!ok) {
            ope_encoder_destroy(enc_);
            enc_ = nullptr;
            std::error_code ec;
            std::filesystem::remove(path, ec);
            return fail("the Opus encoder refused its settings.");
        }
        return true;
    }

    void Consume(const void* data, uint32_t bytes, const ChannelInfo& info) override {
        if (!enc_ || failed_) return;
        const int sampleBytes = BytesPerSample(info.format);
        const auto* in = static_cast<const uint8_t*>(data);
        // A block may end inside a frame: its start waits for the rest.
        pending_.insert(pending_.end(), in, in + bytes);
        const size_t frameBytes = static_cast<size_t>(sampleBytes) * static_cast<size_t>(chans_);
        const size_t frames = pending_.size() / frameBytes;
        if (frames == 0) return;
        floats_.resize(frames * static_cast<size_t>(chans_));
        for (size_t f = 0; f < frames; ++f) {
            const uint8_t* frame = pending_.data() + f * frameBytes;
            for (int c = 0; c < chans_; ++c)
                floats_[f * static_cast<size_t>(chans_) + static_cast<size_t>(c)] =
                    SampleAt(frame + static_cast<size_t>(order_[static_cast<size_t>(c)]) * sampleBytes, info.format);
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(frames * frameBytes));
        const int rc = ope_encoder_write_float(enc_, floats_.data(), static_cast<int>(frames));
        if (rc != OPE_OK) Fail(rc);
    }

    bool IsActive() const override { return enc_ && !failed_ && !stopped_; }

    void Stop() override {
        if (stopped_) return;
        stopped_ = true;
        if (!enc_) return;
        if (!failed_) {
            // The last page's granule ends the stream at the last frame given.
            const int rc = ope_encoder_drain(enc_);
            if (rc != OPE_OK) Fail(rc);
        }
        ope_encoder_destroy(enc_); // closes the file
        enc_ = nullptr;
    }

    bool Succeeded() const override { return stopped_ && !failed_; }

    std::string FailureReason() const override { return failed_ ? reason_ : std::string(); }

private:
    void Fail(int rc) {
        failed_ = true;
        reason_ = Fill(UiText("Engine", "Cannot write file \"%1\" (%2)."), {path_.string(), OpeText(rc)});
    }

    std::filesystem::path path_;
    OggOpusComments* comments_ = nullptr;
    OggOpusEnc* enc_ = nullptr;
    int chans_ = 0;
    std::vector<int> order_;
    std::vector<uint8_t> pending_;
    std::vector<float> floats_;
    std::string reason_;
    bool failed_ = false;
    bool stopped_ = false;
};

} // namespace

std::unique_ptr<Encoder> MakeOpusFileEncoder(const std::filesystem::path& path, const OpusParams& params,
                                             const ChannelInfo& info, std::string* error) {
    auto encoder = std::make_unique<OpusFileEncoder>();
    if (!encoder->Open(path, params, info, error)) return nullptr;
    return encoder;
}

} // namespace kelvora
