#pragma once
// How long a finished output really is, as a player will play it, so that
// an encoder that stopped early (a full disk, a crash it did not report) is
// caught before the file is given its final name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kelvora {

struct OutputLength {
    int64_t frames = -1; // sample frames at the rate asked for; -1 when unreadable
    int64_t packetFrames = 0; // the longest packet or decoded frame: how finely the length is known
    std::string error;        // why it could not be read
    bool ok() const { return frames >= 0; }
};

// The frames of the file's audio stream at `rate`, as a decoder gives them:
// where the container's times count samples, from its packets (a whole
// frame for each of a codec of fixed frames, else their durations) less the
// encoder delay and padding it declares; elsewhere (ASF's milliseconds,
// Musepack's blocks, Ogg's guessed durations) by decoding the stream.
OutputLength ProbeOutputLength(const std::filesystem::path& file, int rate);

// A digest of integer PCM (little-endian samples of the output's width):
// XXH3's 128 bits, which keep up with the page cache where MD5 took longer
// than the conversion itself. It guards against faults, not against forgery.
class PcmDigest {
public:
    PcmDigest();
    ~PcmDigest();
    PcmDigest(const PcmDigest&) = delete;
    PcmDigest& operator=(const PcmDigest&) = delete;
    void Restart();
    void AddBytes(const void* data, size_t bytes);
    // The digest so far; Restart before adding more.
    std::string Hex();

private:
    struct State;
    State* state_;
};

// Decodes the file's audio stream whole into `digest` as interleaved
// little-endian integers of `bits` bits (8: unsigned), counting its frames;
// false with the reason when it cannot be decoded as integer PCM. Codecs
// with frame threads decode with the calling thread's decoder threads (see
// SetDecoderFrameThreads).
bool DigestDecodedPcm(const std::filesystem::path& file, int bits,
                      const std::function<void(const void* data, size_t bytes)>& digest, std::string* error,
                      int64_t* frames = nullptr);

} // namespace kelvora
