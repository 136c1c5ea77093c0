#include "tags/frontcover.h"

#include "encoding/bytefields.h"

namespace kelvora {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void PutBE32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

} // namespace

std::string ImageMimeOf(std::string_view d) {
    if (d.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (d.starts_with("\x89PNG")) return "image/png";
    if (d.starts_with("GIF8")) return "image/gif";
    if (d.starts_with("BM")) return "image/bmp";
    if (d.size() >= 12 && d.starts_with("RIFF") && d.substr(8, 4) == "WEBP") return "image/webp";
    return {};
}

std::string RenderFlacPicture(const FrontCover& cover, uint32_t type) {
    std::string out;
    const std::string mime = cover.Mime.empty() ? ImageMimeOf(cover.Data) : cover.Mime;
    PutBE32(out, type);
    PutBE32(out, static_cast<uint32_t>(mime.size()));
    out += mime;
    PutBE32(out, static_cast<uint32_t>(cover.Description.size()));
    out += cover.Description;
    for (int i = 0; i < 4; ++i) PutBE32(out, 0); // width, height, depth, colours: unknown
    PutBE32(out, static_cast<uint32_t>(cover.Data.size()));
    out += cover.Data;
    return out;
}

bool ParseFlacPicture(std::string_view d, FrontCover& cover, uint32_t& type) {
    size_t pos = 0;
    auto field = [&](std::string& into) {
        if (d.size() - pos < 4) return false;
        const uint32_t size = BE32(d, pos);
        pos += 4;
        if (d.size() - pos < size) return false;
        into.assign(d.substr(pos, size));
        pos += size;
        return true;
    };
    if (d.size() < 4) return false;
    type = BE32(d, 0);
    pos = 4;
    FrontCover read;
    if (!field(read.Mime) || !field(read.Description)) return false;
    if (d.size() - pos < 16) return false;
    pos += 16;
    if (!field(read.Data)) return false;
    cover = std::move(read);
    return true;
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        const size_t left = bytes.size() - i;
        if (left > 1) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

bool Base64Decode(std::string_view text, std::string& bytes) {
    bytes.clear();
    uint32_t v = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=' ) break;
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
        const size_t at = kAlphabet.find(c);
        if (at == std::string_view::npos) return false;
        v = (v << 6) | static_cast<uint32_t>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((v >> bits) & 0xFF);
        }
    }
    return true;
}

} // namespace kelvora
