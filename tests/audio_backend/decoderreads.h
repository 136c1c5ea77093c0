#pragma once
// Reading helpers for the decoder tests: whole streams in chosen block sizes,
// and levels of stretches of them.
#include "audio_backend/decoder.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace decoderreads {

// Reads the decoder from where it stands to its end, `block` frames a time.
inline std::vector<float> ReadToEnd(kelvora::Decoder& d, int64_t block) {
    std::vector<float> all;
    std::vector<float> buf(size_t(block * d.Channels()));
    for (;;) {
        const int64_t n = d.Read(buf.data(), block);
        if (n <= 0)
            break;
        all.insert(all.end(), buf.begin(), buf.begin() + n * d.Channels());
    }
    return all;
}

// Reads exactly `frames` frames (fewer at the end of the stream).
inline std::vector<float> ReadFrames(kelvora::Decoder& d, int64_t frames) {
    std::vector<float> buf(size_t(frames * d.Channels()));
    const int64_t n = d.Read(buf.data(), frames);
    buf.resize(size_t(std::max<int64_t>(n, 0) * d.Channels()));
    return buf;
}

// Root mean square of the interleaved samples of the frames [from, to) seconds.
inline double Rms(const std::vector<float>& s, int rate, int channels, double from, double to) {
    const auto a = size_t(from * rate) * size_t(channels);
    const auto b = std::min(s.size(), size_t(to * rate) * size_t(channels));
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

} // namespace decoderreads
