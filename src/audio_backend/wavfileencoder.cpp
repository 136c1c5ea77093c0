#include "audio_backend/wavfileencoder.h"

#include "audio_backend/channellayout.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace kelvora {

namespace {

void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

double SampleValue(const uint8_t* p, SampleFormat format) {
    switch (format) {
    case SampleFormat::Int8:
        return (static_cast<int>(*p) - 128) / 128.0;
    case SampleFormat::Int16: {
        int16_t s;
        std::memcpy(&s, p, sizeof s);
        return s / 32768.0;
    }
    case SampleFormat::Float32: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return f;
    }
    }
    return 0;
}

#if defined(__SSE2__)
// Sixteen bytes at dst: the low three bytes of the four samples, then four
// bytes of no meaning (overwritten by what follows).
__attribute__((target("ssse3"))) void StorePacked24(__m128i samples, uint8_t* dst) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(samples, order));
}
#endif

// Float to 24-bit little-endian PCM by the rule of the loop in
// AppendIntegerPcm: scaled by 2^23 (exact in float as in double), rounded to
// nearest with ties to even, clipped, NaN as 0; four samples at a time.
void FloatTo24(const float* in, uint8_t* dst, uint32_t samples) {
    uint32_t i = 0;
    auto put = [&dst](int32_t s) {
        const auto u = static_cast<uint32_t>(s);
        dst[0] = static_cast<uint8_t>(u);
        dst[1] = static_cast<uint8_t>(u >> 8);
        dst[2] = static_cast<uint8_t>(u >> 16);
        dst += 3;
    };
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(8388608.0f), low = _mm_set1_ps(-8388608.0f), high = _mm_set1_ps(8388607.0f);
    auto convert = [&](uint32_t at) {
        __m128 a = _mm_mul_ps(_mm_loadu_ps(in + at), scale);
        a = _mm_min_ps(_mm_max_ps(_mm_and_ps(a, _mm_cmpord_ps(a, a)), low), high);
        return _mm_cvtps_epi32(a);
    };
    if (__builtin_cpu_supports("ssse3")) {
        // The low three bytes of four samples side by side: twelve bytes of
        // a sixteen-byte store, so the last four samples go the slow way.
        for (; i + 8 <= samples; i += 4) {
            StorePacked24(convert(i), dst);
            dst += 12;
        }
    }
    alignas(16) int32_t v[4];
    for (; i + 4 <= samples; i += 4) {
        _mm_store_si128(reinterpret_cast<__m128i*>(v), convert(i));
        for (int32_t s : v) put(s);
    }
#endif
    for (; i < samples; ++i) {
        const float v = in[i] * 8388608.0f;
        // The comparisons are written so that NaN falls through to 0.
        if (v >= 8388607.0f)
            put(8388607);
        else if (v <= -8388608.0f)
            put(-8388608);
        else if (v == v)
            put(static_cast<int32_t>(std::lrint(v)));
        else
            put(0);
    }
}

// The largest data size the RIFF size of a header for `channels` can state
// with the header's own bytes and a pad byte.
uint64_t MaxDataBytes(int channels) { return 0xFFFFFFFFull - (WavHeaderSize(channels) - 8) - 1; }

} // namespace

