#pragma once
// The table of CUE sheets read in one run of the program: ten slots, filled
// in order and never released, so that a list row's SheetIndex keeps naming
// its sheet's album data for as long as the program runs.
#include <array>
#include <cstdint>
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

class CueSheetTable {
public:
    static constexpr int kSlots = 10;

    CueSheetTable() { ResetCueTable(); }
    // Empties every slot; the counter starts again at -1.
    void ResetCueTable();
    // The next free slot's index, or -1 when all ten are taken. The slot is
    // emptied and counts as taken from now on.
    int TakeSlot();
    int32_t Counter() const { return counter_; }
    bool Full() const { return counter_ + 1 >= kSlots; }

    CueSheet& operator[](int slot) { return sheets_[slot]; }
    const CueSheet& operator[](int slot) const { return sheets_[slot]; }

private:
    std::array<CueSheet, kSlots> sheets_;
    int32_t counter_ = -1;
};

} // namespace kelvora
