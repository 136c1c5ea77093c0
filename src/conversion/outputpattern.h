#pragma once
// Naming rule "Pattern": an output's path under the output folder made from
// the entry's tags and source name. Fields are written between percent
// signs (%artist% %albumartist% %album% %title% %track% %totaltracks%
// %disc% %totaldiscs% %year% %genre% %composer% %filename% %ext% %folder%),
// "/" starts a folder, and a part in [ ] is dropped whole when a field in it
// is empty ("[%disc%-]%track%"). Any other text is kept as written.
#include "catalogue/taudioitem.h"
#include "conversion/outputnaming.h"
#include "settings/settings.h"

#include <functional>
#include <string>

namespace kelvora {

// The values of one entry; empty when unknown. Numbers are 0 when not set.
struct PatternFields {
    std::string Artist, AlbumArtist, Album, Title, Year, Genre, Composer;
    int Track = 0, TrackTotal = 0, Disc = 0, DiscTotal = 0;
    std::string FileName; // the source's name without its extension
    std::string Ext;      // the source's extension without its dot
    std::string Folder;   // the name of the source's folder
};

// The relative path the pattern gives, "/" between its folders and no
// extension. A field's own text never makes a folder or leaves the output
// folder: "/", "\\", ":" and the other characters file systems or players
// refuse become "_", and so do leading dots ("..") of a folder or name.
// Folder and file names lose the spaces and dots at their ends; one that
// ends up empty is left out. Each folder name is cut to the longest a file
// name may be, at a character boundary; the last name is cut so that
// `reserve` bytes (extension, numbering) still fit. Empty when nothing is left.
std::string ExpandOutputPattern(const std::string& pattern, const PatternFields& fields, size_t reserve);

// The fields that come from the entry itself: the source's name, extension
// and folder, a CUE track's number.
PatternFields EntryPatternFields(const TAudioItem& entry);

// The folders between the folder an entry was added through and its file,
// "/" between them; empty for a loose file or one not under that folder.
std::string MirroredFolder(const TAudioItem& entry);

// What OutputPathFor takes for an entry: its name base by the naming rule
// and its place under the output folder, from the mirrored folders and the
// pattern. `readTags` fills the tag fields of the pattern (called only when
// naming by pattern; unset, the entry's own fields alone are used).
struct EntryOutputName {
    std::string NameBase;
    OutputPlace Place;
};
EntryOutputName EntryOutput(const TAudioItem& entry, const std::string& caption, const Settings& settings,
                            const std::function<void(PatternFields& fields)>& readTags = {});

// Why a pattern cannot name files (an unknown field, a [ without its ]),
// empty when it can.
std::string OutputPatternError(const std::string& pattern);

} // namespace kelvora
