#include "conversion/stagedoutput.h"

#include "conversion/outputnaming.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

constexpr char kMark[] = ".kelvora-XXXXXX";

std::string Reason(const fs::path& path, const char* what, int error) {
    return std::string(what) + " \"" + path.string() + "\". " + std::strerror(error);
}

// Renames without ever replacing a file: renameat2 where the file system
// has it, else a hard link (which fails on an existing name) and an unlink.
int RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// The final name numbered as the naming numbers a collision: stem_1.ext, ...
fs::path Numbered(const fs::path& final, int n) {
    const std::string ext = final.extension().string();
    const std::string suffix = "_" + std::to_string(n) + ext;
    const std::string stem = ShortenUtf8(final.stem().string(), kMaxFileNameBytes - suffix.size());
    return final.parent_path() / (stem + suffix);
}

} // namespace

bool StagedOutput::Begin(const fs::path& final, std::string* error) {
    Discard();
    const std::string ext = final.extension().string();
    const size_t room = kMaxFileNameBytes - 1 - (sizeof kMark - 1) - std::min(ext.size(), size_t{200});
    const std::string name = "." + ShortenUtf8(final.stem().string(), room) + kMark;
    std::string pattern = (final.parent_path() / name).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = Reason(final, "Cannot create file", errno);
        return false;
    }
    ::close(fd);
    final_ = final;
    reservation_ = buffer.data();
    work_ = reservation_.string() + ext;
    return true;
}

void StagedOutput::StartFlush() {
    if (!Active()) return;
    const int fd = ::open(work_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

bool StagedOutput::Place(bool overwrite, std::string* error) {
    if (!Active()) return false;
    // On disk before it has its name: after a crash the final name holds
    // either the old file or the whole new one.
    const int fd = ::open(work_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (error) *error = Reason(final_, "Cannot write file", errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        if (error) *error = Reason(final_, "Cannot write file", syncError);
        return false;
    }
    int failed = 0;
    if (overwrite) {
        failed = ::rename(work_.c_str(), final_.c_str()) == 0 ? 0 : errno;
    } else {
        fs::path target = final_;
        for (int n = 1; (failed = RenameNoReplace(work_, target)) == EEXIST && n < 10000; ++n)
            target = Numbered(final_, n);
        if (failed == 0) final_ = target;
    }
    if (failed != 0) {
        if (error) *error = Reason(final_, "Cannot write file", failed);
        return false;
    }
    ::unlink(reservation_.c_str());
    reservation_.clear();
    work_.clear();
    return true;
}

void StagedOutput::Discard() {
    if (!Active()) return;
    ::unlink(work_.c_str());
    ::unlink(reservation_.c_str());
    reservation_.clear();
    work_.clear();
}

} // namespace kelvora
