#pragma once
// Changing a tagged file so that a crash, a kill or a full disk at any moment
// leaves either the file as it was or the finished new file.
//
// A change small enough for one page of the file (and not shortening it) is
// written in place with a single write, which the system either makes whole
// or not at all. Anything larger is written into a temporary copy beside the
// original, named ".NAME.kelvora-XXXXXX": created exclusively, never through
// a symbolic link, locked while it is written. Commit flushes the copy to
// disk, gives it the original's permissions, owner and extended attributes,
// renames it over the original in one step and flushes the folder. Without
// Commit the copy is removed. Copies left by a killed save (their lock is
// gone with the process) are removed by the next save of the same file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "tags/ttntfilestream.h"

namespace kelvora {

class SafeRewrite {
public:
    // Bytes written in place at most: one page.
    static constexpr int64_t kPageSize = 4096;

    explicit SafeRewrite(const std::filesystem::path& original);
    ~SafeRewrite();
    SafeRewrite(const SafeRewrite&) = delete;
    SafeRewrite& operator=(const SafeRewrite&) = delete;

    // Creates the temporary copy (empty); Stream() writes into it.
    [[nodiscard]] bool Open();
    TTntFileStream& Stream() { return stream_; }
    const std::filesystem::path& TempPath() const { return temp_; }
    // The temporary copy, filled with the original's bytes.
    [[nodiscard]] bool OpenCopy();
    [[nodiscard]] bool Commit();
    const std::string& Error() const { return error_; }

    // Replaces `length` bytes at `position` of the original by `bytes`, in
    // place when that is safe, else through the temporary copy. On the
    // temporary copy of a save in progress (see IsWorkingCopy) every change
    // is made directly.
    [[nodiscard]] bool Replace(int64_t position, int64_t length, const std::string& bytes);

    // Whether path is the temporary copy of a save in progress in this
    // process (or a file marked by a WorkingCopyScope), which tag saves may
    // change directly.
    static bool IsWorkingCopy(const std::filesystem::path& path);

    // While it lives, `file` counts as a working copy: a file that this
    // process alone writes and that gets its real name only once it is
    // complete (a conversion's output under its hidden name). Its tag saves
    // change it directly; an interrupted one leaves a file that never gets
    // its name.
    class WorkingCopyScope {
    public:
        explicit WorkingCopyScope(const std::filesystem::path& file);
        ~WorkingCopyScope();
        WorkingCopyScope(const WorkingCopyScope&) = delete;
        WorkingCopyScope& operator=(const WorkingCopyScope&) = delete;

    private:
        std::string file_;
    };
    // Removes the temporary copies that killed saves of `file` left behind.
    static void RemoveLeftovers(const std::filesystem::path& file);
    // Flushes the folder holding `file`, so that a rename into it survives a
    // power cut as well as the file's contents do.
    static void SyncFolderOf(const std::filesystem::path& file);

private:
    bool Fail(std::string message);
    bool ReplaceInPlace(int64_t position, int64_t length, const std::string& bytes, bool direct, bool& done);

    std::filesystem::path original_; // the file itself (a symbolic link resolved)
    std::filesystem::path temp_;
    TTntFileStream stream_;
    std::optional<WorkingCopyScope> working_; // while temp_ is being written
    std::string error_;
};

} // namespace kelvora
