// faac: encodes a WAV stream to AAC with libavcodec's AAC encoder.
//
//   faac [-q N] [-b N] [-c N] [--mpeg-vers 2|4] -o FILE [-|INPUT.wav]
//
// The input is a WAV header and integer PCM (8, 16, 24 or 32 bits, 1 to 8
// channels, their speakers named by a WAVE_FORMAT_EXTENSIBLE channel mask or
// else the usual layout of their count); a data size of 0xFFFFFFFF (or 0) means "to the end of the input",
// as a producer that does not know the length in advance writes it. FILE
// ending in .mp4, .m4a or .m4b gets an MP4 container, anything else raw ADTS.
// The output is written under a temporary name beside FILE and renamed only
// when it is complete; on any failure nothing is left at FILE.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "audio_backend/channellayout.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: faac [-q 10..500] [-b kbps] [-c Hz] [--mpeg-vers 2|4] -o FILE [-|INPUT.wav]";

int Fail(const std::string& message) {
    std::fprintf(stderr, "faac: %s\n", message.c_str());
    return 1;
}

struct Options {
    int quality = 100;
    int bitrate = 0; // kbit/s; 0: quality mode
    int cutoff = 0;  // Hz; 0: the encoder's choice
    int mpegVersion = 4;
    std::string output;
    std::string input = "-";
};

std::optional<int> ParseNumber(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Parses the switches; an error message when they are not right.
std::optional<std::string> ParseOptions(int argc, char** argv, Options& o) {
    bool haveInput = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string_view name) -> std::optional<std::string_view> {
            if (arg.size() > name.size() && arg.substr(0, name.size()) == name && name.size() == 2)
                return arg.substr(2); // attached form, as -q100
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        auto number = [&](std::string_view name, int lo, int hi, int& out) -> std::optional<std::string> {
            auto text = value(name);
            if (!text) return std::string(name) + " needs a value";
            auto n = ParseNumber(*text);
            if (!n || *n < lo || *n > hi)
                return std::string(name) + " must be a whole number from " + std::to_string(lo) + " to " +
                       std::to_string(hi);
            out = *n;
            return std::nullopt;
        };
        std::optional<std::string> error;
        if (arg.rfind("-q", 0) == 0) {
            error = number("-q", 10, 500, o.quality);
        } else if (arg.rfind("-b", 0) == 0) {
            error = number("-b", 8, 576, o.bitrate);
        } else if (arg.rfind("-c", 0) == 0) {
            error = number("-c", 1, 96000, o.cutoff);
        } else if (arg == "--mpeg-vers") {
            error = number("--mpeg-vers", 2, 4, o.mpegVersion);
            if (!error && o.mpegVersion == 3) error = "--mpeg-vers must be 2 or 4";
        } else if (arg.rfind("-o", 0) == 0) {
            auto text = value("-o");
            if (!text || text->empty()) error = "-o needs a file name";
            else o.output = std::string(*text);
        } else if (arg == "-" || (arg.size() > 0 && arg[0] != '-')) {
            if (haveInput) error = "only one input can be given";
            o.input = std::string(arg);
            haveInput = true;
        } else {
            error = "unknown switch " + std::string(arg);
        }
        if (error) return error;
    }
    if (o.output.empty()) return std::string("no output file given (-o FILE)");
    if (o.output == "-") return std::string("cannot write to standard output");
    return std::nullopt;
}

