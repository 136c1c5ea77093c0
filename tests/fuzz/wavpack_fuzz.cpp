// libFuzzer target: the TWAVPackfile header reader (with its tag objects) on the input as a file.
#include <cstddef>
#include <cstdint>

#include "fuzzfile.h"
#include "tags/twavpackfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvora::TWAVPackfile h;
    if (h.ReadFromFile(WriteFuzzFile(data, size, ".wv"))) {
        (void)h.Ratio();
    }
    return 0;
}
