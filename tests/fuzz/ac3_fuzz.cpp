// libFuzzer target: the TAC3 header reader (with its tag objects) on the input as a file.
#include <cstddef>
#include <cstdint>

#include "fuzzfile.h"
#include "tags/tac3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvora::TAC3 h;
    if (h.ReadFromFile(WriteFuzzFile(data, size, ".ac3"))) {
        (void)h.Ratio();
    }
    return 0;
}
