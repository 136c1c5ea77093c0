#include "conversion/stagedoutput.h"

#include "conversion/outputnaming.h"
#include "encoding/uitext.h"
#include "tags/saferewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

constexpr char kFolderMark[] = ".kelvora-";
constexpr size_t kFolderRandom = 6; // the XXXXXX of mkdtemp
constexpr char kLockName[] = ".lock";

// message: %1 the file, %2 the system's reason.
std::string Reason(const fs::path& path, const char* message, int error) {
    return Fill(UiText("Engine", message), {path.string(), std::strerror(error)});
}

bool IsWorkFolderName(const char* name) {
    const size_t mark = sizeof kFolderMark - 1;
    if (std::strncmp(name, kFolderMark, mark) != 0 || std::strlen(name) != mark + kFolderRandom) return false;
    for (const char* c = name + mark; *c; ++c)
        if (!(*c >= 'a' && *c <= 'z') && !(*c >= 'A' && *c <= 'Z') && !(*c >= '0' && *c <= '9')) return false;
    return true;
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

// A file name's extension, dot included; a name that is nothing but one
// (".wav") is all extension.
std::string ExtensionOfName(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// The final name numbered as the naming numbers a collision: stem_1.ext, ...
fs::path Numbered(const fs::path& final, int n) {
    const std::string name = final.filename().string();
    const std::string ext = ExtensionOfName(name);
    const std::string suffix = "_" + std::to_string(n) + ext;
    const std::string stem = ShortenUtf8(name.substr(0, name.size() - ext.size()), kMaxFileNameBytes - suffix.size());
    return final.parent_path() / (stem + suffix);
}

// Removes everything but the lock from an open work folder (what encoders
// leave there are plain files), then the lock.
void EmptyWorkFolder(int folder) {
    const int listing = ::dup(folder);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 && std::strcmp(e->d_name, kLockName) != 0)
            names.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : names) ::unlinkat(folder, name.c_str(), 0);
    ::unlinkat(folder, kLockName, 0);
}

