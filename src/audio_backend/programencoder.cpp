#include "audio_backend/programencoder.h"

#include "audio_backend/channellayout.h"
#include "audio_backend/wavfileencoder.h"
#include "encoding/bytefields.h"
#include "encoding/uitext.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string_view>
#include <vector>

extern char** environ;

namespace kelvora {

namespace {

// Writes to the pipe with SIGPIPE blocked in this thread, so that a program
// that has gone away yields EPIPE instead of ending Kelvora. A SIGPIPE raised
// by our own write is taken off the pending set before the mask is restored;
// the process-wide disposition is left alone.
ssize_t WriteNoSigpipe(int fd, const char* data, size_t size) {
    sigset_t pipeSet, oldMask, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &oldMask);
    ssize_t n = ::write(fd, data, size);
    const int saved = errno;
    if (n < 0 && saved == EPIPE && !wasPending) {
        const timespec zero{0, 0};
        while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    errno = saved;
    return n;
}

// The RF64 form of the WAV header, for data sizes beyond 4 GiB: the sizes
// stand in its ds64 chunk, the 32-bit ones are 0xFFFFFFFF.
std::string Rf64Header(int rate, int channels, int bits, uint64_t dataBytes, uint32_t mask) {
    const std::string wav = WavHeader(rate, channels, bits, 0, mask);
    const std::string_view fmt = std::string_view(wav).substr(12, wav.size() - 20); // the "fmt " chunk
    const uint64_t frameBytes = static_cast<uint64_t>(std::max(channels * (bits / 8), 1));
    std::string h = "RF64";
    PutLE32(h, 0xFFFFFFFFu);
    h += "WAVEds64";
    PutLE32(h, 28);
    PutLE64(h, 4 + (8 + 28) + fmt.size() + 8 + dataBytes + (dataBytes & 1)); // the RIFF size
    PutLE64(h, dataBytes);
    PutLE64(h, dataBytes / frameBytes);
    PutLE32(h, 0); // no table of further sizes
    h += fmt;
    h += "data";
    PutLE32(h, 0xFFFFFFFFu);
    return h;
}

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};
struct SpawnAttr {
    posix_spawnattr_t attr;
    SpawnAttr() { posix_spawnattr_init(&attr); }
    ~SpawnAttr() { posix_spawnattr_destroy(&attr); }
};

} // namespace

std::unique_ptr<ProgramEncoder> ProgramEncoder::Start(const CommandLine& command, int bits, const ChannelInfo& info,
                                                      std::chrono::milliseconds stallTimeout, std::string* error,
                                                      int64_t frames, std::chrono::milliseconds exitTimeout) {
    // A data size the RIFF size still holds (with its pad byte), else unknown.
    const int64_t dataBytes = frames >= 0 ? frames * info.chans * (bits / 8) : -1;
    const bool fits = dataBytes >= 0 && dataBytes < kMaxWavDataBytes;
    Input input{WavHeader(info.freq, info.chans, bits, fits ? static_cast<uint32_t>(dataBytes) : 0xFFFFFFFFu, info.mask),
                fits ? dataBytes : -1};
    return Launch(command, bits, info, stallTimeout, error, std::move(input), exitTimeout);
}

