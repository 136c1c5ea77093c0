// libFuzzer target: the ID3v2 field read and the frame merge of a save.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "encoding/textcodec.h"
#include "tags/tid3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kelvora::TID3v2 tag;
    tag.Parse(bytes, static_cast<int64_t>(size));
    auto frames = tag.MergeFrames(bytes, static_cast<int64_t>(size));
    const int version = (size > 3 && bytes.substr(0, 3) == "ID3" && data[3] == 4) ? 4 : 3;
    std::string rendered = kelvora::TID3v2::Render(version, frames, 4096);
    // A save followed by a read gives every shown field back. (A field shown
    // empty may come back from a frame the read passed over, such as one
    // before a broken frame of the same id; unsynchronised tags and extended
    // headers are read differently by the field walk.)
    kelvora::TID3v2 back;
    back.Parse(rendered, static_cast<int64_t>(rendered.size()));
    auto same = [](const std::string& shown, const std::string& again) {
        return kelvora::TrimControl(shown).empty() || kelvora::TrimControl(shown) == kelvora::TrimControl(again);
    };
    bool plain = size < 6 || (data[5] & 0xC0) == 0;
    if (plain && (!same(tag.Title(), back.Title()) || !same(tag.Artist(), back.Artist()) ||
                  !same(tag.Album(), back.Album()) || !same(tag.Comment(), back.Comment()) ||
                  !same(tag.Genre(), back.Genre()) || (tag.Track() != 0 && tag.Track() != back.Track())))
        __builtin_trap();
    return 0;
}