// Whether the file open as `fd` is still the one at `name` in `folder`.
bool StillNamed(int folder, const char* name, int fd) {
    struct stat named {}, open {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

int LockWait(int fd, int how) {
    int rc;
    while ((rc = ::flock(fd, how)) != 0 && errno == EINTR) {
    }
    return rc;
}

} // namespace

int RemoveStaleWorkFolders(const fs::path& folder) {
    const int parent = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return 0;
    std::vector<std::string> candidates;
    if (const int listing = ::dup(parent); listing >= 0) {
        if (DIR* dir = ::fdopendir(listing)) {
            while (const dirent* e = ::readdir(dir))
                if (IsWorkFolderName(e->d_name)) candidates.emplace_back(e->d_name);
            ::closedir(dir);
        } else {
            ::close(listing);
        }
    }
    int removed = 0;
    for (const std::string& name : candidates) {
        const int work = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (work < 0) continue;
        struct stat st {};
        const int lock = ::openat(work, kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // Ours: made by this user, private, with its lock file; and nobody
        // holds the lock (its owner is gone: locks end with their process).
        if (lock >= 0 && ::fstat(work, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
            ::fstat(lock, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            LockWait(lock, LOCK_EX | LOCK_NB) == 0) {
            // Everything goes while the lock is held: a run making this
            // folder right now waits for it and then sees its lock gone.
            // The killed run's encoder may still be finishing there (it
            // sees its input end and exits): a name it adds meanwhile goes
            // in the next round.
            for (int round = 0; round < 5; ++round) {
                EmptyWorkFolder(work);
                if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0) {
                    ++removed;
                    break;
                }
                if (errno != ENOTEMPTY && errno != EEXIST) break;
            }
        }
        if (lock >= 0) ::close(lock);
        ::close(work);
    }
    ::close(parent);
    return removed;
}

bool StagedOutput::Begin(const fs::path& final, std::string* error) {
    Discard();
    const fs::path parent = final.parent_path().empty() ? fs::path(".") : final.parent_path();
    if (swept_.insert(parent.string()).second) RemoveStaleWorkFolders(parent);

    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string pattern = (parent / (std::string(kFolderMark) + "XXXXXX")).string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) {
            if (error) *error = Reason(final, KV_TRANSLATE_NOOP("Engine", "Cannot create file \"%1\". %2"), errno);
            return false;
        }
        const fs::path made = buffer.data();
        const int folder = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue; // removed at once by another run's sweep
        const int lock = ::openat(folder, kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0) {
            const int failed = errno;
            ::close(folder);
            if (failed == ENOENT) continue;
            ::rmdir(made.c_str());
            if (error) *error = Reason(final, KV_TRANSLATE_NOOP("Engine", "Cannot create file \"%1\". %2"), failed);
            return false;
        }
        // A file system without locks still gets its work folder; later
        // runs then leave it alone.
        LockWait(lock, LOCK_EX);
        // A sweep that found the folder before it was locked has removed it.
        struct stat there {}, open {};
        const bool kept = StillNamed(folder, kLockName, lock) && ::stat(made.c_str(), &there) == 0 &&
                          ::fstat(folder, &open) == 0 && there.st_ino == open.st_ino && there.st_dev == open.st_dev;
        ::close(folder);
        if (!kept) {
            ::close(lock);
            continue;
        }
        const std::string name = final.filename().string();
        const std::string ext = ShortenUtf8(ExtensionOfName(name), 64);
        std::string stem = name.substr(0, name.size() - ExtensionOfName(name).size());
        if (stem.empty()) stem = "audio";
        final_ = final;
        folder_ = made;
        lock_ = lock;
        work_ = folder_ / (ShortenUtf8(stem, kMaxFileNameBytes - kEncoderSuffixRoom - ext.size()) + ext);
        return true;
    }
    if (error) *error = Reason(final, KV_TRANSLATE_NOOP("Engine", "Cannot create file \"%1\". %2"), EEXIST);
    return false;
}

bool StagedOutput::WriteWork(const std::string& bytes, std::string* error) {
    if (!Active()) return false;
    const int fd = ::open(work_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error) *error = Reason(final_, KV_TRANSLATE_NOOP("Engine", "Cannot create file \"%1\". %2"), errno);
        return false;
    }
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int failed = n < 0 ? errno : EIO;
            ::close(fd);
            if (error) *error = Reason(final_, KV_TRANSLATE_NOOP("Engine", "Cannot write file \"%1\". %2"), failed);
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        if (error) *error = Reason(final_, KV_TRANSLATE_NOOP("Engine", "Cannot write file \"%1\". %2"), errno);
        return false;
    }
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
        if (error) *error = Reason(final_, KV_TRANSLATE_NOOP("Engine", "Cannot write file \"%1\". %2"), errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        if (error) *error = Reason(final_, KV_TRANSLATE_NOOP("Engine", "Cannot write file \"%1\". %2"), syncError);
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
        if (error) *error = Reason(final_, KV_TRANSLATE_NOOP("Engine", "Cannot write file \"%1\". %2"), failed);
        return false;
    }
    // and the new name with it
    SafeRewrite::SyncFolderOf(final_);
    work_.clear();
    Discard();
    return true;
}

void StagedOutput::HandOver(StagedOutput& other) {
    other.Discard();
    other.final_ = final_;
    other.work_ = std::move(work_);
    other.folder_ = std::move(folder_);
    other.lock_ = lock_;
    lock_ = -1;
    work_.clear();
    folder_.clear();
}

void StagedOutput::Discard() {
    if (!Active()) return;
    if (const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); folder >= 0) {
        EmptyWorkFolder(folder);
        ::close(folder);
    }
    ::rmdir(folder_.c_str());
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    folder_.clear();
    work_.clear();
}

} // namespace kelvora
