// libFuzzer target: the ID3v1/Lyrics3 reader on the last bytes of a file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tags/tid3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kelvora::TID3v1 tag;
    tag.Parse(bytes);
    // what was read renders and reads back to the same texts
    kelvora::TID3v1 back;
    back.Parse(tag.Render());
    if (back.Title() != tag.Title() && tag.Lyrics3Due()) {
        // the ID3v1 block alone keeps 30 characters; with Lyrics3 the whole text returns
        __builtin_trap();
    }
    kelvora::TID3v1 presence;
    presence.Parse(bytes, false);
    if (presence.TotalSize() != tag.TotalSize()) __builtin_trap();
    return 0;
}
