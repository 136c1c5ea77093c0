#include "audio_backend/storedpcmdigest.h"

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace kelvora {

void SamplesMd5::Free::operator()(AVMD5* md5) const { av_free(md5); }

SamplesMd5::SamplesMd5(int bits) : md5_(av_md5_alloc()) { Restart(bits); }
SamplesMd5::~SamplesMd5() = default;

void SamplesMd5::Restart(int bits) {
    bits_ = bits;
    if (md5_) av_md5_init(md5_.get());
}

void SamplesMd5::AddBytes(const void* data, size_t bytes) {
    if (!md5_ || bytes == 0) return;
    const auto* in = static_cast<const uint8_t*>(data);
    if (bits_ != 8) {
        av_md5_update(md5_.get(), in, bytes);
        return;
    }
    uint8_t flipped[4096];
    for (size_t at = 0; at < bytes; at += sizeof flipped) {
        const size_t n = std::min(sizeof flipped, bytes - at);
        for (size_t i = 0; i < n; ++i) flipped[i] = in[at + i] ^ 0x80;
        av_md5_update(md5_.get(), flipped, n);
    }
}

Md5Sum SamplesMd5::Sum() const {
    Md5Sum sum{};
    if (!md5_) return sum;
    // The digest is taken from a copy: more may still be added.
    std::unique_ptr<AVMD5, Free> copy(av_md5_alloc());
    if (!copy) return sum;
    std::memcpy(copy.get(), md5_.get(), av_md5_size);
    av_md5_final(copy.get(), sum.data());
    return sum;
}

namespace {

bool Unset(const Md5Sum& sum) {
    return std::all_of(sum.begin(), sum.end(), [](uint8_t b) { return b == 0; });
}

} // namespace

std::optional<StoredPcmFacts> FlacStoredFacts(const std::filesystem::path& file) {
    // "fLaC", then STREAMINFO first: a block header of four bytes and 34
    // bytes whose total sample count takes 36 bits from bit 108, followed
    // by the MD5.
    uint8_t b[42];
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return std::nullopt;
    if (std::memcmp(b, "fLaC", 4) != 0 || (b[4] & 0x7F) != 0 || b[5] != 0 || b[6] != 0 || b[7] != 34)
        return std::nullopt;
    const uint8_t* info = b + 8;
    StoredPcmFacts facts;
    facts.frames = static_cast<int64_t>(info[13] & 0x0F) << 32 | static_cast<int64_t>(info[14]) << 24 |
                   static_cast<int64_t>(info[15]) << 16 | static_cast<int64_t>(info[16]) << 8 | info[17];
    std::memcpy(facts.md5.data(), info + 18, 16);
    if (facts.frames <= 0 || Unset(facts.md5)) return std::nullopt;
    return facts;
}

std::optional<StoredPcmFacts> WavPackStoredFacts(const std::filesystem::path& file) {
    // Every block: "wvpk", its size less 8, version, the upper bytes of the
    // block index and of the total, the total samples, the block index, the
    // block's samples, flags and a CRC (32 bytes), then its metadata. The
    // MD5 comes in a block of no samples after the audio, before any tag.
    constexpr uint32_t kHybrid = 0x8;
    constexpr int kMd5Id = 0x26, kIdMask = 0x3F, kIdLarge = 0x80;
    std::ifstream in(file, std::ios::binary);
    auto u32 = [](const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    };
    StoredPcmFacts facts;
    bool md5Found = false;
    uint8_t h[32];
    for (int64_t at = 0; in.seekg(at) && in.read(reinterpret_cast<char*>(h), sizeof h);) {
        if (std::memcmp(h, "wvpk", 4) != 0) break;
        const uint32_t size = u32(h + 4);
        if (size < 24 || size > (1u << 25)) return std::nullopt;
        if (at == 0) {
            const uint32_t total = u32(h + 12);
            if (total == 0xFFFFFFFFu && h[11] == 0) return std::nullopt; // the length was never written in
            facts.frames = static_cast<int64_t>(h[11]) << 32 | total;
        }
        if (u32(h + 24) & kHybrid) return std::nullopt;
        if (u32(h + 20) == 0) {
            std::vector<uint8_t> meta(size - 24);
            if (!in.read(reinterpret_cast<char*>(meta.data()), static_cast<std::streamsize>(meta.size())))
                return std::nullopt;
            for (size_t p = 0; p + 2 <= meta.size();) {
                const int id = meta[p];
                size_t bytes = 0;
                if (id & kIdLarge) {
                    if (p + 4 > meta.size()) break;
                    bytes = (static_cast<size_t>(meta[p + 1]) | static_cast<size_t>(meta[p + 2]) << 8 |
                             static_cast<size_t>(meta[p + 3]) << 16) * 2;
                    p += 4;
                } else {
                    bytes = static_cast<size_t>(meta[p + 1]) * 2;
                    p += 2;
                }
                if (p + bytes > meta.size()) break;
                if ((id & kIdMask) == kMd5Id && bytes >= 16) {
                    std::memcpy(facts.md5.data(), meta.data() + p, 16);
                    md5Found = true;
                }
                p += bytes;
            }
        }
        at += static_cast<int64_t>(size) + 8;
    }
    if (facts.frames <= 0 || !md5Found || Unset(facts.md5)) return std::nullopt;
    return facts;
}

} // namespace kelvora
