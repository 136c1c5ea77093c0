#pragma once
// The comment list shared by FLAC's VORBIS_COMMENT block and the Ogg comment
// packets: vendor length and vendor, comment count, then each comment's
// length and its raw bytes ("NAME=value", UTF-8), all lengths 32-bit
// little-endian.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class TVorbisComment {
public:
    void ResetData();
    // Reads the list from the start of bytes. A count or length that runs
    // past the bytes ends the list there (the comments read so far are kept)
    // and the result is false; End() then tells how far the list was read.
    bool Parse(std::string_view bytes);
    static std::string Render(std::string_view vendor, const std::vector<std::string>& comments);

    // The name part of a raw comment (before the first '='), upper-cased;
    // empty when there is no '='.
    static std::string NameOf(std::string_view comment);
    static std::string_view ValueOf(std::string_view comment);
    // The value decoded as UTF-8 up to the first malformed sequence.
    static std::string DecodedValue(std::string_view value);

    uint32_t VendorLength = 0;
    std::string Vendor;
    uint32_t Count = 0;          // as declared
    std::vector<std::string> Comments;
    size_t End() const { return end_; } // bytes consumed

private:
    size_t end_ = 0;
};

} // namespace kelvora