void AppendIntegerPcm(const void* data, uint32_t bytes, SampleFormat format, int bits, std::string& out) {
    const auto* in = static_cast<const uint8_t*>(data);
    const int inBytes = BytesPerSample(format);
    const uint32_t samples = bytes / static_cast<uint32_t>(inBytes);
    const int outBytes = bits / 8;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(samples) * static_cast<size_t>(outBytes));
    auto* dst = reinterpret_cast<uint8_t*>(out.data() + start);
    if (format == SampleFormat::Int16 && bits == 16) {
        std::memcpy(dst, in, static_cast<size_t>(samples) * 2);
        return;
    }
    if (format == SampleFormat::Float32 && bits == 16 && reinterpret_cast<uintptr_t>(in) % alignof(float) == 0 &&
        reinterpret_cast<uintptr_t>(dst) % alignof(int16_t) == 0) {
        // the channel's own conversion, which this one matches
        ConvertFromFloat(reinterpret_cast<const float*>(in), dst, samples, SampleFormat::Int16);
        return;
    }
    if (format == SampleFormat::Float32 && bits == 24 && reinterpret_cast<uintptr_t>(in) % alignof(float) == 0) {
        FloatTo24(reinterpret_cast<const float*>(in), dst, samples);
        return;
    }
    const double scale = std::ldexp(1.0, bits - 1);
    const double low = -scale, high = scale - 1;
    for (uint32_t i = 0; i < samples; ++i) {
        double v = std::nearbyint(SampleValue(in + static_cast<size_t>(i) * inBytes, format) * scale);
        if (v != v) v = 0; // NaN becomes silence, as in ConvertFromFloat
        v = std::clamp(v, low, high);
        auto s = static_cast<int64_t>(v);
        if (bits == 8) s += 128;
        const auto u = static_cast<uint64_t>(s);
        for (int b = 0; b < outBytes; ++b) *dst++ = static_cast<uint8_t>((u >> (8 * b)) & 0xFF);
    }
}

size_t WavHeaderSize(int channels) { return channels > 2 ? 68 : 44; }

std::string WavHeader(int rate, int channels, int bits, uint32_t dataBytes, uint32_t mask) {
    const uint32_t blockAlign = static_cast<uint32_t>(channels * (bits / 8));
    // More than two channels need WAVE_FORMAT_EXTENSIBLE: its channel mask
    // says which speaker each channel feeds.
    const bool extensible = channels > 2;
    const uint32_t fmtBytes = extensible ? 40 : 16;
    std::string h;
    h.reserve(WavHeaderSize(channels));
    h += "RIFF";
    PutLe(h, dataBytes == 0xFFFFFFFFu ? 0xFFFFFFFFull : 20ull + fmtBytes + dataBytes + (dataBytes & 1), 4);
    h += "WAVEfmt ";
    PutLe(h, fmtBytes, 4);
    PutLe(h, extensible ? 0xFFFE : 1, 2); // integer PCM
    PutLe(h, static_cast<uint32_t>(channels), 2);
    PutLe(h, static_cast<uint32_t>(rate), 4);
    PutLe(h, static_cast<uint64_t>(rate) * blockAlign, 4);
    PutLe(h, blockAlign, 2);
    PutLe(h, static_cast<uint32_t>(bits), 2);
    if (extensible) {
        PutLe(h, 22, 2);                                  // the extension's size
        PutLe(h, static_cast<uint32_t>(bits), 2);         // valid bits
        PutLe(h, ChannelMaskFor(mask, channels), 4);
        h.append("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16); // KSDATAFORMAT_SUBTYPE_PCM
    }
    h += "data";
    PutLe(h, dataBytes, 4);
    return h;
}

std::unique_ptr<WavFileEncoder> WavFileEncoder::Create(const std::filesystem::path& path, int bits,
                                                       const ChannelInfo& info, std::string* error) {
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || info.freq <= 0 || info.chans <= 0) {
        if (error) *error = Fill(UiText("Engine", "Cannot create file \"%1\". %2"), {path.string(), UiText("Engine", "Unsupported PCM format.")});
        return nullptr;
    }
    FilePtr file(std::fopen(path.c_str(), "wbxe")); // never into an existing file
    if (!file) {
        if (error) *error = Fill(UiText("Engine", "Cannot create file \"%1\". %2"), {path.string(), std::strerror(errno)});
        return nullptr;
    }
    auto encoder = std::make_unique<WavFileEncoder>(std::move(file), bits, info);
    encoder->path_ = path;
    if (encoder->failed_) {
        if (error) *error = Fill(UiText("Engine", "Cannot create file \"%1\". %2"), {path.string(), std::strerror(errno)});
        return nullptr;
    }
    return encoder;
}

