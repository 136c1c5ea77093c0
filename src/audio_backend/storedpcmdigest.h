#pragma once
// What a lossless file says of its own samples: FLAC's STREAMINFO and a
// WavPack file's MD5 block hold the MD5 of the PCM its encoder was given,
// and its length. Checked against the MD5 of what was sent, with flac's
// own verification of every frame as it wrote it (flac --verify), they
// prove the file decodes to exactly those samples without decoding it
// again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

struct AVMD5;

namespace kelvora {

using Md5Sum = std::array<uint8_t, 16>;

// The MD5 of interleaved little-endian PCM of `bits` bits as the formats
// compute it: 8-bit samples count as signed, where WAVE's are unsigned.
class SamplesMd5 {
public:
    explicit SamplesMd5(int bits = 16);
    ~SamplesMd5();
    SamplesMd5(const SamplesMd5&) = delete;
    SamplesMd5& operator=(const SamplesMd5&) = delete;
    void Restart(int bits);
    void AddBytes(const void* data, size_t bytes);
    Md5Sum Sum() const; // of what was added so far

private:
    struct Free {
        void operator()(AVMD5* md5) const;
    };
    std::unique_ptr<AVMD5, Free> md5_;
    int bits_ = 16;
};

struct StoredPcmFacts {
    int64_t frames = -1; // sample frames the file says it holds
    Md5Sum md5{};
};

// From a FLAC file's STREAMINFO block; nothing when the file has none, or
// leaves the length or the MD5 unset (zero).
std::optional<StoredPcmFacts> FlacStoredFacts(const std::filesystem::path& file);

// From a WavPack file: the length its first block gives and the MD5 of its
// encoder's input (wavpack -m), found by walking the block headers.
// Nothing when either is missing, or when the file is hybrid (lossy: its
// MD5 is of the input, not of what it decodes to).
std::optional<StoredPcmFacts> WavPackStoredFacts(const std::filesystem::path& file);

} // namespace kelvora
