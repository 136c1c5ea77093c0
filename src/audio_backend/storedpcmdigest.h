#pragma once
// What a lossless file says of its own samples: FLAC's STREAMINFO and a
// WavPack file's MD5 block hold the MD5 of the PCM its encoder was given,
// and its length. Checked against the MD5 of what was sent they show that
// the encoder got every sample; a walk over the file's frames (FLAC) or
// blocks (WavPack), each where the one before ended, in its order and
// (FLAC) passing its CRCs, shows that the file holds all the encoder
// wrote of them, without decoding it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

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
    // The sample frames its audio frames or blocks hold, walked from the
    // first (where the file ends inside one: those before it); -1 when one
    // is damaged, out of its order or missing, with `damage` saying where.
    int64_t found = -1;
    std::string damage;
};

// From a FLAC file's STREAMINFO block and its frames: every frame's header
// (its CRC-8 and its number, the next after the one before) where the
// frame before ended, whose bytes up to there pass its CRC-16; the last
// ends the file, or the ID3v1 or APE tag after it. The file may begin with
// an ID3v2 tag. Nothing when there is no STREAMINFO, or it leaves the
// length or the MD5 unset (zero).
std::optional<StoredPcmFacts> FlacStoredFacts(std::span<const uint8_t> file);
std::optional<StoredPcmFacts> FlacStoredFacts(const std::filesystem::path& file);

// From a WavPack file: the length its first block gives and the MD5 of its
// encoder's input (wavpack -m), found by walking the block headers, which
// also count the samples of its blocks (each whole within the file, at the
// index where the one before ended, the last ending the file or the tags
// after it). Nothing when the length is missing, or the MD5 in a file that
// is not torn, or when the file is hybrid (lossy: its MD5 is of the input,
// not of what it decodes to).
std::optional<StoredPcmFacts> WavPackStoredFacts(std::span<const uint8_t> file);
std::optional<StoredPcmFacts> WavPackStoredFacts(const std::filesystem::path& file);

} // namespace kelvora