std::unique_ptr<ProgramEncoder> ProgramEncoder::StartFlac(const CommandLine& flacCommand, int bits, const ChannelInfo& info,
                                                          std::string* error, int64_t framesAtMost) {
    // flac refuses a WAV channel mask that none of its channel assignments
    // has (2.1, 4.0, ...) unless it is told to map no channels; it keeps
    // the mask in a tag then.
    CommandLine command = flacCommand;
    if (!IsCountLayout(ChannelMaskFor(info.mask, info.chans)))
        command.args.insert(command.args.begin(), "--channel-map=none");
    const int64_t dataBytes = framesAtMost >= 0 ? framesAtMost * info.chans * (bits / 8) : -1;
    if (dataBytes >= 0 && dataBytes < kMaxWavDataBytes)
        return Start(command, bits, info, kDefaultStallTimeout, error, framesAtMost);
    if (dataBytes >= 0) {
        // More than a WAV header can say: RF64 carries the size in 64 bits.
        Input input{Rf64Header(info.freq, info.chans, bits, static_cast<uint64_t>(dataBytes), info.mask), dataBytes};
        return Launch(command, bits, info, kDefaultStallTimeout, error, std::move(input), kDefaultExitTimeout);
    }
    // Unknown: flac reads to the end. It places points every 10 s only in a
    // stream of known length, so they are asked for one by one, as many as
    // the padding of a short stream would hold (75 minutes at a point every
    // 10 s), and flac writes no padding: the points beyond the end become
    // the padding (TrimFlacSeekTable). Its own padding would come on top.
    CommandLine unsized = command;
    std::vector<std::string> switches{"--ignore-chunk-sizes", "-P", "0"};
    const int64_t spacing = int64_t{10} * std::max(info.freq, 1);
    for (int64_t point = 0; point < kUnknownLengthSeekPoints; ++point) {
        switches.push_back("-S");
        switches.push_back(std::to_string(point * spacing));
    }
    unsized.args.insert(unsized.args.begin(), switches.begin(), switches.end());
    // A data size of 0: with --ignore-chunk-sizes any other size draws a warning.
    Input input{WavHeader(info.freq, info.chans, bits, 0, info.mask), -1};
    return Launch(unsized, bits, info, kDefaultStallTimeout, error, std::move(input), kDefaultExitTimeout);
}

std::unique_ptr<ProgramEncoder> ProgramEncoder::Launch(const CommandLine& command, int bits, const ChannelInfo& info,
                                                       std::chrono::milliseconds stallTimeout, std::string* error,
                                                       Input input, std::chrono::milliseconds exitTimeout) {
    auto fail = [&](std::string text) -> std::unique_ptr<ProgramEncoder> {
        if (error) *error = std::move(text);
        return nullptr;
    };
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || info.freq <= 0 || info.chans <= 0)
        return fail(UiText("Engine", "Unsupported PCM format for the encoder program."));
    const std::filesystem::path program = FindProgram(command.program);
    if (program.empty()) return fail(Fill(UiText("Engine", "Cannot find the program \"%1\"."), {command.program}));

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(UiText("Engine", "Cannot create a pipe. ") + std::strerror(errno));

    SpawnActions actions;
    // dup2 onto 0 clears close-on-exec there; everything else above 2 is
    // closed in the child, including descriptors other threads opened
    // without O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions.actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Standard error goes to a file in memory: its last lines tell why a
    // program failed.
    const int errorFd = memfd_create("kelvora-encoder-stderr", MFD_CLOEXEC);
    if (errorFd >= 0)
        posix_spawn_file_actions_adddup2(&actions.actions, errorFd, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions.actions, STDERR_FILENO + 1);

    SpawnAttr attr;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr.attr, &none);
    posix_spawnattr_setsigdefault(&attr.attr, &defaults);
    // A process group of its own: a Ctrl-C at the terminal reaches Kelvora
    // alone, which then stops the program itself (and so knows the stop for
    // its own, not for a failure of the program).
    posix_spawnattr_setpgroup(&attr.attr, 0);
    posix_spawnattr_setflags(&attr.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> argStrings;
    argStrings.reserve(command.args.size() + 1);
    argStrings.push_back(command.program);
    argStrings.insert(argStrings.end(), command.args.begin(), command.args.end());
    std::vector<char*> argv;
    for (auto& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions.actions, &attr.attr, argv.data(), environ);
    if (rc != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        if (errorFd >= 0) ::close(errorFd);
        return fail(Fill(UiText("Engine", "Cannot start \"%1\". %2"), {program.string(), std::strerror(rc)}));
    }
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    // A larger pipe lets decoding run ahead of the encoder instead of taking
    // turns with it (the default holds only 64 KiB, a third of a second).
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    auto encoder = std::make_unique<ProgramEncoder>(pid, fds[1], bits, info, stallTimeout);
    // Our copy of the read end tells, once the program has exited, whether it
    // left audio unread (a program that stops early, even with status 0).
    encoder->readEnd_ = fds[0];
    encoder->errorFd_ = errorFd;
    encoder->exitTimeout_ = exitTimeout;
    encoder->name_ = program.filename().string();
    encoder->announced_ = input.announcedBytes;
    encoder->WriteAll(input.header.data(), input.header.size());
    return encoder;
}

