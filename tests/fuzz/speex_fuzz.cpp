// libFuzzer target: the Speex / Vorbis first-header reader on the input as a file.
#include <cstddef>
#include <cstdint>

#include "fuzzfile.h"
#include "tags/tspeex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvora::TSpeex speex;
    if (speex.ReadFromFile(WriteFuzzFile(data, size, ".spx"))) {
        (void)speex.IsValid();
        (void)speex.Ratio();
    }
    return 0;
}
