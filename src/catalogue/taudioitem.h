#pragma once
// The record behind one row of the file list: which file, which decoder opens
// it, what the probe found, and for a CUE track where it lies in the file.
#include <cstdint>
#include <string>

namespace kelvora {

// The decoder that opens a file, 1..18; 0 when none can.
using DecoderKind = uint8_t;

enum EntryKinds : uint8_t {
    EntryWholeFile = 1,
    EntryCueTrack = 3,
};

class TAudioItem {
public:
    uint8_t EntryKind = 0;     // 1 whole file, 3 track of a single-file or embedded CUE sheet
    DecoderKind Kind = 0;
    std::string FileName;      // full path (UTF-8)
    double Duration = 0;       // whole file, seconds (also for a CUE track)
    int32_t SampleRate = 0;
    int32_t Bits = 0;          // as encoded; 0 when the decoder does not report it
    int32_t Channels = 0;
    std::string Codec;         // the codec where the file's type leaves it open, else empty
    int32_t SheetIndex = -1;   // CUE sheet slot, -1 for none
    int32_t TrackStart = 0;    // CUE track start, whole seconds
    int32_t TrackLength = 0;   // CUE track length, whole seconds
    // The exact track bounds in CD frames (1/75 s) from the sheet's INDEX
    // times; -1 length means "to the end of the file". Conversion, playback
    // and joining cut at these so tracks meet to the sample.
    int64_t TrackStartFrames = 0;
    int64_t TrackLengthFrames = -1;
    // The row's track in its sheet: the index into the sheet's tracks (-1:
    // the hidden track before track 1, or no sheet) and the sheet's number
    // for it (0 for the hidden track).
    int32_t SheetTrack = -1;
    int32_t TrackNumber = 0;
    // The folder the entry was added through (Add Folder, a dropped folder,
    // a folder named on the command line), as it was named; empty for a
    // file added by itself. "Keep source folders" mirrors the folders
    // between the two.
    std::string BaseFolder;
};

} // namespace kelvora
