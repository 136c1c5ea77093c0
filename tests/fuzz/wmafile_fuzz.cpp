// libFuzzer target: the ASF header walk on bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tags/twmafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kelvora::TWMAfile wma;
    wma.Parse(std::string_view(reinterpret_cast<const char*>(data), size), static_cast<int64_t>(size));
    (void)wma.ChannelMode();
    return 0;
}
