#include "tags/saferewrite.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "tags/tagio.h"

namespace kelvora {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempMark = ".kelvora-";
constexpr size_t kSuffixLength = 6;
constexpr std::string_view kSuffixCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kNameMax = 255;
constexpr int64_t kMoveChunk = 1 << 20;

std::mutex g_workingMutex;
std::set<std::string>& WorkingCopies() {
    static std::set<std::string> copies;
    return copies;
}

fs::path FolderOf(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

// ".NAME.kelvora-": NAME cut (at a character boundary) so that the whole
// temporary name stays within the file system's limit.
std::string TempPrefix(const fs::path& file) {
    std::string name = file.filename().string();
    const size_t room = kNameMax - 1 - kTempMark.size() - kSuffixLength;
    if (name.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return "." + name + std::string(kTempMark);
}

std::string RandomSuffix() {
    unsigned char random[kSuffixLength] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // no entropy source: the time and the process still make clashes rare
        const auto seed = static_cast<uint64_t>(::getpid()) * 2654435761u ^ static_cast<uint64_t>(::time(nullptr));
        for (size_t i = 0; i < kSuffixLength; ++i) random[i] = static_cast<unsigned char>(seed >> (i * 8));
    }
    std::string out;
    for (unsigned char r : random) out += kSuffixCharacters[r % kSuffixCharacters.size()];
    return out;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Extended attributes (ACLs included) of the original, as far as the
// system lets them be set.
void CopyAttributes(const fs::path& from, int to) {
    ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size <= 0) return;
    std::vector<char> names(static_cast<size_t>(size));
    size = ::listxattr(from.c_str(), names.data(), names.size());
    if (size <= 0) return;
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        const ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
        if (length < 0) continue;
        std::vector<char> value(static_cast<size_t>(length));
        if (::getxattr(from.c_str(), name, value.data(), value.size()) == length)
            (void)::fsetxattr(to, name, value.data(), value.size(), 0);
    }
}

// Moves count bytes from `from` to `to` within one file, as memmove does.
bool MoveBytes(TTntFileStream& stream, int64_t from, int64_t to, int64_t count) {
    if (from == to || count <= 0) return true;
    std::vector<char> buffer(static_cast<size_t>(std::min(count, kMoveChunk)));
    for (int64_t done = 0; done < count;) {
        const int64_t chunk = std::min<int64_t>(count - done, static_cast<int64_t>(buffer.size()));
        // moving to the back starts at the end, so no byte is overwritten before it is read
        const int64_t offset = to > from ? count - done - chunk : done;
        if (!stream.Seek(from + offset) || stream.Read(buffer.data(), chunk) != chunk || !stream.Seek(to + offset) ||
            !stream.Write(buffer.data(), chunk))
            return false;
        done += chunk;
    }
    return true;
}

} // namespace

SafeRewrite::SafeRewrite(const fs::path& original) : original_(original) {
    struct stat st{};
    if (::lstat(original.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // the link stays a link: the file it points to gets the new contents
        if (char* resolved = ::realpath(original.c_str(), nullptr)) {
            original_ = resolved;
            std::free(resolved);
        }
    }
}

SafeRewrite::~SafeRewrite() {
    if (!temp_.empty()) {
        struct stat mine{}, there{};
        const bool ours = stream_.IsOpen() && ::fstat(stream_.Handle(), &mine) == 0 &&
                          ::lstat(temp_.c_str(), &there) == 0 && SameFile(mine, there);
        if (ours) ::unlink(temp_.c_str());
    }
    stream_.Close();
}

bool SafeRewrite::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

bool SafeRewrite::IsWorkingCopy(const fs::path& path) {
    std::lock_guard lock(g_workingMutex);
    return WorkingCopies().count(path.string()) > 0;
}

SafeRewrite::WorkingCopyScope::WorkingCopyScope(const fs::path& file) : file_(file.string()) {
    std::lock_guard lock(g_workingMutex);
    WorkingCopies().insert(file_);
}

SafeRewrite::WorkingCopyScope::~WorkingCopyScope() {
    std::lock_guard lock(g_workingMutex);
    WorkingCopies().erase(file_);
}

void SafeRewrite::RemoveLeftovers(const fs::path& file) {
    const std::string prefix = TempPrefix(file);
    const fs::path folder = FolderOf(file);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of(kSuffixCharacters, prefix.size()) != std::string::npos)
            continue;
        const fs::path candidate = folder / name;
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened{}, there{};
        // A save in progress holds its lock; only a dead one's copy is free.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(candidate.c_str(), &there) == 0 && SameFile(opened, there))
            ::unlink(candidate.c_str());
        ::close(fd);
    }
}

bool SafeRewrite::Open() {
    if (stream_.IsOpen()) return true;
    RemoveLeftovers(original_);
    const std::string prefix = TempPrefix(original_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = FolderOf(original_) / (prefix + RandomSuffix());
        if (!stream_.Open(candidate, TTntFileStream::Mode::CreateNew)) {
            if (stream_.ErrorCode() == EEXIST) continue;
            return Fail(stream_.Error());
        }
        // The lock marks the copy as being written. A cleaner that took the
        // file in the moment between creating and locking has removed it:
        // then another name is tried.
        struct stat mine{}, there{};
        if (::flock(stream_.Handle(), LOCK_EX | LOCK_NB) == 0 && ::fstat(stream_.Handle(), &mine) == 0 &&
            ::lstat(candidate.c_str(), &there) == 0 && SameFile(mine, there)) {
            temp_ = candidate;
            working_.emplace(temp_);
            return true;
        }
        stream_.Close();
    }
    return Fail(TTntFileStream::OpenErrorText(FolderOf(original_) / (prefix + "XXXXXX"), true, EEXIST));
}

