// libFuzzer target: the APE tag reader on bytes that end with a footer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tags/tapetag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kelvora::TAPETag tag;
    if (!tag.Parse(bytes)) return 0;
    // rendering what was read and reading it again gives the same items
    kelvora::TAPETag back;
    if (!back.Parse(tag.Render()) || back.Fields.size() != tag.Fields.size()) __builtin_trap();
    for (size_t i = 0; i < tag.Fields.size(); ++i)
        if (back.Fields[i].Name != tag.Fields[i].Name || back.Fields[i].Value != tag.Fields[i].Value ||
            back.Fields[i].Flags != tag.Fields[i].Flags)
            __builtin_trap();
    return 0;
}
