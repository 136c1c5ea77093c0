#pragma once
// Owning pointers to FFmpeg's objects, each given back through the function
// FFmpeg has for it. The header needs only FFmpeg's type names.
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

namespace kelvora {

struct FfmpegFree {
    void operator()(AVCodecContext* codec) const;
    void operator()(AVFormatContext* input) const; // an opened input: avformat_close_input
    void operator()(AVFrame* frame) const;
    void operator()(AVIOContext* io) const;
    void operator()(AVPacket* packet) const;
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, FfmpegFree>;
using InputPtr = std::unique_ptr<AVFormatContext, FfmpegFree>;
using FramePtr = std::unique_ptr<AVFrame, FfmpegFree>;
using IoPtr = std::unique_ptr<AVIOContext, FfmpegFree>;
using PacketPtr = std::unique_ptr<AVPacket, FfmpegFree>;

} // namespace kelvora
