#pragma once
// Reading one list entry for the properties dialog and the tag transfer:
// the reader of the entry's type, the one-line stream information text, the
// six tag values of the first tag present and the TagKind that names it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/cuesheettable.h"
#include "catalogue/taudioitem.h"
#include "tags/formatobjects.h"
#include "tags/extendedfields.h"
#include "tags/genrelist.h"

namespace kelvora {

// TagKind codes that are not a tag of a format object.
inline constexpr int32_t kTagKindCueTrack = -2;
inline constexpr int32_t kTagKindNone = -1;

// What the dialog's Tag page shows and edits, and what the tag save writes.
struct PropertyFields : ExtendedFields {
    std::string Info; // the information text (empty when the reader found nothing)
    std::string Title;
    std::string Artist;
    std::string Album;
    std::string Year;
    int GenreItem = 0; // index into the genre list (0: the empty item)
    std::string Comment;
    int32_t TagKind = kTagKindNone;
    bool TagPageEnabled = false;
    std::filesystem::path Path;
};

// The General page: the entry's name and folder, the row's column texts,
// and the information text (the row's "File Information" text when the
// reader gave none).
struct GeneralPageFields {
    std::string Name;
    std::string Folder; // with the trailing separator
    std::string Type;
    std::string Length;
    std::string Size;
    std::string Info;
};

struct RowTexts {
    std::string Caption; // the row's first column (a CUE track's title)
    std::string Type;
    std::string Length;
    std::string Size;
    std::string Info;
};

// The ratio figure of the information texts: two decimals, halves to even,
// in the shortest form ("0.5", "0.57", "1").
std::string RatioText(double ratio);
// "3/12" into 3 and 12 ("3" gives 3 and 0; anything that is not a number 0).
void SplitNumberText(std::string_view text, int& number, int& total);
// The MP4 bit-rate figure: the first three characters of the kbit/s value
// written in the shortest form (128.4 gives "128", 96.5 gives "96.").
std::string Mp4BitRateText(int32_t byteCount, int32_t playingTime);

class FileInfoReader {
public:
    // sheets may be null when no CUE sheets exist (CUE-track entries then
    // read empty album values).
    FileInfoReader(FormatObjects& objects, GenreList& genres, const CueSheetTable* sheets);

    // Clears the fields, reads the entry's file by its type text, and fills
    // them; returns the information text.
    std::string ReadFileInfo(const TAudioItem& entry, std::string_view typeText, std::string_view caption,
                             PropertyFields& fields);
    GeneralPageFields GeneralPage(const TAudioItem& entry, const RowTexts& row, PropertyFields& fields);

    // The format object whose tags the last read filled (None for a CUE
    // track or a file that gave nothing).
    FormatObject LastReader() const { return lastReader_; }

private:
    void TakeValues(PropertyFields& fields, std::string_view title, std::string_view artist,
                    std::string_view album, std::string_view year, std::string_view genre,
                    std::string_view comment);
    void TakeAPE(PropertyFields& fields, const TAPETag& tag);
    void TakeID3v1(PropertyFields& fields, const TID3v1& tag);
    void TakeID3v2(PropertyFields& fields, const TID3v2& tag);
    void TakeCueTrack(PropertyFields& fields, const TAudioItem& entry, std::string_view caption);
    // A format's own comments (already taken when tookComments), else its
    // ID3v2 tag: kinds commentKind and commentKind + 1.
    void TakeCommentsOrID3v2(PropertyFields& fields, bool tookComments, int32_t commentKind, bool hasID3v2,
                             const TID3v2& v2);
    // The first tag present of APE, ID3v2, ID3v1 (kinds firstKind, +2,
    // +1); of ID3v2, APE, ID3v1 when id3v2First (MP3, whose players read ID3v2).
    void TakeFirstOfThree(PropertyFields& fields, int32_t firstKind, const TAPETag& ape, const TID3v1& v1,
                          const TID3v2& v2, bool id3v2First = false);

    FormatObjects& objects_;
    GenreList& genres_;
    const CueSheetTable* sheets_;
    FormatObject lastReader_ = FormatObject::None;
};

} // namespace kelvora
