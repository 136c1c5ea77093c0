#include "wavreader.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace kelvora {

namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail of the KSDATAFORMAT_SUBTYPE_PCM GUID, after its 16-bit format tag.
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

} // namespace

long WavReader::ReadFully(uint8_t* dst, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd_, dst + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return long(done);
}

bool WavReader::Skip(uint64_t size)
{
    uint8_t scratch[4096];
    while (size > 0) {
        const size_t step = size < sizeof scratch ? size_t(size) : sizeof scratch;
        if (ReadFully(scratch, step) != long(step))
            return false;
        size -= step;
    }
    return true;
}

std::string WavReader::ReadHeader()
{
    uint8_t riff[12];
    const long got = ReadFully(riff, sizeof riff);
    if (got < 0)
        return std::string("Cannot read the input. ") + std::strerror(errno);
    if (got < long(sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return "The input is not a WAV stream.";

    bool haveFormat = false;
    for (;;) {
        uint8_t chunk[8];
        if (ReadFully(chunk, sizeof chunk) != long(sizeof chunk))
            return "The WAV stream ends before its data chunk.";
        const uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > 1024)
                return "The WAV format chunk is malformed.";
            std::vector<uint8_t> fmt(size + (size & 1));
            if (ReadFully(fmt.data(), fmt.size()) != long(fmt.size()))
                return "The WAV stream ends inside its format chunk.";
            uint16_t tag = Le16(fmt.data());
            format_.channels = Le16(fmt.data() + 2);
            format_.sampleRate = Le32(fmt.data() + 4);
            format_.blockAlign = Le16(fmt.data() + 12);
            format_.bits = Le16(fmt.data() + 14);
            if (tag == kFormatExtensible && size >= 40 && Le16(fmt.data() + 16) >= 22 &&
                std::memcmp(fmt.data() + 26, kPcmGuidTail, sizeof kPcmGuidTail) == 0)
                tag = Le16(fmt.data() + 24);
            if (tag != kFormatPcm)
                return "The WAV stream does not hold integer PCM.";
            if (format_.bits != 8 && format_.bits != 16 && format_.bits != 24)
                return "Only 8-, 16- and 24-bit PCM can be encoded (the input has " +
                       std::to_string(format_.bits) + " bits).";
            if (format_.channels != 1 && format_.channels != 2)
                return "Only mono and stereo can be encoded (the input has " +
                       std::to_string(format_.channels) + " channels).";
            if (format_.sampleRate == 0)
                return "The WAV format chunk gives no sample rate.";
            if (format_.blockAlign != format_.channels * format_.bits / 8)
                return "The WAV format chunk's block size does not match its sample format.";
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return "The WAV data chunk comes before the format chunk.";
            toEnd_ = size == 0 || size == 0xFFFFFFFFu;
            remaining_ = size;
            return {};
        } else if (!Skip(uint64_t(size) + (size & 1))) {
            return "The WAV stream ends inside a chunk before its data.";
        }
    }
}

long WavReader::ReadBlocks(uint8_t* dst, size_t maxBlocks, std::string& error)
{
    if (finished_)
        return 0;
    const size_t align = size_t(format_.blockAlign);
    size_t want = maxBlocks * align;
    if (!toEnd_ && remaining_ < want)
        want = size_t(remaining_ / align) * align;
    const long got = ReadFully(dst, want);
    if (got < 0) {
        error = std::string("Cannot read the input. ") + std::strerror(errno);
        return -1;
    }
    if (!toEnd_)
        remaining_ -= uint64_t(got);
    if (size_t(got) < want || (!toEnd_ && remaining_ < align)) {
        finished_ = true;
        // A declared size that is not a whole number of sample frames, or an
        // input cut inside a sample frame: the broken tail is not audio.
        dropped_ = size_t(got) % align;
        if (!toEnd_ && size_t(got) == want)
            dropped_ += size_t(remaining_);
    }
    return long(size_t(got) / align);
}

} // namespace kelvora
