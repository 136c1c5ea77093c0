#include "audio_backend/musepackheader.h"

#include <cstring>

namespace kelvora {

namespace {

uint32_t Word(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

} // namespace

std::optional<int64_t> MusepackSv7Samples(const uint8_t* bytes, size_t size) {
    constexpr int64_t kFrame = 1152;
    // Little-endian 32-bit words read from their top bit: the frame count in
    // the second, the gapless flag and the last frame's used samples (11
    // bits) at the top of the sixth.
    if (!bytes || size < 24 || std::memcmp(bytes, "MP+", 3) != 0 || (bytes[3] & 0x0F) != 7) return std::nullopt;
    const int64_t frames = Word(bytes + 4);
    const uint32_t gapless = Word(bytes + 20);
    int64_t samples = frames * kFrame - kMusepackSynthDelay;
    if (gapless >> 31) {
        const int64_t last = (gapless >> 20) & 0x7FF;
        if (last == 0 || last > kFrame) return std::nullopt;
        samples -= kFrame - last;
    }
    if (frames <= 0 || samples <= 0) return std::nullopt;
    return samples;
}

} // namespace kelvora
