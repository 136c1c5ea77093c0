#include "tags/ttntfilestream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kelvora {

namespace fs = std::filesystem;

TTntFileStream::~TTntFileStream() { Close(); }

TTntFileStream::TTntFileStream(TTntFileStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), position_(other.position_), path_(std::move(other.path_)),
      error_(std::move(other.error_)), errno_(other.errno_) {}

TTntFileStream& TTntFileStream::operator=(TTntFileStream&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        position_ = other.position_;
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
        errno_ = other.errno_;
    }
    return *this;
}

std::string TTntFileStream::OpenErrorText(const fs::path& path, bool create, int error) {
    return std::string(create ? "Cannot create file \"" : "Cannot open file \"") + path.string() + "\". " +
           std::strerror(error);
}

bool TTntFileStream::Open(const fs::path& path, Mode mode) {
    Close();
    path_ = path;
    position_ = 0;
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    }
    fd_ = ::open(path.c_str(), flags, mode == Mode::CreateNew ? 0600 : 0666);
    const bool create = mode == Mode::Create || mode == Mode::CreateNew;
    if (fd_ < 0) {
        errno_ = errno;
        error_ = OpenErrorText(path, create, errno_);
        return false;
    }
    struct stat st{};
    if (fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        errno_ = EISDIR;
        error_ = OpenErrorText(path, create, EISDIR);
        return false;
    }
    error_.clear();
    errno_ = 0;
    return true;
}

void TTntFileStream::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int64_t TTntFileStream::Read(void* buffer, int64_t count) {
    if (fd_ < 0 || count <= 0) return 0;
    int64_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t got = ::pread(fd_, out + done, static_cast<size_t>(count - done), position_ + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) error_ = std::strerror(errno);
            break;
        }
        done += got;
    }
    position_ += done;
    return done;
}

bool TTntFileStream::ReadString(std::string& out, int64_t count) {
    if (count < 0) return false;
    out.resize(static_cast<size_t>(count));
    return Read(out.data(), count) == count;
}

bool TTntFileStream::Write(const void* buffer, int64_t count) {
    if (fd_ < 0) return false;
    int64_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        ssize_t put = ::pwrite(fd_, in + done, static_cast<size_t>(count - done), position_ + done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error_ = std::strerror(put < 0 ? errno : ENOSPC);
            position_ += done;
            return false;
        }
        done += put;
    }
    position_ += done;
    return true;
}

bool TTntFileStream::Seek(int64_t position) {
    if (fd_ < 0 || position < 0) return false;
    position_ = position;
    return true;
}

int64_t TTntFileStream::Size() const {
    struct stat st{};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

bool TTntFileStream::Truncate(int64_t size) {
    if (fd_ < 0 || ::ftruncate(fd_, size) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    if (position_ > size) position_ = size;
    return true;
}

bool TTntFileStream::Sync() {
    if (fd_ >= 0 && ::fsync(fd_) == 0) return true;
    error_ = std::strerror(fd_ >= 0 ? errno : EBADF);
    return false;
}

namespace {

thread_local const std::atomic<bool>* t_cancel = nullptr;
thread_local bool t_changed = false;

} // namespace

SaveCancel::SaveCancel(const std::atomic<bool>& requested) : outer_(t_cancel), outerChanged_(t_changed) {
    t_cancel = &requested;
    t_changed = false;
}

SaveCancel::~SaveCancel() {
    t_cancel = outer_;
    t_changed = outerChanged_ || t_changed;
}

bool SaveCancel::Now() { return t_cancel && !t_changed && t_cancel->load(); }

void SaveCancel::FileChanged() { t_changed = true; }

bool TTntFileStream::CopyFrom(TTntFileStream& from, int64_t count) {
    std::vector<char> buffer(static_cast<size_t>(std::min<int64_t>(count, 1 << 20)));
    while (count > 0) {
        if (SaveCancel::Now()) {
            error_ = SaveCancel::kText;
            return false;
        }
        int64_t chunk = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
        if (from.Read(buffer.data(), chunk) != chunk) {
            error_ = "unexpected end of file";
            return false;
        }
        if (!Write(buffer.data(), chunk)) return false;
        count -= chunk;
    }
    return true;
}

} // namespace kelvora
