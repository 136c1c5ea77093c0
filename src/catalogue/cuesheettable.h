#pragma once
// The table of CUE sheets read in one run of the program: slots filled in
// order and never released, so that a list row's SheetIndex keeps naming
// its sheet's album data for as long as the program runs. The table grows
// as sheets come (a run over a whole collection reads hundreds).
#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace kelvora {

struct CueTrack {
    std::string FileName; // from the FILE line read while this was the next track
    std::string Title;
    std::string Performer; // the track's own PERFORMER line, if any
    std::string Index00;   // "mm:ss:ff" as written, empty when none
    std::string Index01;
    int32_t Start = 0;  // whole seconds, set when the rows are added
    int32_t Length = 0;
    std::string Songwriter;
    int32_t Number = 0; // as the TRACK line gives it
    int32_t Line = 0;   // the line of its INDEX 01 (from 1), for messages
    // The track's own REM DATE, REM GENRE and REM COMMENT; empty: the disc's.
    std::string Date;
    std::string Genre;
    std::string Comment;
};

struct CueSheet {
    static constexpr int kMaxTracks = 100;
    bool SingleFile = true;
    std::string FileName; // the first FILE line's name, as written
    std::string Genre;
    std::string Date;
    std::string Performer;
    std::string Title;
    std::string Comment;
    std::string Songwriter;
    int32_t Disc = 0, DiscTotal = 0; // REM DISCNUMBER, REM TOTALDISCS
    int32_t TrackCount = 0;
    std::array<CueTrack, kMaxTracks> Tracks;
};

// What a track carries of its sheet: its own PERFORMER and REM values where
// it has them, the disc's otherwise.
struct CueTrackTexts {
    std::string Performer;
    std::string Date;
    std::string Genre;
    std::string Comment;
};
CueTrackTexts TextsOf(const CueSheet& sheet, const CueTrack& track);

class CueSheetTable {
public:
    CueSheetTable() { ResetCueTable(); }
    // Empties the table; the counter starts again at -1.
    void ResetCueTable();
    // A new empty slot at the end; its index. A slot once taken stays where
    // it is (references to taken slots stay valid).
    int TakeSlot();
    int32_t Counter() const { return static_cast<int32_t>(sheets_.size()) - 1; }
    // Whether slot names a taken slot (a row's SheetIndex may be -1).
    bool Has(int slot) const { return slot >= 0 && static_cast<size_t>(slot) < sheets_.size(); }

    CueSheet& operator[](int slot) { return sheets_[static_cast<size_t>(slot)]; }
    const CueSheet& operator[](int slot) const { return sheets_[static_cast<size_t>(slot)]; }

private:
    std::deque<CueSheet> sheets_;
};

} // namespace kelvora