// Reads exactly n bytes unless the input ends first; the number read.
size_t ReadFull(int fd, uint8_t* data, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = read(fd, data + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += size_t(got);
    }
    return done;
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

struct WavFormat {
    int channels = 0;
    uint32_t mask = 0; // the extensible header's speakers, 0 when it names none
    int rate = 0;
    int bits = 0;
    uint64_t dataBytes = 0; // UINT64_MAX: to the end of the input
};

// Reads the header up to the first byte of the samples.
std::optional<std::string> ReadWavHeader(int fd, WavFormat& f) {
    uint8_t riff[12];
    if (ReadFull(fd, riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::string("the input is not a WAV stream");
    bool haveFormat = false;
    for (;;) {
        uint8_t head[8];
        if (ReadFull(fd, head, 8) != 8) return std::string("the WAV stream has no data chunk");
        uint32_t size = Le32(head + 4);
        if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return std::string("the WAV stream has no format chunk before its data");
            f.dataBytes = size == 0xFFFFFFFFu || size == 0 ? UINT64_MAX : size;
            return std::nullopt;
        }
        uint64_t skip = uint64_t(size) + (size & 1);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16 || size > 1024) return std::string("the WAV format chunk is malformed");
            std::vector<uint8_t> fmt(skip);
            if (ReadFull(fd, fmt.data(), skip) != skip) return std::string("the WAV format chunk is truncated");
            uint16_t tag = Le16(&fmt[0]);
            if (tag == 0xFFFE && size >= 40) tag = Le16(&fmt[24]); // the sub-format of WAVE_FORMAT_EXTENSIBLE
            f.channels = Le16(&fmt[2]);
            f.rate = int(Le32(&fmt[4]));
            f.bits = Le16(&fmt[14]);
            if (tag != 1) return std::string("the WAV stream is not integer PCM");
            if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
                return "unsupported sample size of " + std::to_string(f.bits) + " bits";
            if (f.channels < 1 || f.channels > 8)
                return "unsupported channel count " + std::to_string(f.channels) + " (1 to 8 channels)";
            if (Le16(&fmt[0]) == 0xFFFE && size >= 40) f.mask = Le32(&fmt[20]);
            if (Le16(&fmt[12]) != f.channels * f.bits / 8) return std::string("the WAV block size does not match");
            if (f.rate <= 0) return std::string("the WAV sample rate is not valid");
            haveFormat = true;
            continue;
        }
        std::vector<uint8_t> junk(4096);
        while (skip > 0) {
            size_t n = size_t(std::min<uint64_t>(skip, junk.size()));
            if (ReadFull(fd, junk.data(), n) != n) return std::string("the WAV stream has no data chunk");
            skip -= n;
        }
    }
}

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FormatFree {
    void operator()(AVFormatContext* c) const {
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// The speakers the AAC encoder is told for the WAV's. AAC's own channel
// configurations (5.0, 5.1) have "back" surrounds; the side surrounds of the
// usual 5- and 6-channel WAV and FLAC layouts are the same two speakers to
// it, and take the same place in the order as long as no speaker lies
// between the two pairs. Any other layout goes in as it is (FFmpeg's encoder
// describes it in a program config element, or refuses it).
uint64_t EncoderLayout(const WavFormat& f) {
    using namespace kelvora::speaker;
    uint32_t mask = kelvora::ChannelMaskFor(f.mask, f.channels);
    constexpr uint32_t side = SideLeft | SideRight, back = BackLeft | BackRight,
                       between = FrontLeftOfCenter | FrontRightOfCenter | BackCenter;
    if ((mask & side) == side && (mask & (back | between)) == 0) mask = (mask & ~side) | back;
    return mask;
}

class Encoder {
public:
    std::optional<std::string> Open(const Options& o, const WavFormat& f, const std::string& path) {
        const AVCodec* codec = avcodec_find_encoder_by_name("aac");
        if (!codec) return std::string("this FFmpeg has no AAC encoder");
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_) return std::string("out of memory");
        codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec_->sample_rate = f.rate;
        codec_->time_base = AVRational{1, f.rate};
        if (av_channel_layout_from_mask(&codec_->ch_layout, EncoderLayout(f)) < 0)
            return std::string("the WAV channel mask is not valid");
        if (o.bitrate > 0) {
            codec_->bit_rate = int64_t(o.bitrate) * 1000;
        } else {
            // Quality 100 is the encoder's own default scale point (1.0).
            codec_->flags |= AV_CODEC_FLAG_QSCALE;
            codec_->global_quality = o.quality * FF_QP2LAMBDA / 100;
        }
        if (o.cutoff > 0) codec_->cutoff = o.cutoff;

        bool mp4 = EndsWith(o.output, ".mp4") || EndsWith(o.output, ".m4a") || EndsWith(o.output, ".m4b");
        const char* muxer = !mp4 ? "adts" : EndsWith(o.output, ".mp4") ? "mp4" : "ipod";
        AVFormatContext* raw = nullptr;
        if (avformat_alloc_output_context2(&raw, nullptr, muxer, path.c_str()) < 0 || !raw)
            return std::string("cannot set up the ") + muxer + " writer";
        format_.reset(raw);
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

        bool standardRate = false;
        for (int r : {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350})
            standardRate = standardRate || r == f.rate;
        if (!standardRate) return "AAC has no sample rate of " + std::to_string(f.rate) + " Hz";
        if (int err = avcodec_open2(codec_.get(), codec, nullptr); err < 0)
            return "cannot open the AAC encoder: " + AvError(err);

        stream_ = avformat_new_stream(format_.get(), nullptr);
        if (!stream_) return std::string("out of memory");
        stream_->time_base = codec_->time_base;
        if (avcodec_parameters_from_context(stream_->codecpar, codec_.get()) < 0) return std::string("out of memory");
        if (int err = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE); err < 0)
            return "cannot create file \"" + path + "\": " + AvError(err);
        AVDictionary* muxOptions = nullptr;
        if (!mp4 && o.mpegVersion == 2) av_dict_set(&muxOptions, "write_mpeg2", "1", 0);
        int err = avformat_write_header(format_.get(), &muxOptions);
        av_dict_free(&muxOptions);
        if (err < 0) return "cannot write the file header: " + AvError(err);

        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) return std::string("out of memory");
        frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : 1024;
        channels_ = f.channels;
        pending_.assign(size_t(channels_), {});
        return std::nullopt;
    }

    // Interleaved samples in -1..1.
    std::optional<std::string> Add(const float* samples, size_t frames) {
        for (size_t i = 0; i < frames; ++i)
            for (int c = 0; c < channels_; ++c) pending_[c].push_back(samples[i * channels_ + c]);
        while (pending_[0].size() >= size_t(frameSize_))
            if (auto err = Send(frameSize_)) return err;
        return std::nullopt;
    }

    std::optional<std::string> Finish() {
        if (!pending_[0].empty())
            if (auto err = Send(int(pending_[0].size()))) return err;
        if (auto err = Drain(nullptr)) return err;
        if (int err = av_write_trailer(format_.get()); err < 0) return "cannot finish the file: " + AvError(err);
        if (format_->pb->error < 0) return "cannot write the file: " + AvError(format_->pb->error);
        if (int err = avio_closep(&format_->pb); err < 0) return "cannot write the file: " + AvError(err);
        return std::nullopt;
    }

