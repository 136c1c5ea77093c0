#pragma once
// A file stream over a UTF-8 path, used by every tag and header class.
// Opening fails with the message `Cannot open file "PATH". REASON` (or
// `Cannot create file ...`), REASON being the system's text for the error.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvora {

// A tag save on this thread that can be cancelled: while a SaveCancel
// lives and its flag is set, copies (TTntFileStream::CopyFrom) stop at their
// next block and SafeRewrite changes nothing, as long as the save has not
// changed the file yet. A save that has (one of several tags of a very large
// file, each written in its own step) goes on to its end.
class SaveCancel {
public:
    explicit SaveCancel(const std::atomic<bool>& requested);
    ~SaveCancel();
    SaveCancel(const SaveCancel&) = delete;
    SaveCancel& operator=(const SaveCancel&) = delete;

    // On this thread: the save is to stop, and the file is as it was.
    static bool Now();
    // On this thread: the save has changed the file.
    static void FileChanged();
    // The message of a save that stopped for it.
    static constexpr const char* kText = "the save was cancelled";

private:
    const std::atomic<bool>* outer_;
    bool outerChanged_;
};

class TTntFileStream {
public:
    enum class Mode {
        Read,      // reading; other readers allowed
        ReadWrite, // reading and writing in place
        Create,    // a new, empty file (truncates an existing one)
        CreateNew, // a new file that must not exist yet, never through a symbolic link; owner-only access
    };

    TTntFileStream() = default;
    ~TTntFileStream();
    TTntFileStream(const TTntFileStream&) = delete;
    TTntFileStream& operator=(const TTntFileStream&) = delete;
    TTntFileStream(TTntFileStream&& other) noexcept;
    TTntFileStream& operator=(TTntFileStream&& other) noexcept;

    [[nodiscard]] bool Open(const std::filesystem::path& path, Mode mode);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; } // message of the last failure
    int ErrorCode() const { return errno_; }               // the system's error number of a failed Open
    int Handle() const { return fd_; }

    // Whole-count I/O: Read returns the bytes read (fewer only at the end of
    // the file); Write returns false unless every byte was written.
    int64_t Read(void* buffer, int64_t count);
    [[nodiscard]] bool Write(const void* buffer, int64_t count);
    [[nodiscard]] bool Write(const std::string& bytes) { return Write(bytes.data(), static_cast<int64_t>(bytes.size())); }
    // Reads exactly count bytes at the current position into out; false at a short read.
    bool ReadString(std::string& out, int64_t count);

    bool Seek(int64_t position);
    int64_t Position() const { return position_; }
    int64_t Size() const;
    bool Truncate(int64_t size);
    bool Sync(); // flush to disk

    // Copies count bytes from the current position of `from` to this stream.
    bool CopyFrom(TTntFileStream& from, int64_t count);

    static std::string OpenErrorText(const std::filesystem::path& path, bool create, int error);

private:
    int fd_ = -1;
    int64_t position_ = 0;
    std::filesystem::path path_;
    std::string error_;
    int errno_ = 0;
};

} // namespace kelvora