ProgramEncoder::ProgramEncoder(pid_t pid, int input, int bits, const ChannelInfo& info,
                               std::chrono::milliseconds stallTimeout)
    : pid_(pid), input_(input), bits_(bits), info_(info), stallTimeout_(stallTimeout) {}

ProgramEncoder::~ProgramEncoder() {
    Stop();
    if (errorFd_ >= 0) ::close(errorFd_);
}

bool ProgramEncoder::WriteAll(const char* data, size_t size) {
    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    while (size > 0) {
        ssize_t n = WriteNoSigpipe(input_, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return !(failed_ = true);
        // A full pipe: has the program gone? (Our read end keeps EPIPE away.)
        Reap(false);
        if (pid_ <= 0) return !(failed_ = true);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress);
        if (waited >= stallTimeout_) {
            stalled_ = true;
            return !(failed_ = true);
        }
        if (!KeepWaiting()) {
            gaveUp_ = true;
            return !(failed_ = true);
        }
        pollfd p{input_, POLLOUT, 0};
        const auto left = stallTimeout_ - waited;
        if (poll(&p, 1, static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 50))) < 0 &&
            errno != EINTR)
            return !(failed_ = true);
    }
    return true;
}

void ProgramEncoder::Consume(const void* data, uint32_t bytes, const ChannelInfo& info) {
    if (!IsActive()) return;
    const size_t start = block_.size();
    AppendIntegerPcm(data, bytes, info.format, bits_, block_);
    const size_t added = block_.size() - start;
    // The program reads no more than the header announced: more would be lost.
    if (announced_ >= 0 && written_ + static_cast<int64_t>(added) > announced_) {
        failed_ = true;
        return;
    }
    written_ += static_cast<int64_t>(added);
    Tap(block_.data() + start, added);
    // A few blocks to a write (each write costs calls and wakes the
    // program), and at once all a program was told it would get.
    if (block_.size() >= kWriteBytes || written_ == announced_) Flush();
}

void ProgramEncoder::Flush() {
    if (!block_.empty() && !failed_) WriteAll(block_.data(), block_.size());
    block_.clear();
}

void ProgramEncoder::Reap(bool block) const {
    if (pid_ <= 0) return;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        status_ = r == pid_ ? status : -1;
        pid_ = -1;
    }
}

bool ProgramEncoder::IsActive() const {
    if (failed_ || input_ < 0) return false;
    // Whether the program is still there, looked at every few milliseconds
    // rather than at every block.
    if (const auto now = std::chrono::steady_clock::now(); now - lastReap_ >= std::chrono::milliseconds(5)) {
        lastReap_ = now;
        Reap(false);
    }
    // A program told the length may end as soon as it has read all of it.
    return pid_ > 0 || (announced_ >= 0 && written_ == announced_);
}

bool ProgramEncoder::Succeeded() const {
    return !failed_ && input_ < 0 && pid_ <= 0 && status_ != -1 && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

void ProgramEncoder::Kill() {
    // SIGTERM first: the program removes its own temporaries; one that has
    // not gone within the grace time is killed outright.
    if (pid_ > 0) kill(pid_, SIGTERM);
    const auto start = std::chrono::steady_clock::now();
    const int exited = pid_ > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)) : -1;
    for (Reap(false); pid_ > 0 && std::chrono::steady_clock::now() - start < kTerminateGrace; Reap(false)) {
        if (exited >= 0) {
            pollfd p{exited, POLLIN, 0};
            poll(&p, 1, 20);
        } else {
            usleep(1000);
        }
    }
    if (exited >= 0) ::close(exited);
    if (pid_ > 0) kill(pid_, SIGKILL);
    Reap(true);
    failed_ = true;
}

