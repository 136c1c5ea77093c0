#pragma once
// The WAV file writer, and the integer PCM conversion it shares with the
// program encoder.
#include "audio_backend/encoder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvora {

// Appends `bytes` bytes of channel data (in info.format) to `out` as
// little-endian integer PCM of `bits` bits (8 unsigned, 16, 24, 32 signed):
// every sample is scaled to -1..1 (16-bit by 1/32768, 8-bit by 1/128 around
// 128), scaled to the width, rounded to nearest (ties to even, as
// ConvertFromFloat) and clipped; NaN becomes 0.
void AppendIntegerPcm(const void* data, uint32_t bytes, SampleFormat format, int bits, std::string& out);

class WavFileEncoder final : public Encoder {
public:
    // Null when the file cannot be created, with `Cannot create file "PATH". REASON` in *error.
    static std::unique_ptr<WavFileEncoder> Create(const std::filesystem::path& path, int bits,
                                                  const ChannelInfo& info, std::string* error);
    struct FileClose {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    using FilePtr = std::unique_ptr<std::FILE, FileClose>;

    // Takes an opened file and writes a provisional header; use Create.
    WavFileEncoder(FilePtr file, int bits, const ChannelInfo& info);
    ~WavFileEncoder() override;

    void Consume(const void* data, uint32_t bytes, const ChannelInfo& info) override;
    bool IsActive() const override;
    void Stop() override;
    // False when a write, the header fix or the close failed.
    bool Succeeded() const override { return !failed_ && !writeFailed_; }
    // `Cannot write file "PATH". REASON`, or the 4 GiB limit.
    std::string FailureReason() const override;

private:
    // Starts the disk writing each further kWriteBehindBytes of the file
    // the system has.
    void WriteBehind();
    static constexpr uint64_t kWriteBehindBytes = uint64_t{4} << 20;

    std::vector<char> fileBuffer_; // the file's buffer (one write call per megabyte); outlives file_
    FilePtr file_;
    std::filesystem::path path_;
    int error_ = 0; // errno of the failed write, header fix or close
    bool tooLarge_ = false;
    int bits_;
    ChannelInfo info_;
    uint64_t dataBytes_ = 0;
    uint64_t writtenBack_ = 0; // the bytes from the start the disk has been told to write
    bool failed_ = false;
    bool stopped_ = false;
    bool writeFailed_ = false;
    std::string block_;              // the block being converted, reused
};

} // namespace kelvora
