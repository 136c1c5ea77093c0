#pragma once
// Encoders fed from a channel: a WAV file writer and an external program
// reading a WAV stream on its standard input.
#include "audio_backend/channel.h"
#include "audio_backend/commandline.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kelvora {

class Encoder {
public:
    virtual ~Encoder() = default;
    // One block of the channel's output, in the channel's format. The
    // encoder converts it to its integer width (rounding, clipping).
    virtual void Consume(const void* data, uint32_t bytes, const ChannelInfo& info) = 0;
    // True while the encoder accepts data: false once the program has ended
    // or stopped reading, after a write error, and after Stop.
    virtual bool IsActive() const = 0;
    // Finishes the output: fixes the WAV header, or closes the program's
    // input and waits for it to exit. Safe to call twice.
    virtual void Stop() = 0;
    // After Stop: true when the whole output was written and closed (for a
    // program: it exited with status 0).
    virtual bool Succeeded() const { return true; }
    // Why the encoder failed, for the message that reports it ("lame exited
    // with status 3: ..."); empty when it did not fail or cannot tell.
    virtual std::string FailureReason() const { return {}; }
    // Called every few tens of milliseconds while the encoder waits (for a
    // full pipe, for a program to exit) so the caller can pump its messages;
    // returning false gives up the wait: the encoder then fails at once.
    void SetWaitHook(std::function<bool()> hook) { waitHook_ = std::move(hook); }
    // Shown every block of integers as it is handed on (to the file, to the
    // program), so that a check of the output needs no conversion of its own.
    void SetPcmTap(std::function<void(const void*, size_t)> tap) { pcmTap_ = std::move(tap); }

protected:
    bool KeepWaiting() const { return !waitHook_ || waitHook_(); }
    void Tap(const char* data, size_t bytes) const {
        if (pcmTap_ && bytes > 0) pcmTap_(data, bytes);
    }
    void Tap(const std::string& block) const { Tap(block.data(), block.size()); }

private:
    std::function<bool()> waitHook_;
    std::function<void(const void*, size_t)> pcmTap_;
};

// A PCM WAV file of `bits` (8, 16, 24 or 32) integer bits at the channel's
// rate and channels, created anew (never into an existing file: outputs are
// written under a fresh temporary name); the header is fixed when stopped.
// Null on failure, with the reason in *error.
std::unique_ptr<Encoder> MakeWavFileEncoder(const std::filesystem::path& path, int bits,
                                            const ChannelInfo& info, std::string* error = nullptr);

// Starts the program (no shell) and pipes a WAV header followed by
// `bits`-bit integer PCM to its standard input. The header announces
// `frames` frames (programs such as flac size their seek table and padding
// by it; they must then be given no more) or, when it is negative or too
// large for the header, 0xFFFFFFFF sizes. Null when the program cannot be
// found or started. SIGPIPE never ends Kelvora.
std::unique_ptr<Encoder> MakeProgramEncoder(const CommandLine& command, int bits, const ChannelInfo& info,
                                            std::string* error = nullptr, int64_t frames = -1);

// The WAV header for integer PCM: the 44-byte canonical form for mono and
// stereo, WAVE_FORMAT_EXTENSIBLE with the speakers of `mask` (see
// ChannelMaskFor) for more channels. dataBytes 0xFFFFFFFF gives the "length
// unknown" form used for pipes.
std::string WavHeader(int rate, int channels, int bits, uint32_t dataBytes, uint32_t mask = 0);
// The bytes WavHeader gives for `channels`.
size_t WavHeaderSize(int channels);

} // namespace kelvora
