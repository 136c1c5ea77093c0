// Preloaded into kelvora-cli by the tag save fault tests. Counts the calls
// that change files (writes to regular files, cuts, flushes, renames) and
// kills the process at the one KELVORA_FAULT_AT names: before the call, or,
// for a write that spans more than one page, after its first page, where the
// system itself may stop a write that a kill interrupts. KELVORA_FAULT_LOG
// names a file that receives the count when the process ends normally.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr long kPage = 4096;
int g_calls = 0;

int FaultAt() {
    static const int at = [] {
        const char* text = std::getenv("KELVORA_FAULT_AT");
        return text ? std::atoi(text) : 0;
    }();
    return at;
}

bool RegularFile(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

void Die() { ::kill(::getpid(), SIGKILL); }

// True when this call is the one to fail at.
bool Step() { return ++g_calls == FaultAt(); }

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);

ssize_t TornWrite(PwriteFn real, int fd, const void* buffer, size_t count, off_t offset) {
    if (!RegularFile(fd)) return real(fd, buffer, count, offset);
    if (Step()) {
        const off_t boundary = (offset / kPage + 1) * kPage;
        if (offset + static_cast<off_t>(count) > boundary) (void)real(fd, buffer, static_cast<size_t>(boundary - offset), offset);
        Die();
    }
    return real(fd, buffer, count, offset);
}

__attribute__((destructor)) void Report() {
    const char* log = std::getenv("KELVORA_FAULT_LOG");
    if (!log) return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%d\n", g_calls);
    const int fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd < 0) return;
    (void)::syscall(SYS_write, fd, text, length);
    ::close(fd);
}

} // namespace

extern "C" {

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = Next<PwriteFn>("pwrite");
    return TornWrite(real, fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
    static const auto real = Next<PwriteFn>("pwrite64");
    return TornWrite(real, fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (RegularFile(fd) && Step()) Die();
    return real(fd, buffer, count);
}

int ftruncate(int fd, off_t length) {
    static const auto real = Next<int (*)(int, off_t)>("ftruncate");
    if (Step()) Die();
    return real(fd, length);
}

int ftruncate64(int fd, off_t length) {
    static const auto real = Next<int (*)(int, off_t)>("ftruncate64");
    if (Step()) Die();
    return real(fd, length);
}

int fsync(int fd) {
    static const auto real = Next<int (*)(int)>("fsync");
    if (Step()) Die();
    return real(fd);
}

int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    if (Step()) Die();
    return real(from, to);
}

} // extern "C"
