#pragma once
// MP4 tags through TagLib, in the shape of the open / get / set / change /
// close interface the tag save and the properties dialog use. One file is
// open at a time per object.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tags/extendedfields.h"

namespace kelvora {

// Texts are UTF-8 and whole. A save writes only the values that differ
// from the file's, so a list item (two artists) the record shows the first
// of stays as it is.
struct Mp4TagRecord : ExtendedFields { // trkn, disk, \251ART after the first, aART, \251wrt, covr
    std::string Artist;
    std::string Album;
    std::string Title;
    std::string GenreText;   // read; written for a GenreNumber past the table
    int32_t GenreNumber = 0; // written: 0 none, 1 to 148 the ID3v1 genre index + 1
    std::string Year;
    std::string Comment;
    std::string Encoder;     // written
    int32_t Channels = 0;    // read
    int32_t SampleRate = 0;  // read, Hz
    int32_t ByteCount = 0;   // read: bytes used for the bit rate
    int32_t PlayingTime = 0; // read: seconds used for the bit rate
};

class Mp4Tags {
public:
    Mp4Tags();
    ~Mp4Tags();
    Mp4Tags(const Mp4Tags&) = delete;
    Mp4Tags& operator=(const Mp4Tags&) = delete;

    // Not 0 when the file is an MP4 file open for tagging.
    int32_t OpenMp4(const std::filesystem::path& path);
    // Fills the record from the open file (all empty when none is open).
    void GetFileTags(Mp4TagRecord& record) const;
    // Takes the record's values for the open file.
    void SetFileTags(const Mp4TagRecord& record);
    // Writes the values taken into the file, through NAME~; false when
    // nothing was taken, no file is open or writing failed.
    bool ChangeTags();
    void CloseMp4(); // safe to call twice

    const std::string& Error() const { return error_; }

private:
    struct Open;
    std::unique_ptr<Open> open_;
    std::string error_;
};

} // namespace kelvora
