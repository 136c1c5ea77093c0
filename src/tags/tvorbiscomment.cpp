#include "tags/tvorbiscomment.h"

#include "encoding/bytefields.h"

namespace kelvora {

void TVorbisComment::ResetData() {
    VendorLength = 0;
    Vendor.clear();
    Count = 0;
    Comments.clear();
    end_ = 0;
}

bool TVorbisComment::Parse(std::string_view bytes) {
    ResetData();
    if (bytes.size() < 4) return false;
    VendorLength = LE32(bytes, 0);
    size_t pos = 4;
    if (VendorLength > bytes.size() - pos) return false;
    Vendor.assign(bytes.substr(pos, VendorLength));
    pos += VendorLength;
    end_ = pos;
    if (bytes.size() - pos < 4) return false;
    Count = LE32(bytes, pos);
    pos += 4;
    end_ = pos;
    // Every comment needs at least its 4 length bytes, so a hostile count
    // ends with the data instead of running 2^32 times.
    for (uint32_t i = 0; i < Count; ++i) {
        if (bytes.size() - pos < 4) return false;
        uint32_t length = LE32(bytes, pos);
        if (length > bytes.size() - pos - 4) return false;
        Comments.emplace_back(bytes.substr(pos + 4, length));
        pos += 4 + length;
        end_ = pos;
    }
    return true;
}

std::string TVorbisComment::Render(std::string_view vendor, const std::vector<std::string>& comments) {
    std::string out;
    PutLE32(out, static_cast<uint32_t>(vendor.size()));
    out += vendor;
    PutLE32(out, static_cast<uint32_t>(comments.size()));
    for (const auto& comment : comments) {
        PutLE32(out, static_cast<uint32_t>(comment.size()));
        out += comment;
    }
    return out;
}

std::string TVorbisComment::NameOf(std::string_view comment) {
    size_t eq = comment.find('=');
    return eq == std::string_view::npos ? std::string() : UpperAscii(comment.substr(0, eq));
}

std::string_view TVorbisComment::ValueOf(std::string_view comment) {
    size_t eq = comment.find('=');
    return eq == std::string_view::npos ? std::string_view() : comment.substr(eq + 1);
}

std::string TVorbisComment::DecodedValue(std::string_view value) {
    size_t i = 0;
    while (i < value.size()) {
        auto c = static_cast<unsigned char>(value[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > value.size()) break;
        bool ok = true;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(value[i + k]) & 0xC0) != 0x80) ok = false;
        if (!ok) break;
        i += n;
    }
    return std::string(value.substr(0, i));
}

} // namespace kelvora