WavFileEncoder::WavFileEncoder(FilePtr file, int bits, const ChannelInfo& info)
    : fileBuffer_(size_t{1} << 20), file_(std::move(file)), bits_(bits), info_(info) {
    // Written on the converting thread: into the page cache a large buffer
    // costs less than handing every block to a writer thread.
    std::setvbuf(file_.get(), fileBuffer_.data(), _IOFBF, fileBuffer_.size());
    const std::string header = WavHeader(info.freq, info.chans, bits, 0, info.mask);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_.get()) != header.size();
}

WavFileEncoder::~WavFileEncoder() { Stop(); }

void WavFileEncoder::Consume(const void* data, uint32_t bytes, const ChannelInfo& info) {
    if (!IsActive()) return;
    block_.clear();
    AppendIntegerPcm(data, bytes, info.format, bits_, block_);
    if (dataBytes_ + block_.size() > MaxDataBytes(info_.chans)) {
        // A WAV file cannot hold more than 4 GiB.
        failed_ = tooLarge_ = true;
        return;
    }
    dataBytes_ += block_.size();
    // A full disk ends the file.
    if (std::fwrite(block_.data(), 1, block_.size(), file_.get()) != block_.size()) {
        error_ = errno;
        writeFailed_ = true;
        return;
    }
    WriteBehind();
    Tap(block_);
}

void WavFileEncoder::WriteBehind() {
    // All but the buffer's worth has been handed to the system.
    const uint64_t handed = WavHeaderSize(info_.chans) + dataBytes_;
    if (handed < writtenBack_ + kWriteBehindBytes + fileBuffer_.size()) return;
    // The disk starts writing it now, without waiting for it: the flush
    // before the file gets its name then finds little left, and a batch's
    // files go to disk while they are converted, not all at its end.
    (void)::sync_file_range(::fileno(file_.get()), static_cast<off64_t>(writtenBack_),
                            static_cast<off64_t>(kWriteBehindBytes), SYNC_FILE_RANGE_WRITE);
    writtenBack_ += kWriteBehindBytes;
}

bool WavFileEncoder::IsActive() const { return !stopped_ && !failed_ && !writeFailed_; }

void WavFileEncoder::Stop() {
    if (stopped_) return;
    stopped_ = true;
    if (!file_) return;
    const auto data = static_cast<uint32_t>(dataBytes_);
    bool ok = !writeFailed_;
    // RIFF chunks are word aligned: an odd data chunk gets a pad byte.
    if (ok && (data & 1)) ok = std::fputc(0, file_.get()) != EOF;
    const std::string header = WavHeader(info_.freq, info_.chans, bits_, data, info_.mask);
    ok = ok && std::fseek(file_.get(), 0, SEEK_SET) == 0 &&
         std::fwrite(header.data(), 1, header.size(), file_.get()) == header.size();
    if (!ok && error_ == 0) error_ = errno;
    const bool closed = std::fclose(file_.release()) == 0;
    if (!closed && error_ == 0) error_ = errno;
    if (!ok || !closed) failed_ = true;
}

std::string WavFileEncoder::FailureReason() const {
    if (Succeeded()) return {};
    if (tooLarge_) return Fill(UiText("Engine", "Cannot write file \"%1\". %2"), {path_.string(), UiText("Engine", "A WAV file cannot hold more than 4 GiB.")});
    return Fill(UiText("Engine", "Cannot write file \"%1\". %2"), {path_.string(), std::strerror(error_ != 0 ? error_ : EIO)});
}

std::unique_ptr<Encoder> MakeWavFileEncoder(const std::filesystem::path& path, int bits, const ChannelInfo& info,
                                            std::string* error) {
    return WavFileEncoder::Create(path, bits, info, error);
}

} // namespace kelvora