bool SafeRewrite::OpenCopy() {
    if (!Open()) return false;
    TTntFileStream source;
    if (!source.Open(original_, TTntFileStream::Mode::Read)) return Fail(source.Error());
    if (!stream_.CopyFrom(source, source.Size())) return Fail(stream_.Error());
    return true;
}

bool SafeRewrite::Commit() {
    if (!stream_.IsOpen()) return Fail("no temporary copy is open");
    struct stat st{};
    if (::stat(original_.c_str(), &st) == 0) {
        CopyAttributes(original_, stream_.Handle());
        (void)::fchown(stream_.Handle(), st.st_uid, st.st_gid); // kept where the system allows it
        ::fchmod(stream_.Handle(), st.st_mode & 07777);
    }
    if (!stream_.Sync()) return Fail("Cannot write file \"" + temp_.string() + "\". " + stream_.Error());
    if (SaveCancel::Now()) return Fail(SaveCancel::kText);
    if (::rename(temp_.c_str(), original_.c_str()) != 0)
        return Fail("Cannot replace file \"" + original_.string() + "\". " + std::strerror(errno));
    SaveCancel::FileChanged();
    stream_.Close();
    working_.reset();
    temp_.clear();
    SyncFolderOf(original_);
    return true;
}

void SafeRewrite::SyncFolderOf(const fs::path& file) {
    const int folder = ::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

bool SafeRewrite::ReplaceInPlace(int64_t position, int64_t length, const std::string& bytes, bool direct,
                                 bool& done) {
    done = false;
    TTntFileStream stream;
    if (!stream.Open(original_, TTntFileStream::Mode::Read)) {
        done = true;
        return Fail(stream.Error());
    }
    const int64_t size = stream.Size();
    const int64_t end = position + length;
    const auto count = static_cast<int64_t>(bytes.size());
    if (position < 0 || length < 0 || end > size) {
        done = true;
        return Fail("the tag of \"" + original_.string() + "\" lies outside the file");
    }
    const bool tail = end == size;
    // Opened for writing only to change the file, which a cancel stops first.
    auto reopen = [&] {
        done = true;
        if (!direct && SaveCancel::Now()) return Fail(SaveCancel::kText);
        if (!direct) SaveCancel::FileChanged();
        stream.Close();
        if (stream.Open(original_, TTntFileStream::Mode::ReadWrite)) return true;
        done = true;
        return Fail(stream.Error());
    };

    if (direct) {
        // A private copy: the bytes behind the range move, nothing else is kept.
        done = true;
        if (!reopen()) return false;
        if (!MoveBytes(stream, end, position + count, size - end) || !stream.Seek(position) ||
            !stream.Write(bytes) || (count < length && !stream.Truncate(size - length + count)))
            return Fail(stream.Error());
        return true;
    }

    const std::string old = ReadAt(stream, position, length);
    if (static_cast<int64_t>(old.size()) != length) {
        done = true;
        return Fail(stream.Error().empty() ? "unexpected end of file" : stream.Error());
    }
    if (tail && count < length && old.compare(0, bytes.size(), bytes) == 0) {
        // only a cut at the end, which the system makes in one step
        done = true;
        if (!reopen()) return false;
        if (!stream.Truncate(position + count) || !stream.Sync()) return Fail(stream.Error());
        return true;
    }
    if (count != length && !(tail && count > length)) return true; // bytes would have to move
    const int64_t common = std::min(count, length);
    int64_t first = 0;
    while (first < common && old[static_cast<size_t>(first)] == bytes[static_cast<size_t>(first)]) ++first;
    int64_t last = count - 1;
    if (count == length)
        while (last >= first && old[static_cast<size_t>(last)] == bytes[static_cast<size_t>(last)]) --last;
    if (last < first) {
        done = true; // nothing differs
        return true;
    }
    if ((position + first) / kPageSize != (position + last) / kPageSize) return true; // more than a page
    done = true;
    if (!reopen()) return false;
    if (!stream.Seek(position + first) ||
        !stream.Write(bytes.data() + first, last - first + 1) || !stream.Sync()) {
        // A failed write (full disk, size limit) is undone: the old bytes
        // fit where they were, and the file gets its old length back.
        std::string reason = stream.Error();
        const int64_t overlap = std::min(last, length - 1) - first + 1;
        if (overlap > 0 && stream.Seek(position + first)) (void)stream.Write(old.data() + first, overlap);
        (void)stream.Truncate(size);
        return Fail(reason);
    }
    return true;
}

bool SafeRewrite::Replace(int64_t position, int64_t length, const std::string& bytes) {
    const bool direct = IsWorkingCopy(original_);
    if (!direct) RemoveLeftovers(original_); // also when the change is made in place
    bool done = false;
    const bool ok = ReplaceInPlace(position, length, bytes, direct, done);
    if (done) return ok;
    TTntFileStream source;
    if (!source.Open(original_, TTntFileStream::Mode::Read)) return Fail(source.Error());
    const int64_t size = source.Size();
    if (!Open()) return false;
    if (!source.Seek(0) || !stream_.CopyFrom(source, position) || !stream_.Write(bytes) ||
        !source.Seek(position + length) || !stream_.CopyFrom(source, size - position - length))
        return Fail("Cannot write file \"" + temp_.string() + "\". " + stream_.Error());
    source.Close();
    return Commit();
}

} // namespace kelvora
