#pragma once
#include <cstdint>

namespace kelvora {

// The engine behind a channel: produces interleaved 32-bit float frames of a
// fixed rate and channel count. Implementations wrap FFmpeg, FluidSynth,
// libopenmpt, the CD reader and the mixer. A decoder is used by one channel
// at a time; the channel serialises calls.
class Decoder {
public:
    virtual ~Decoder() = default;

    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
    // Resolution of the source as encoded, in bits; 0 when the format has none
    // (lossy codecs) or the decoder does not know it.
    virtual int OriginalBits() const = 0;
    // The codec's name where the file's type leaves it open (a WAV's A-law
    // or ADPCM, an Ogg stream's Opus or FLAC); empty where the type says it.
    virtual const char* CodecName() const { return ""; }
    // The speakers of the channels as a WAVE channel mask (channels in the
    // order of its bits); 0 when the source does not name them.
    virtual uint32_t ChannelMask() const { return 0; }
    // Length of the whole stream in frames; -1 when it cannot be known.
    virtual int64_t LengthFrames() const = 0;

    // Reads up to `frames` frames into out (frames * Channels() floats).
    // Returns the frames read (fewer only at the end of the stream), 0 at the
    // end, or -1 on a decoding error that ends the stream.
    virtual int64_t Read(float* out, int64_t frames) = 0;

    // Sample-accurate seek: the next Read starts exactly at `frame`.
    virtual bool Seek(int64_t frame) = 0;

    // Frames of the source that reads have skipped because the file is
    // damaged there (frames that failed to decode, stretches the demuxer
    // jumped over), counted since the open; what a seek passes over does
    // not count. 0 for decoders that cannot tell.
    virtual int64_t LostFrames() const { return 0; }
};

} // namespace kelvora
