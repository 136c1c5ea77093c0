// libFuzzer target: the comment list of FLAC and Ogg, read and rendered.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tags/tvorbiscomment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kelvora::TVorbisComment list;
    bool whole = list.Parse(bytes);
    if (list.End() > size) __builtin_trap();
    for (const auto& c : list.Comments) (void)kelvora::TVorbisComment::DecodedValue(kelvora::TVorbisComment::ValueOf(c));
    if (!whole) return 0;
    // a whole list renders back to the bytes it was read from
    if (kelvora::TVorbisComment::Render(list.Vendor, list.Comments) != bytes.substr(0, list.End())) __builtin_trap();
    return 0;
}
