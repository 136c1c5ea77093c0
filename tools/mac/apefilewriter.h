#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frameencoder.h"
#include "md5.h"
#include "wavreader.h"

namespace kelvora {

// Writes a Monkey's Audio file of the current layout: descriptor, header,
// seek table, frames. The seek table sits in front of the frames and its size
// is known only at the end of a stream, so frames are collected in an
// anonymous temporary file beside the output, and the output is assembled
// under a temporary name and renamed into place once it is complete: a
// failure at any point leaves no file under the output's name.
class ApeFileWriter {
public:
    ApeFileWriter(std::filesystem::path output, const WavFormat& format, ApeLevel level);
    ~ApeFileWriter();
    ApeFileWriter(const ApeFileWriter&) = delete;
    ApeFileWriter& operator=(const ApeFileWriter&) = delete;

    // Each returns an error text, empty on success.
    [[nodiscard]] std::string Open();
    // frame holds the frame's bytes in stream order.
    [[nodiscard]] std::string AddFrame(const std::vector<uint8_t>& frame, uint32_t blocks);
    [[nodiscard]] std::string Finish();

    uint32_t Frames() const { return uint32_t(seekOffsets_.size()); }
    // Where the output is assembled until it is complete.
    const std::string& PartialPath() const { return partialName_; }

private:
    std::string WriteFrameBytes(const uint8_t* data, size_t size);
    std::string Assemble();
    std::string WriteError(const std::filesystem::path& path, int error) const;
    void Discard();

    std::filesystem::path output_;
    std::string partialName_;
    WavFormat format_;
    ApeLevel level_;
    int framesFd_ = -1;
    int partialFd_ = -1;
    std::vector<uint64_t> seekOffsets_; // frame starts, relative to the first frame
    uint64_t streamBytes_ = 0;
    uint32_t finalFrameBlocks_ = 0;
    std::vector<uint8_t> tail_; // stream bytes not yet making a whole 32-bit word
    std::vector<uint8_t> swapped_;
    Md5 md5_;
};

} // namespace kelvora
