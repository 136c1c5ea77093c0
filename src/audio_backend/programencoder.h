#pragma once
// An external encoder program fed a WAV stream through a pipe on its
// standard input.
#include "audio_backend/encoder.h"

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

namespace kelvora {

class ProgramEncoder final : public Encoder {
public:
    // How long a full pipe may stay full before the program counts as hung.
    static constexpr std::chrono::milliseconds kDefaultStallTimeout{120000};
    // How long a program may take to exit once its input has ended.
    static constexpr std::chrono::milliseconds kDefaultExitTimeout{60000};
    // How long a program asked to stop (SIGTERM) may take to clean up and
    // exit before it is killed.
    static constexpr std::chrono::milliseconds kTerminateGrace{2000};

    // Resolves the program with FindProgram and starts it without a shell,
    // its standard output going to /dev/null and its standard error kept for
    // the failure message. Null when it cannot be found or started, with the
    // reason in *error. The header announces `frames` frames (see
    // MakeProgramEncoder).
    static std::unique_ptr<ProgramEncoder> Start(const CommandLine& command, int bits, const ChannelInfo& info,
                                                 std::chrono::milliseconds stallTimeout, std::string* error,
                                                 int64_t frames = -1,
                                                 std::chrono::milliseconds exitTimeout = kDefaultExitTimeout);

    // flac, told what it needs to size its seek table and padding (see
    // MakeFlacEncoder).
    static std::unique_ptr<ProgramEncoder> StartFlac(const CommandLine& command, int bits, const ChannelInfo& info,
                                                     std::string* error, int64_t framesAtMost);

    // The most PCM bytes a WAV header announces (the RIFF size must still
    // hold them with the largest, extensible header and a pad byte).
    static constexpr int64_t kMaxWavDataBytes = int64_t{0xFFFFFFFF} - 61;
    // Seek points asked of flac for a stream of unknown length: the 8 KiB
    // of padding flac gives a short stream hold this many (one every 10 s:
    // 75 minutes).
    static constexpr int64_t kUnknownLengthSeekPoints = 455;

    ProgramEncoder(pid_t pid, int input, int bits, const ChannelInfo& info, std::chrono::milliseconds stallTimeout);
    ~ProgramEncoder() override;
    ProgramEncoder(const ProgramEncoder&) = delete;
    ProgramEncoder& operator=(const ProgramEncoder&) = delete;

    void Consume(const void* data, uint32_t bytes, const ChannelInfo& info) override;
    // The program is running, or it has ended after reading every byte the
    // header announced.
    bool IsActive() const override;
    // Closes the program's input and waits for it to exit; a program that
    // had stopped reading, that does not exit within the exit time-out, or
    // whose wait the hook gives up, is stopped (SIGTERM, then SIGKILL after
    // the grace time), so Stop never hangs on it.
    void Stop() override;
    std::string FailureReason() const override;
    // The last lines the program wrote to its standard error.
    std::string ErrorTail() const;
    // The program's exit status as waitpid reports it, once it has ended.
    int WaitStatus() const { return status_; }
    // True once the program has taken all of its input and exited with 0.
    bool Succeeded() const override;

private:
    // What goes down the pipe before the audio, and the PCM bytes it
    // announces (-1: no limit).
    struct Input {
        std::string header;
        int64_t announcedBytes = -1;
    };
    static std::unique_ptr<ProgramEncoder> Launch(const CommandLine& command, int bits, const ChannelInfo& info,
                                                  std::chrono::milliseconds stallTimeout, std::string* error,
                                                  Input input, std::chrono::milliseconds exitTimeout);
    static constexpr size_t kWriteBytes = 64 * 1024;
    bool WriteAll(const char* data, size_t size);
    // Writes what Consume has gathered.
    void Flush();
    void Reap(bool block) const;
    void Kill();

    mutable pid_t pid_;
    int input_;
    int readEnd_ = -1;
    int64_t announced_ = -1; // PCM bytes the header announced; -1 for none
    int64_t written_ = 0;    // PCM bytes given to the program
    int bits_;
    ChannelInfo info_;
    std::chrono::milliseconds stallTimeout_;
    std::chrono::milliseconds exitTimeout_ = kDefaultExitTimeout;
    std::string name_;   // the program's name, for messages
    int errorFd_ = -1;   // its standard error
    bool failed_ = false;
    bool stalled_ = false;
    bool exitTimedOut_ = false;
    bool gaveUp_ = false;
    bool leftInput_ = false;
    mutable int status_ = -1;
    mutable std::chrono::steady_clock::time_point lastReap_{};
    std::string block_; // converted PCM not yet written: pipe writes go in large pieces
};

// flac (the FLAC target's command line), given what it needs to size its
// seek table (a point every 10 s) and padding (8 KiB; 64 KiB for 20 minutes
// and more) for the stream instead of for the 6.8 hours of a header without
// a length. framesAtMost >= 0 is the most frames it will be given: the
// header announces that many (WAV, or RF64 beyond 4 GiB), so flac reads no
// more (more is refused, as it would be lost), and when it gets fewer it
// finishes with what it got and rewrites STREAMINFO with the real count;
// the seek points it set beyond the real end are left for
// TrimFlacSeekTable. Unknown (-1): see StartFlac.
std::unique_ptr<Encoder> MakeFlacEncoder(const CommandLine& command, int bits, const ChannelInfo& info,
                                         std::string* error, int64_t framesAtMost);

} // namespace kelvora
