#include "audio_backend/ffmpegpointers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
}

namespace kelvora {

void FfmpegFree::operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
void FfmpegFree::operator()(AVFormatContext* input) const { avformat_close_input(&input); }
void FfmpegFree::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void FfmpegFree::operator()(AVIOContext* io) const { avio_closep(&io); }
void FfmpegFree::operator()(AVPacket* packet) const { av_packet_free(&packet); }

} // namespace kelvora
