#pragma once
// The front cover picture as the tag formats carry it, and the FLAC picture
// block layout that FLAC files and Ogg comments (METADATA_BLOCK_PICTURE)
// share.
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvora {

struct FrontCover {
    std::string Mime;        // "image/jpeg", "image/png", ... (may be empty)
    std::string Description;
    std::string Data;        // the image file's bytes; empty: no cover
    bool Empty() const { return Data.empty(); }
    bool operator==(const FrontCover&) const = default;
};

// FLAC picture types: 3 is the front cover.
inline constexpr uint32_t kPictureFrontCover = 3;

// The image type from the first bytes ("image/jpeg", "image/png",
// "image/gif", "image/bmp", "image/webp"), else empty.
std::string ImageMimeOf(std::string_view data);

// FLAC PICTURE block data (type, MIME, description, sizes, data). Parse
// gives false for data that is cut short or claims more than it holds.
std::string RenderFlacPicture(const FrontCover& cover, uint32_t type = kPictureFrontCover);
bool ParseFlacPicture(std::string_view data, FrontCover& cover, uint32_t& type);

std::string Base64Encode(std::string_view bytes);
// Blanks and line breaks are skipped; false on any other stray character.
bool Base64Decode(std::string_view text, std::string& bytes);

} // namespace kelvora
