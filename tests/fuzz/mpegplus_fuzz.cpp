// libFuzzer target: the TMPEGplus header reader (with its tag objects) on the input as a file.
#include <cstddef>
#include <cstdint>

#include "fuzzfile.h"
#include "tags/tmpegplus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvora::TMPEGplus h;
    if (h.ReadFromFile(WriteFuzzFile(data, size, ".mpc"))) {
        (void)h.BitRate();
    }
    return 0;
}
