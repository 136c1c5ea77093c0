#pragma once
// The resampling mixer: brings one float source channel at a time to the
// mixer's rate and channel count (libsoxr, down/up-mixing) and delivers it in
// 8-bit, 16-bit or float samples. A further source can be queued after the
// current one ends, with a leading gap of silence and a length. When the
// mixer runs out of sources its End syncs fire inside the read; a source
// added by such a sync continues the stream in the same read.
#include "audio_backend/channel.h"

#include <memory>

namespace kelvora {

class Mixer;

class MixerChannel : public Channel {
public:
    // flags: flags::StreamDecode | flags::MixerEnd, plus Sample8Bits or SampleFloat.
    static std::unique_ptr<MixerChannel> Create(int rate, int chans, uint32_t flags);

    // Adds a source (a float decoding channel, owned by the mixer from now
    // on). delayBytes: silence, in bytes of the mixer's format, before the
    // source starts; lengthBytes: how much of the source to take, in bytes of
    // the mixer's format (0: all of it). flags may hold MixerDownmix,
    // MixerNoRampIn, StreamAutoFree (the mixer always owns its sources).
    bool AddChannel(std::unique_ptr<Channel> source, uint32_t flags, int64_t delayBytes = 0,
                    int64_t lengthBytes = 0);
    // The source being mixed now, or null.
    Channel* CurrentSource();

private:
    MixerChannel(std::unique_ptr<Mixer> mixer, uint32_t flags);
    Mixer* mixer_;
};

} // namespace kelvora
