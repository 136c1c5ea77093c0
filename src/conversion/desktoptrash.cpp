#include "conversion/desktoptrash.h"

#include "encoding/uitext.h"
#include "settings/userfolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

struct Trash {
    fs::path Folder;
    fs::path Top; // the mount a top-directory trash serves (its Path= lines are relative to it); empty: home
};

bool DeviceOf(const fs::path& path, dev_t& device) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    device = st.st_dev;
    return true;
}

// A folder of ours: made with mode 0700 when missing; a symbolic link or
// someone else's folder is not taken.
bool OwnFolder(const fs::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        std::error_code ec;
        fs::create_directories(folder.parent_path(), ec);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (::lstat(folder.c_str(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool Usable(const Trash& trash) {
    return OwnFolder(trash.Folder) && OwnFolder(trash.Folder / "files") && OwnFolder(trash.Folder / "info");
}

// The mount point that holds path: the highest folder above it on the same device.
fs::path TopDirectory(const fs::path& path, dev_t device) {
    fs::path top = path;
    for (fs::path up = path.parent_path(); !up.empty(); up = up.parent_path()) {
        dev_t d = 0;
        if (!DeviceOf(up, d) || d != device) break;
        top = up;
        if (up == up.root_path()) break;
    }
    return top;
}

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string Reason(int error) { return std::strerror(error); }

// Takes a name in the trash: its info file is created exclusively, so that
// two programs trashing files of one name at once never share it.
bool ReserveName(const Trash& trash, const fs::path& file, std::string& name, int& fd) {
    const std::string stem = file.stem().string(), ext = file.extension().string();
    for (int n = 1; n < 10000; ++n) {
        name = n == 1 ? file.filename().string() : stem + "." + std::to_string(n) + ext;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(trash.Folder / "files" / name, ec))) continue;
        const fs::path info = trash.Folder / "info" / (name + ".trashinfo");
        fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return true;
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// Into one trash; errno says why not.
bool MoveInto(const Trash& trash, const fs::path& file, TrashResult& result) {
    std::string name;
    int fd = -1;
    if (!ReserveName(trash, file, name, fd)) return false;
    const fs::path info = trash.Folder / "info" / (name + ".trashinfo");
    const std::string original = trash.Top.empty() ? file.string() : file.lexically_relative(trash.Top).string();
    const std::string text = "[Trash Info]\nPath=" + TrashInfoPath(original) + "\nDeletionDate=" + LocalTimeText() + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    const fs::path target = trash.Folder / "files" / name;
    if (!written || ::rename(file.c_str(), target.c_str()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(info.c_str());
        errno = error;
        return false;
    }
    result.Ok = true;
    result.Trashed = target;
    result.Info = info;
    return true;
}

} // namespace

fs::path HomeTrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return fs::path(data) / "Trash";
    return fs::path(UserHomeFolder()) / ".local/share/Trash";
}

std::string TrashInfoPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-_.~/", c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

TrashResult MoveToTrash(const fs::path& given) {
    TrashResult result;
    std::error_code ec;
    const fs::path file = fs::absolute(given, ec).lexically_normal();
    const auto fail = [&](const std::string& why) {
        result.Message = Fill(UiText("Engine", "Cannot move \"%1\" to the trash: %2"), {file.string(), why});
        return result;
    };
    dev_t device = 0;
    if (!DeviceOf(file, device)) return fail(Reason(errno));

    // The home trash when it lies on the file's file system.
    const Trash home{HomeTrashFolder(), {}};
    int lastError = EXDEV;
    dev_t homeDevice = 0;
    fs::path existing = home.Folder;
    while (!existing.empty() && !DeviceOf(existing, homeDevice)) existing = existing.parent_path();
    if (!existing.empty() && homeDevice == device) {
        if (Usable(home) && MoveInto(home, file, result)) return result;
        lastError = errno;
        if (lastError != EXDEV) return fail(Reason(lastError));
    }

    // The trash of the file's own mount.
    const fs::path top = TopDirectory(file.parent_path(), device);
    const std::string uid = std::to_string(::getuid());
    struct stat shared {};
    if (::lstat((top / ".Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        const Trash admin{top / ".Trash" / uid, top};
        if (Usable(admin) && MoveInto(admin, file, result)) return result;
        lastError = errno;
    }
    const Trash own{top / (".Trash-" + uid), top};
    if (Usable(own) && MoveInto(own, file, result)) return result;
    if (errno != 0) lastError = errno;
    return fail(Reason(lastError));
}

} // namespace kelvora
