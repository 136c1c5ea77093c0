#include "apefilewriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

namespace {

constexpr uint16_t kFileVersion = 3990;
constexpr uint32_t kDescriptorBytes = 52;
constexpr uint32_t kHeaderBytes = 24;
// No WAV header is stored; decoders make one from the header fields.
constexpr uint16_t kFlagCreateWavHeader = 32;

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

ApeFileWriter::ApeFileWriter(std::filesystem::path output, const WavFormat& format, ApeLevel level)
    : output_(std::move(output)), format_(format), level_(level)
{
}

ApeFileWriter::~ApeFileWriter() { Discard(); }

void ApeFileWriter::Discard()
{
    if (framesFd_ >= 0)
        close(framesFd_);
    framesFd_ = -1;
    if (partialFd_ >= 0) {
        close(partialFd_);
        unlink(partialName_.c_str());
    }
    partialFd_ = -1;
}

std::string ApeFileWriter::WriteError(const std::filesystem::path& path, int error) const
{
    return "Cannot write file \"" + path.string() + "\". " + std::strerror(error);
}

std::string ApeFileWriter::Open()
{
    std::filesystem::path folder = output_.parent_path();
    if (folder.empty())
        folder = ".";
    // Create the output's temporary name first: it proves the folder is writable.
    std::string name = output_.string() + ".partial-XXXXXX";
    partialFd_ = mkstemp(name.data());
    if (partialFd_ < 0)
        return "Cannot create file \"" + output_.string() + "\". " + std::strerror(errno);
    partialName_ = name;

    framesFd_ = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (framesFd_ < 0) {
        std::string scratch = output_.string() + ".frames-XXXXXX";
        framesFd_ = mkstemp(scratch.data());
        if (framesFd_ < 0)
            return "Cannot create file \"" + scratch + "\". " + std::strerror(errno);
        unlink(scratch.c_str());
    }
    return {};
}

std::string ApeFileWriter::WriteFrameBytes(const uint8_t* data, size_t size)
{
    md5_.Add(data, size);
    if (!WriteAll(framesFd_, data, size))
        return WriteError(output_, errno);
    return {};
}

std::string ApeFileWriter::AddFrame(const std::vector<uint8_t>& frame, uint32_t blocks)
{
    // Frame offsets are stored in 32 bits.
    const uint64_t frameStart = kDescriptorBytes + kHeaderBytes + 4 * uint64_t(seekOffsets_.size() + 1) + streamBytes_;
    if (frameStart + frame.size() + 4 > 0xFFFFFFFFu)
        return "The output would exceed the 4 GiB that Monkey's Audio files can address.";
    seekOffsets_.push_back(streamBytes_);
    streamBytes_ += frame.size();
    finalFrameBlocks_ = blocks;

    // The file stores the stream as 32-bit little-endian words whose bytes are
    // read most significant first, so every group of four is reversed.
    tail_.insert(tail_.end(), frame.begin(), frame.end());
    const size_t whole = tail_.size() / 4 * 4;
    swapped_.resize(whole);
    for (size_t i = 0; i < whole; i += 4) {
        swapped_[i] = tail_[i + 3];
        swapped_[i + 1] = tail_[i + 2];
        swapped_[i + 2] = tail_[i + 1];
        swapped_[i + 3] = tail_[i];
    }
    tail_.erase(tail_.begin(), tail_.begin() + whole);
    return WriteFrameBytes(swapped_.data(), whole);
}

std::string ApeFileWriter::Finish()
{
    if (!tail_.empty()) {
        tail_.resize(4, 0);
        const uint8_t word[4] = {tail_[3], tail_[2], tail_[1], tail_[0]};
        tail_.clear();
        if (std::string error = WriteFrameBytes(word, 4); !error.empty()) {
            Discard();
            return error;
        }
    }
    std::string error = Assemble();
    if (!error.empty())
        Discard();
    return error;
}

std::string ApeFileWriter::Assemble()
{
    const uint32_t frames = Frames();
    const uint64_t frameBytes = (streamBytes_ + 3) / 4 * 4;
    const uint32_t seekTableBytes = 4 * frames;
    const uint64_t firstFrame = kDescriptorBytes + kHeaderBytes + seekTableBytes;

    std::vector<uint8_t> header;
    Put16(header, uint16_t(level_));
    Put16(header, kFlagCreateWavHeader);
    Put32(header, FrameEncoder::BlocksPerFrame(level_));
    Put32(header, finalFrameBlocks_);
    Put32(header, frames);
    Put16(header, uint16_t(format_.bits));
    Put16(header, uint16_t(format_.channels));
    Put32(header, format_.sampleRate);

    std::vector<uint8_t> seekTable;
    for (uint64_t offset : seekOffsets_)
        Put32(seekTable, uint32_t(firstFrame + offset));

    // The file's MD5 covers the frames, then the header and the seek table.
    md5_.Add(header.data(), header.size());
    md5_.Add(seekTable.data(), seekTable.size());
    const auto digest = md5_.Finish();

    std::vector<uint8_t> out;
    out.insert(out.end(), {'M', 'A', 'C', ' '});
    Put16(out, kFileVersion);
    Put16(out, 0);
    Put32(out, kDescriptorBytes);
    Put32(out, kHeaderBytes);
    Put32(out, seekTableBytes);
    Put32(out, 0); // stored WAV header bytes
    Put32(out, uint32_t(frameBytes));
    Put32(out, uint32_t(frameBytes >> 32));
    Put32(out, 0); // bytes after the audio data in the WAV
    out.insert(out.end(), digest.begin(), digest.end());
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), seekTable.begin(), seekTable.end());
    if (!WriteAll(partialFd_, out.data(), out.size()))
        return WriteError(output_, errno);

    std::vector<uint8_t> buffer(1 << 20);
    for (uint64_t copied = 0; copied < frameBytes;) {
        const ssize_t n = pread(framesFd_, buffer.data(), buffer.size(), off_t(copied));
        if (n <= 0)
            return "Cannot read back the encoded frames. " + std::string(n < 0 ? std::strerror(errno) : "Unexpected end of file");
        if (!WriteAll(partialFd_, buffer.data(), size_t(n)))
            return WriteError(output_, errno);
        copied += uint64_t(n);
    }

    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(partialFd_, 0666 & ~mask) != 0 || fsync(partialFd_) != 0)
        return WriteError(output_, errno);
    if (close(partialFd_) != 0) {
        partialFd_ = -1;
        unlink(partialName_.c_str());
        return WriteError(output_, errno);
    }
    partialFd_ = -1;
    if (rename(partialName_.c_str(), output_.c_str()) != 0) {
        const int error = errno;
        unlink(partialName_.c_str());
        return "Cannot create file \"" + output_.string() + "\". " + std::strerror(error);
    }
    close(framesFd_);
    framesFd_ = -1;
    return {};
}

} // namespace kelvora
