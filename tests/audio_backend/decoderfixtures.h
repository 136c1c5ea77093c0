#pragma once
// Helpers of the decoder tests: fixture files written as byte layouts, whole
// streams read in chosen block sizes, and levels of stretches of them.
#include "audio_backend/decoder.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace decoderfixtures {

inline std::string Be16(unsigned v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
inline std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }
inline std::string Le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
inline std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A test with a scratch folder for its fixture files.
class FixtureTest : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        testsupport::WriteFile(dir_ / name, bytes);
        return dir_ / name;
    }
    testsupport::TempDir dir_;
};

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

} // namespace decoderfixtures