private:
    std::optional<std::string> Send(int count) {
        av_frame_unref(frame_.get());
        frame_->nb_samples = count;
        frame_->format = AV_SAMPLE_FMT_FLTP;
        frame_->sample_rate = codec_->sample_rate;
        if (av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout) < 0 || av_frame_get_buffer(frame_.get(), 0) < 0)
            return std::string("out of memory");
        for (int c = 0; c < channels_; ++c) {
            std::memcpy(frame_->data[c], pending_[c].data(), sizeof(float) * size_t(count));
            pending_[c].erase(pending_[c].begin(), pending_[c].begin() + count);
        }
        frame_->pts = pts_;
        pts_ += count;
        return Drain(frame_.get());
    }

    std::optional<std::string> Drain(AVFrame* frame) {
        if (int err = avcodec_send_frame(codec_.get(), frame); err < 0) return "encoding failed: " + AvError(err);
        for (;;) {
            int err = avcodec_receive_packet(codec_.get(), packet_.get());
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return std::nullopt;
            if (err < 0) return "encoding failed: " + AvError(err);
            av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            if (int werr = av_interleaved_write_frame(format_.get(), packet_.get()); werr < 0)
                return "cannot write the file: " + AvError(werr);
        }
    }

    std::unique_ptr<AVCodecContext, CodecFree> codec_;
    std::unique_ptr<AVFormatContext, FormatFree> format_;
    std::unique_ptr<AVFrame, FrameFree> frame_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    AVStream* stream_ = nullptr;
    int frameSize_ = 1024;
    int channels_ = 0;
    int64_t pts_ = 0;
    std::vector<std::vector<float>> pending_;
};

