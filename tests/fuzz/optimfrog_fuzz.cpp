// libFuzzer target: the TOptimFrog header reader (with its tag objects) on the input as a file.
#include <cstddef>
#include <cstdint>

#include "fuzzfile.h"
#include "tags/toptimfrog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvora::TOptimFrog h;
    if (h.ReadFromFile(WriteFuzzFile(data, size, ".ofr"))) {
        (void)h.Ratio(); (void)h.Samples();
    }
    return 0;
}
