#pragma once
// A decoder on FFmpeg for every file family that FFmpeg reads for us (see
// FFmpegFamily). Produces interleaved float frames scaled exactly, so that
// integer sources come back bit-exact, with sample-accurate seeking.
#include "audio_backend/decoder.h"
#include "audio_backend/ffmpegpointers.h"
#include "audio_backend/openers.h"

#include <filesystem>
#include <memory>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;

namespace kelvora {

class FFmpegDecoder final : public Decoder {
public:
    // Null when the file cannot be opened or is not of the family.
    // factsOnly: for a probe, decoding on the calling thread alone and
    // reading the facts from the header where it gives them; such a decoder
    // is not read.
    static std::unique_ptr<FFmpegDecoder> Open(FFmpegFamily family, const std::filesystem::path& path,
                                               bool factsOnly = false);
    struct Token {}; // construction goes through Open
    explicit FFmpegDecoder(Token) {}
    ~FFmpegDecoder() override;
    FFmpegDecoder(const FFmpegDecoder&) = delete;
    FFmpegDecoder& operator=(const FFmpegDecoder&) = delete;

    int SampleRate() const override { return rate_; }
    int Channels() const override { return channels_; }
    int OriginalBits() const override { return originalBits_; }
    const char* CodecName() const override { return codecName_; }
    uint32_t ChannelMask() const override { return mask_; }
    int64_t LengthFrames() const override { return length_; }
    int64_t Read(float* out, int64_t frames) override;
    bool Seek(int64_t frame) override;
    int64_t LostFrames() const override { return lost_; }

private:
    bool Init(FFmpegFamily family, const std::filesystem::path& path);
    // Decodes the next frame into frame_: 1 got one, 0 end, -1 error.
    int NextFrame();
    // Sample index of the decoded frame from its timestamp; -1 when unknown.
    int64_t FrameIndex() const;
    int64_t ScanLength(bool afterFirstFrame = false);
    int64_t CountByDecoding();
    bool OpenCodec();
    void NoteFirstPacket();
    // After a probe's first frame, read without the stream analysis: takes
    // the format from it (formatFromFrame) or checks it against the header's;
    // false, and the probe must analyse the stream, when it cannot stand.
    bool FirstFrameAgrees(bool formatFromFrame);
    bool RewindDemuxer();
    bool SeekToStart();
    bool DecodeTo(int64_t frame, bool fromStart);
    bool MoveTo(int64_t frame);
    // Damage accounting: a decoded frame that starts later than the one
    // before it ended, a packet of a raw frame stream that starts past
    // where the one before it ended, a frame that failed to decode, and a
    // stream that ends short of the length its header promises.
    void NoteFrame();
    void NotePacket();
    void NoteFailure(bool packetJustSent);
    // Bytes of tags and header frames in the file just before the demuxer's position.
    int64_t NonAudioBytesBefore(int size);
    void NoteEnd();
    void Lose(int64_t frames);

    // Members are released in reverse order: the format context before the file it reads.
    std::filesystem::path path_;
    IoPtr io_;
    InputPtr format_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    FramePtr frame_;
    AVStream* stream_ = nullptr;
    const AVCodec* decoderCodec_ = nullptr;

    int threads_ = 3;            // the codec's frame threads (see SetDecoderFrameThreads)
    bool factsOnly_ = false;     // opened for a probe: its facts, not for reading
    bool analyse_ = false;       // a probe whose header facts failed: analyse the stream
    bool spareCodec_ = false;    // a probe's decoder, kept for the next probe when this one ends
    int rate_ = 0;
    int channels_ = 0;
    uint32_t mask_ = 0; // the speakers when the stream names them in FFmpeg's (WAVE) order
    int originalBits_ = 0;
    const char* codecName_ = "";
    int64_t length_ = -1;
    int64_t lead_ = 0;           // frames the codec puts out before the audio: reads and seeks pass over them
    bool trimmed_ = false;       // the codec runs on past length_: reads stop there
    int64_t preroll_ = 0;        // frames decoded before a seek target so lossy decoders settle
    bool seekByTimestamp_ = true; // false: seeks decode from the start
    int packetFrames_ = 0;        // frames in every packet of a one-frame-per-packet codec, else 0
    int64_t basePts_ = 0;         // timestamp of frame 0, in stream time base
    int64_t firstTs_ = INT64_MIN; // earliest timestamp of the first packet (INT64_MIN: none seen)

    int64_t position_ = 0;       // the codec's frame index of the next frame Read returns (lead_ on from ours)
    int frameOffset_ = 0;        // frames of frame_ already delivered
    int frameFrames_ = 0;        // frames held in frame_
    bool inputEnded_ = false;    // the demuxer ran dry and the decoder was told so
    bool decoderEnded_ = false;
    bool codecFresh_ = false;    // the codec is open and has been given nothing yet

    int64_t lost_ = 0;            // frames skipped as damaged (LostFrames)
    int64_t failures_ = 0;        // frames and packets that failed to decode
    int64_t expectedIndex_ = -1;  // where the next decoded frame should start; -1 unknown
    int64_t expectedPos_ = -1;    // byte where the next packet should start (raw frame streams); -1 unknown
    int64_t goodBytes_ = 0;       // bytes and frames of the packets seen, for the byte rate of a gap
    int64_t goodFrames_ = 0;
    int64_t packetAudioBytes_ = 0; // bytes of the last packet taken for its frame
    bool packetAtSeam_ = false;     // the last packet ran into a tag or header frame of a joined file
    int64_t pendingJunk_ = 0;     // bytes past the frame in the last packet, counted when another follows
    bool gapsInBytes_ = false;    // a raw frame stream: its timestamps come from counting, its gaps from bytes
    bool tellsPosition_ = false;  // a packet starts where the file stands less its size (ADTS)
    int64_t declared_ = -1;       // frames the header promises exactly; -1 when it does not
    int64_t declaredSlack_ = 0;   // frames the end may fall short of declared_ in a clean file
    bool shortfallCounted_ = false; // the stream ended short of declared_ once, and that was counted
    bool skipping_ = false;       // a seek decodes up to its target: nothing it meets is a loss
};

// The frame threads of the decoders the calling thread opens from now on
// (3 unless set). Frame threads speed up one conversion of a lossless
// source; where several conversions already keep every core busy they only
// add hand-offs, so a batch's workers share the cores out.
void SetDecoderFrameThreads(int threads);
int DecoderFrameThreads();

} // namespace kelvora
