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
#include <vector>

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

// A WavPack block of audio as its header and metadata describe it: the
// sample frames it holds, the channels of the frame it carries (the first
// and how many: one where its flags say mono or "false stereo", both
// channels of a pair alike, stored once), and the checksum its encoder took
// of the integers it packed. `shift`: the low zero bits removed from every
// sample before the checksum was taken; -1 where the samples were changed
// in another way (floats, more than 24 bits, bits duplicated) the sums
// below do not follow.
struct WavPackBlock {
    int64_t index = 0;
    uint32_t samples = 0;
    uint32_t crc = 0;
    int firstChannel = 0;
    bool mono = false;       // one channel's samples in the checksum
    bool bothChannels = true; // the block stands for two channels (false stereo: one stored)
    int shift = 0;
    int bytesStored = 2; // per sample, as the block says its source had them
};

struct StoredPcmFacts {
    int64_t frames = -1; // sample frames the file says it holds
    Md5Sum md5{};
    // The sample frames its audio frames or blocks hold, walked from the
    // first (where the file ends inside one: those before it); -1 when one
    // is damaged, out of its order or missing, with `damage` saying where.
    int64_t found = -1;
    std::string damage;
    std::vector<WavPackBlock> blocks; // WavPack: its blocks of audio, in their order
};

// From a FLAC file's STREAMINFO block and its frames: every frame's header
// (its CRC-8 and its number, the next after the one before) where the
// frame before ended, whose bytes up to there pass its CRC-16; the last
// ends the file, or the ID3v1 or APE tag after it. The file may begin with
// an ID3v2 tag. Nothing when there is no STREAMINFO, or it leaves the
// length or the MD5 unset (zero).
std::optional<StoredPcmFacts> FlacStoredFacts(std::span<const uint8_t> file);
std::optional<StoredPcmFacts> FlacStoredFacts(const std::filesystem::path& file);

// From a WavPack file: the length its first block gives, its blocks of
// audio and the MD5 of its encoder's input where it has one (wavpack -m;
// else zero), found by walking the block headers, which also count the
// samples of its blocks (each whole within the file, at the index where the
// one before ended, the last ending the file or the tags after it). Nothing
// when the length is missing, or when the file is hybrid (lossy: its
// checksums are of the input, not of what it decodes to).
std::optional<StoredPcmFacts> WavPackStoredFacts(std::span<const uint8_t> file);
std::optional<StoredPcmFacts> WavPackStoredFacts(const std::filesystem::path& file);

// The checksums WavPack's encoder takes of every block, computed over the
// interleaved little-endian integers (16 or 24 bits) it is sent, for any
// block the file turns out to hold: the running sums are kept where
// wavpack starts its blocks (every block length its modes choose for the
// rate and channels), and the last three blocks' worth of samples for the
// shorter blocks it ends a stream with.
// Each sum is one multiply-add per sample.
class WavPackBlockSums {
public:
    WavPackBlockSums(int channels, int bits, int rate);
    void AddBytes(const void* data, size_t bytes);
    // True when every block in `facts` has the checksum the samples sent
    // give it. False where one differs, or starts or ends where no sum was
    // kept, or was packed in a way these sums do not follow (a decode
    // then decides).
    bool Match(const StoredPcmFacts& facts) const;

private:
    std::optional<std::vector<uint32_t>> StateAt(int64_t frame) const;
    void AddFrames(const uint8_t* in, int64_t frames);
    void Sum(const uint8_t* in, int64_t frames, uint32_t* state) const;
    int channels_, bytesPerSample_, width_;
    std::vector<int64_t> lengths_;              // the block lengths wavpack may choose
    std::vector<int64_t> countdown_;            // frames to the next start of each
    std::vector<std::pair<int64_t, std::vector<uint32_t>>> kept_; // sums at block starts, by frame
    std::vector<uint8_t> ring_;                 // the last frames sent
    int64_t ringFrames_ = 0;
    // Per channel (x3), per neighbouring pair (x9), and per pair the frames
    // so far where its two samples differ.
    std::vector<uint32_t> state_;
    std::vector<uint8_t> carry_;                // a frame cut between two calls
    int64_t frames_ = 0;
    bool usable_ = true;
};

} // namespace kelvora
