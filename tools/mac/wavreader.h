#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvora {

struct WavFormat {
    int channels = 0;
    int bits = 0;
    uint32_t sampleRate = 0;
    int blockAlign = 0;
};

// Reads a RIFF/WAVE stream of integer PCM from a file descriptor, which may be
// a pipe: the header is read front to back, unknown chunks are skipped, and a
// data size of 0 or 0xFFFFFFFF (a stream whose length was not known when the
// header was written) means "to the end of the input".
class WavReader {
public:
    explicit WavReader(int fd) : fd_(fd) {}

    // Returns an error text, empty on success.
    [[nodiscard]] std::string ReadHeader();
    const WavFormat& Format() const { return format_; }

    // Reads up to maxBlocks whole sample frames; fewer only at the end of the
    // data. Returns the number read, or -1 with `error` set.
    long ReadBlocks(uint8_t* dst, size_t maxBlocks, std::string& error);

    // Bytes at the end of the input that did not make a whole sample frame.
    size_t DroppedBytes() const { return dropped_; }

private:
    // Reads exactly size bytes unless the input ends; returns the count read or -1.
    long ReadFully(uint8_t* dst, size_t size);
    bool Skip(uint64_t size);

    int fd_;
    WavFormat format_;
    bool toEnd_ = false;
    uint64_t remaining_ = 0;
    bool finished_ = false;
    size_t dropped_ = 0;
};

} // namespace kelvora
