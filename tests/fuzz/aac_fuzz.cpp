// libFuzzer target: the TAACfile header reader (with its tag objects) on the input as a file.
#include <cstddef>
#include <cstdint>

#include "fuzzfile.h"
#include "tags/taacfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvora::TAACfile h;
    if (h.ReadFromFile(WriteFuzzFile(data, size, ".aac"))) {
        (void)h.IsValid();
    }
    return 0;
}
