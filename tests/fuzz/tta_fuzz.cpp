// libFuzzer target: the TTTA header reader (with its tag objects) on the input as a file.
#include <cstddef>
#include <cstdint>

#include "fuzzfile.h"
#include "tags/ttta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvora::TTTA h;
    if (h.ReadFromFile(WriteFuzzFile(data, size, ".tta"))) {
        (void)h.Ratio();
    }
    return 0;
}
