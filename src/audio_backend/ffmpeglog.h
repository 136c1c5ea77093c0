#pragma once
// FFmpeg prints warnings about every odd file it is asked to read; in a
// desktop program nobody reads them. Only fatal messages reach standard
// error, unless KELVORA_FFMPEG_LOG asks for more (a level such as 32 for info).
#include <cstdlib>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace kelvora {

inline void QuietFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* level = std::getenv("KELVORA_FFMPEG_LOG");
        av_log_set_level(level ? std::atoi(level) : AV_LOG_FATAL);
    });
}

} // namespace kelvora
