#pragma once
// A channel: one opened stream of decoded audio in the sample format its
// purpose asks for, with byte positions, syncs, DSP/FX stages and attached
// encoders. Every public call is serialised by the channel's own lock, so
// the playback thread and the GUI thread may both use one channel.
#include "audio_backend/decoder.h"
#include "audio_backend/sampleformat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvora {

class Encoder;
class Effect;

enum class ActiveState : int { Stopped = 0, Playing = 1, Stalled = 2, Paused = 3 };

// Sync types with their flag values. Every sync fires inside the read that
// reaches its position (so "mixtime" and plain syncs behave alike here).
enum class SyncType : uint32_t {
    Pos = 0,
    End = 2,
    MixtimePos = 0x40000000,
    MixtimeEnd = 0x40000002,
};

struct ChannelInfo {
    int freq = 0;
    int chans = 0;
    int origres = 0;     // bits of the source as encoded, 0 when unknown
    SampleFormat format = SampleFormat::Int16;
    uint32_t flags = 0;  // the flags the channel was opened with
    uint32_t mask = 0;   // the channels' speakers as a WAVE channel mask; 0: the usual layout of chans
    const char* codec = ""; // the codec where the file's type leaves it open (Decoder::CodecName)
};

class Channel;
// Called inside GetData when the read position reaches the sync's position
// (or the stream ends, for End syncs). The callback may call SetPosition to
// jump, or End() to close the stream exactly there.
using SyncProc = std::function<void(Channel& channel)>;
// Edits `bytes` bytes of the block in place, in the channel's sample format.
using DspProc = std::function<void(void* buffer, uint32_t bytes)>;

class Channel {
public:
    Channel(std::unique_ptr<Decoder> decoder, uint32_t flags);
    virtual ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    ChannelInfo GetInfo() const;
    int FrameBytes() const; // bytes of one frame in the channel's format

    // Byte counts in the channel's own sample format.
    int64_t GetLength() const; // -1 when unknown
    int64_t GetPosition() const;
    // Moves the read position to `bytes` (rounded down to a whole frame),
    // sample-accurately. Re-arms the position syncs at or after it (those
    // before it stay quiet: a jump forward does not cross them) and
    // reopens a stream that had ended. False when the decoder cannot seek
    // there (past the end).
    bool SetPosition(int64_t bytes);
    double Bytes2Seconds(int64_t bytes) const;
    int64_t Seconds2Bytes(double seconds) const; // always a whole number of frames

    // Reads up to `bytes` bytes (whole frames) of decoded audio, runs the
    // syncs it crosses, the DSP/FX stages and feeds the attached encoders.
    // Returns the bytes delivered; 0 once the stream has ended; -1 on a
    // decoding error. A read never returns data past a point at which a sync
    // called End().
    int64_t GetData(void* buffer, uint32_t bytes);

    // Playing while data remains; Stopped once the stream has ended. A
    // playback device may set Paused/Playing/Stopped through SetState.
    ActiveState IsActive() const;
    void SetState(ActiveState state);

    // Decodes the next 20 ms and returns the peak levels, left in the low 16
    // bits and right in the high 16 bits, each 0..32768 (mono: both the same);
    // 0xFFFFFFFF when nothing could be decoded (the end).
    uint32_t GetLevel();

    // Handles are > 0; 0 means failure.
    int SetSync(SyncType type, int64_t position, SyncProc proc);
    bool RemoveSync(int handle);
    int SetDSP(DspProc proc, int priority = 0);
    bool RemoveDSP(int handle);
    // FX stages run in the same chain as DSPs, in the order they were added.
    int SetFX(std::unique_ptr<Effect> effect, int priority = 0);
    // True while any DSP or FX stage is set.
    bool HasStages() const;
    Effect* GetFX(int handle);
    bool RemoveFX(int handle);

    // Closes the stream at the current read position: from a sync callback,
    // the read in progress returns only the data before the sync's position.
    // End syncs fire.
    void End();

    // The channel owns its encoders: each block read from the channel is fed
    // to them (after the DSP/FX stages). Returns a non-owning pointer.
    Encoder* AttachEncoder(std::unique_ptr<Encoder> encoder);
    // Stops and releases every attached encoder (finishing their outputs).
    void StopEncoders();

    Decoder& GetDecoder() { return *decoder_; }

protected:
    struct Sync {
        int handle;
        SyncType type;
        int64_t frame; // position in frames
        bool armed;
        SyncProc proc;
    };
    struct Stage {
        int handle;
        int priority;
        DspProc dsp;
        std::unique_ptr<Effect> fx;
    };

    int64_t ReadFrames(float* out, int64_t frames); // decoder read honouring syncs, under lock
    void FireSyncsAt(int64_t frame);
    void FireEndSyncs();
    void RunStages(void* buffer, uint32_t bytes);
    // Decodes up to `frames` frames into buffer in the channel's format and
    // runs the stages (and the encoders when asked); frames delivered or -1.
    int64_t Deliver(void* buffer, int64_t frames, bool feedEncoders);

    mutable std::recursive_mutex lock_;
    std::unique_ptr<Decoder> decoder_;
    uint32_t flags_;
    SampleFormat format_;
    int64_t positionFrames_ = 0;
    bool ended_ = false;
    bool endSyncsFired_ = false;
    bool pendingError_ = false; // a decoding error met after data was delivered
    ActiveState state_ = ActiveState::Playing;
    int nextHandle_ = 1;
    std::vector<Sync> syncs_;
    std::vector<Stage> stages_;
    std::vector<std::unique_ptr<Encoder>> encoders_;
    std::vector<float> scratch_; // float staging for integer formats
    std::vector<uint8_t> levelBuffer_; // GetLevel's block
};

// Converts interleaved float samples to the given format, rounding to
// nearest and clipping (8-bit output is unsigned).
void ConvertFromFloat(const float* in, void* out, int64_t samples, SampleFormat format);

} // namespace kelvora
