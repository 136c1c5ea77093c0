#pragma once
// The fields beyond title, artist, album, year, genre and comment that a
// conversion carries and the tags command edits, shared by the dialog's
// record and the MP4 record.
#include <string>
#include <vector>

#include "tags/frontcover.h"

namespace kelvora {

struct ExtendedFields {
    int Track = 0, TrackTotal = 0, Disc = 0, DiscTotal = 0; // 0: not set
    std::vector<std::string> MoreArtists;                   // artists after the first
    std::vector<std::string> MoreGenres;                    // genres after the first
    std::string AlbumArtist;
    std::string Composer;
    FrontCover Cover;
};

} // namespace kelvora