void ProgramEncoder::Stop() {
    if (input_ >= 0) {
        Flush();
        ::close(input_);
        input_ = -1;
    }
    if ((stalled_ || gaveUp_) && pid_ > 0) Kill();
    // The program finishes its file; one that never exits is killed at the
    // time-out, and the wait can be given up through the hook meanwhile.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The wait wakes as the program ends (through a pidfd where the kernel
    // has them), so the next entry starts at once.
    const int exited = pid_ > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)) : -1;
    for (Reap(false); pid_ > 0; Reap(false)) {
        if (Clock::now() - start >= exitTimeout_) {
            exitTimedOut_ = true;
            Kill();
            break;
        }
        if (!KeepWaiting()) {
            gaveUp_ = true;
            Kill();
            break;
        }
        if (exited >= 0) {
            pollfd p{exited, POLLIN, 0};
            poll(&p, 1, 50);
        } else
            usleep(1000);
    }
    if (exited >= 0) ::close(exited);
    if (readEnd_ >= 0) {
        int unread = 0;
        if (ioctl(readEnd_, FIONREAD, &unread) == 0 && unread > 0) failed_ = leftInput_ = true;
        ::close(readEnd_);
        readEnd_ = -1;
    }
}

std::string ProgramEncoder::ErrorTail() const {
    if (errorFd_ < 0) return {};
    const off_t size = lseek(errorFd_, 0, SEEK_END);
    if (size <= 0) return {};
    const off_t from = size > 4096 ? size - 4096 : 0;
    std::string text(static_cast<size_t>(size - from), '\0');
    const ssize_t n = pread(errorFd_, text.data(), text.size(), from);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    // The last three lines with something on them; progress lines that a
    // program redraws with carriage returns count as lines of their own.
    std::vector<std::string> lines;
    std::string line;
    auto keep = [&] {
        const auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos) lines.push_back(line.substr(first));
        line.clear();
    };
    for (const char c : text) {
        if (c == '\n' || c == '\r') keep();
        else if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') line += c;
    }
    keep();
    std::string tail;
    for (size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i)
        tail += (tail.empty() ? "" : " / ") + lines[i];
    return tail;
}

std::string ProgramEncoder::FailureReason() const {
    if (Succeeded()) return {};
    std::string reason;
    if (stalled_) {
        reason = Fill(UiText("Engine", "%1 stopped reading its input"), {name_});
    } else if (gaveUp_) {
        reason = Fill(UiText("Engine", "%1 was stopped"), {name_});
    } else if (exitTimedOut_) {
        reason = Fill(UiText("Engine", "%1 did not exit within %2 s after its input ended"),
                      {name_, std::to_string(exitTimeout_.count() / 1000)});
    } else if (status_ != -1 && WIFSIGNALED(status_)) {
        reason = Fill(UiText("Engine", "%1 was killed by signal %2 (%3)"),
                      {name_, std::to_string(WTERMSIG(status_)), strsignal(WTERMSIG(status_))});
    } else if (status_ != -1 && WIFEXITED(status_) && WEXITSTATUS(status_) != 0) {
        reason = Fill(UiText("Engine", "%1 exited with status %2"), {name_, std::to_string(WEXITSTATUS(status_))});
    } else if (leftInput_) {
        reason = Fill(UiText("Engine", "%1 exited before reading all of its input"), {name_});
    } else {
        reason = Fill(UiText("Engine", "%1 stopped"), {name_});
    }
    const std::string tail = ErrorTail();
    return tail.empty() ? reason : reason + ": " + tail;
}

std::unique_ptr<Encoder> MakeProgramEncoder(const CommandLine& command, int bits, const ChannelInfo& info,
                                            std::string* error, int64_t frames) {
    return ProgramEncoder::Start(command, bits, info, ProgramEncoder::kDefaultStallTimeout, error, frames);
}

std::unique_ptr<Encoder> MakeFlacEncoder(const CommandLine& command, int bits, const ChannelInfo& info,
                                         std::string* error, int64_t framesAtMost) {
    return ProgramEncoder::StartFlac(command, bits, info, error, framesAtMost);
}

} // namespace kelvora
