// libFuzzer target: the MPEG audio first-frame search on one buffer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tags/tmpegaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kelvora::TMPEGaudio::FrameData frame;
    kelvora::TMPEGaudio::VBRData vbr;
    if (kelvora::TMPEGaudio::FindFrame(bytes, frame, vbr)) {
        if (frame.Position < 0 || frame.Position >= kelvora::TMPEGaudio::kSearchLimit) __builtin_trap();
        if (kelvora::TMPEGaudio::FrameLength(frame) <= 0) __builtin_trap();
    }
    return 0;
}
