// libFuzzer target: the TMonkey header reader (with its tag objects) on the input as a file.
#include <cstddef>
#include <cstdint>

#include "fuzzfile.h"
#include "tags/tmonkey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvora::TMonkey h;
    if (h.ReadFromFile(WriteFuzzFile(data, size, ".ape"))) {
        (void)h.Ratio();
    }
    return 0;
}
