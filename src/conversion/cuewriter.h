#pragma once
// The CUE sheets "Convert to CUE" writes: the join sheet that indexes the
// tracks inside one image file, the file-list sheet naming the outputs of a
// batch, and the split sheet indexing the split points of one file. Lines
// end with CR LF.
#include "catalogue/taudioitem.h"
#include "settings/settings.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelvora {

// A checked list row as the writers see it.
struct SheetEntry {
    TAudioItem Item;
    std::string Caption; // the row's first column
};

// The title and artist tags of an entry (the properties reader's); either
// may be empty. Without a reader every entry counts as untagged.
struct EntryTags {
    std::string Title;
    std::string Artist;
};
using EntryTagReader = std::function<EntryTags(const SheetEntry& entry)>;

// "mm:ss:ff" of a time in seconds: minutes not limited to 59, frames the
// fraction (rounded to 4 decimals first) in 1/75 s, halves to even.
std::string CueTimeText(double seconds);

// The length an entry has in a joined image: the exact CD-frame length of a
// CUE track (up to the file's end for the last one), else the file's length.
double EntryJoinSeconds(const TAudioItem& item);

// Sheet texts in UTF-8. imageName: the image's file name, for its FILE
// line; seconds: the length of each entry in the image (EntryJoinSeconds
// when empty).
std::string JoinSheetText(const std::string& imageName, const std::vector<SheetEntry>& entries,
                          const Settings& settings,
                          const EntryTagReader& tags, const std::vector<double>& seconds = {});
std::string FileListSheetText(const std::vector<SheetEntry>& entries, Settings& settings,
                              const EntryTagReader& tags);
std::string SplitSheetText(const std::string& fileName, const std::vector<double>& points);

struct SheetWriteResult {
    std::string path;  // the sheet file, or the image that holds the sheet
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

// Writes the join sheet for an image file: as its "Cuesheet" APEv2 item
// when ccueape2 is on, else beside it with the extension ".cue".
SheetWriteResult WriteJoinSheet(const std::filesystem::path& image, const std::vector<SheetEntry>& entries,
                                const Settings& settings, const EntryTagReader& tags,
                                const std::vector<double>& seconds = {});
// Writes the file-list sheet into the output folder (ecuename with ".cue").
SheetWriteResult WriteFileListSheet(const std::vector<SheetEntry>& entries, Settings& settings,
                                    const EntryTagReader& tags);
// Writes the split sheet beside the split file (its name with ".cue"); an
// existing file of that name is kept and the sheet gets a numbered name.
SheetWriteResult WriteSplitSheet(const std::filesystem::path& splitFile, const std::vector<double>& points);

// Saves a sheet text: Windows-1252 when every character fits that code
// page, else UTF-8 with a byte-order mark, so that no title is lost. The
// sheet is written whole in a private work folder and renamed into place,
// so a link planted at its name is replaced, never written through; with
// replace false an existing name is kept and the sheet gets the next
// numbered one ("NAME_1.cue"), which the result's path names.
SheetWriteResult SaveSheetText(const std::filesystem::path& path, const std::string& text, bool replace = true);

} // namespace kelvora
