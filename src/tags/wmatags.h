#pragma once
// WMA (ASF) attributes through TagLib. The record holds the texts the
// properties dialog and the tag save exchange with a WMA file.
#include <filesystem>
#include <string>
#include <vector>

#include "tags/frontcover.h"

namespace kelvora {

struct TTagsData {
    std::string EncodedBy;   // WM/EncodedBy
    std::string SDKVersion;  // WMFSDKVersion (read only)
    std::string Genre;       // WM/Genre (WM/GenreID when reading)
    std::string Author;      // Author: the artist
    std::string Title;       // Title
    std::string Album;       // WM/AlbumTitle
    std::string Composer;    // WM/Composer
    std::string URL;         // WM/URL
    std::string TrackNumber; // WM/TrackNumber: the number alone ("7")
    std::string TotalTracks; // TotalTracks (FFmpeg's TRACKTOTAL when reading): the number of tracks ("12")
    std::string Year;        // WM/Year
    std::string Copyright;   // Copyright
    std::string Description; // Description: the comment (not cut)
    std::string Lyrics;      // WM/Lyrics (not cut)
    bool IsVBR = false;      // IsVBR
    std::string AlbumArtist; // WM/AlbumArtist
    std::string PartOfSet;   // WM/PartOfSet: the disc number ("1/2")
    FrontCover Cover;        // WM/Picture: the front cover, else the first picture
    // Further values of Author and WM/Genre: a WMA file repeats the
    // attribute, one value each.
    std::vector<std::string> MoreAuthors;
    std::vector<std::string> MoreGenres;
};

// The largest cover a WMA save writes: half the largest header the reader
// reads, so that the other attributes always have room.
inline constexpr size_t kMaxWmaCoverBytes = 16 << 20;

// Short texts are cut to 255 characters. Of WM/Genre and WM/GenreID the one
// later in the file wins. An attribute's values come in the order a reader
// of the format lists them: the content description's, the extended
// content description's, then the metadata objects'; a repeated equal value
// (some writers put Author in both descriptions) counts once. Track numbers
// stored as numbers read as their text. False when the file is not a
// readable ASF file; error (when given) then says why.
[[nodiscard]] bool ReadWMATags(const std::filesystem::path& path, TTagsData& record, std::string* error = nullptr);
// Writes, in this order, WM/EncodedBy, WM/Genre, Author, WM/Composer, Title,
// WM/AlbumTitle, WM/Year, WM/TrackNumber, WM/URL, Copyright, Description,
// WM/Lyrics, WM/AlbumArtist, WM/PartOfSet, TotalTracks and the front
// cover: a non-empty value replaces every copy of the attribute (under any
// spelling, in either description object), an empty one deletes them all; a
// value the file already shows (cut as the read cuts it) leaves the
// attribute as it is. A new genre also replaces WM/GenreID. Attributes not
// in the record are kept. A cover larger than kMaxWmaCoverBytes, or a header
// that would outgrow what the reader reads, is refused before the file is
// touched. The file is rebuilt through NAME~; false (file untouched) when
// anything fails.
[[nodiscard]] bool SaveWMATags(const std::filesystem::path& path, const TTagsData& record, std::string* error = nullptr);

// The first count characters of a UTF-8 text.
std::string CutCharacters(const std::string& text, size_t count);

} // namespace kelvora