float SampleAt(const uint8_t* p, int bits) {
    switch (bits) {
    case 8:
        return (int(p[0]) - 128) / 128.0f;
    case 16:
        return int16_t(Le16(p)) / 32768.0f;
    case 24:
        return float(int32_t(uint32_t(p[0] << 8 | p[1] << 16 | uint32_t(p[2]) << 24)) >> 8) / 8388608.0f;
    default:
        return float(double(int32_t(Le32(p))) / 2147483648.0);
    }
}

// The temporary's name, removed when the process is told to stop.
char g_tempPath[4096];

void RemoveTempAndExit(int signal) {
    if (g_tempPath[0] != '\0') unlink(g_tempPath);
    _exit(128 + signal);
}

// A temporary output file that is removed unless it is kept, also when the
// process is stopped by SIGINT, SIGTERM, SIGHUP or SIGPIPE.
class TempFile {
public:
    explicit TempFile(const std::string& target) : path_(target + ".part-XXXXXX") {}
    ~TempFile() {
        if (!path_.empty() && !kept_) unlink(path_.c_str());
    }
    bool Create() {
        sigset_t stops, old;
        sigemptyset(&stops);
        for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&stops, stop);
        // No stop between the file's creation and its handler.
        sigprocmask(SIG_BLOCK, &stops, &old);
        int fd = mkstemp(path_.data());
        if (fd >= 0 && path_.size() < sizeof g_tempPath) {
            std::memcpy(g_tempPath, path_.c_str(), path_.size() + 1);
            for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(stop, RemoveTempAndExit);
        }
        sigprocmask(SIG_SETMASK, &old, nullptr);
        if (fd < 0) {
            path_.clear();
            return false;
        }
        // mkstemp makes the file private; the output gets the usual mode.
        mode_t mask = umask(0);
        umask(mask);
        bool ok = fchmod(fd, 0666 & ~mask) == 0;
        close(fd);
        return ok;
    }
    const std::string& path() const { return path_; }
    bool KeepAs(const std::string& target) {
        if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
        g_tempPath[0] = '\0';
        kept_ = true;
        return true;
    }

private:
    std::string path_;
    bool kept_ = false;
};

int Encode(const Options& o) {
    int fd = 0;
    if (o.input != "-") {
        fd = open(o.input.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return Fail("cannot open \"" + o.input + "\": " + std::strerror(errno));
    }
    WavFormat format;
    if (auto err = ReadWavHeader(fd, format)) return Fail(*err);

    TempFile temp(o.output);
    if (!temp.Create()) return Fail("cannot create file \"" + o.output + "\": " + std::strerror(errno));
    Encoder encoder;
    if (auto err = encoder.Open(o, format, temp.path())) return Fail(*err);

    const size_t frameBytes = size_t(format.channels) * size_t(format.bits / 8);
    std::vector<uint8_t> bytes(frameBytes * 4096);
    std::vector<float> samples(size_t(format.channels) * 4096);
    uint64_t left = format.dataBytes;
    while (left > 0) {
        size_t want = size_t(std::min<uint64_t>(left, bytes.size()));
        size_t got = ReadFull(fd, bytes.data(), want);
        if (left != UINT64_MAX) left -= got;
        size_t frames = got / frameBytes; // a partial frame at the very end is dropped
        for (size_t i = 0; i < frames * format.channels; ++i)
            samples[i] = SampleAt(&bytes[i * (format.bits / 8)], format.bits);
        if (auto err = encoder.Add(samples.data(), frames)) return Fail(*err);
        if (got < want) break;
    }
    if (fd > 0) close(fd);
    if (auto err = encoder.Finish()) return Fail(*err);
    if (!temp.KeepAs(o.output))
        return Fail("cannot create file \"" + o.output + "\": " + std::strerror(errno));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    Options options;
    if (auto err = ParseOptions(argc, argv, options)) {
        Fail(*err);
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    return Encode(options);
}
