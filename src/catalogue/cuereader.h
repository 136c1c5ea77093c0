#pragma once
// The CUE sheet reader: parses a .cue file, or the "Cuesheet" item of a
// file's APEv2 tag, into the next slot of the sheet table and hands one list
// row per track to the file list.
//
// Sheets are read as rippers write them: the keyword is the first word of a
// line in any letter case, values are quoted or bare, blanks around them do
// not matter. A sheet whose times make no sense is refused with its line.
#include "catalogue/cuesheettable.h"
#include "catalogue/fileprobe.h"
#include "catalogue/taudioitem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class FileList;
struct FileListHooks;
struct FileRow;

// One list row made by the import: appended at the end, checked.
struct CueListRow {
    std::string Caption; // the track title
    std::string LengthText;
    std::string SizeText;
    std::string TypeText;
    std::string InfoText;
    std::string Icon; // IconKey of the file's extension
    bool Checked = true;
    TAudioItem Item;
};

// What the file list gives the import. AddRow appends the row and counts it
// in CheckedCount; ShowInformation is the information box with one OK
// button, ShowError the error box.
struct CueImportHooks {
    std::function<void(CueListRow row)> AddRow;
    std::function<void(const std::string& text)> ShowInformation;
    std::function<void(const std::string& text)> ShowError;
};

// Splits at every occurrence of the separator; the remainder after the last
// one is the last part, also when empty ("" gives one empty part).
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);

// A CUE time "mm:ss:ff" (minutes may exceed 59; the frames part may be
// missing). False when there is no colon or a part is not a decimal number.
bool ParseCueTime(std::string_view text, int64_t& wholeSeconds, int64_t& frames);

struct TrackSpan {
    int32_t Start = 0;  // whole seconds (the frames of the times are dropped)
    int32_t Length = 0;
    int64_t StartFrames = 0;   // exact, in CD frames (1/75 s)
    int64_t LengthFrames = -1; // exact; -1: to the end of the file
};
// False (with the message) when a time text is not a CUE time.
bool TrackSeconds(std::string_view thisIndex, std::string_view nextIndex, TrackSpan& span, std::string& error);
// fileLengthText: the file's "hh:nn:ss" length text.
bool LastTrackSeconds(std::string_view thisIndex, std::string_view fileLengthText, TrackSpan& span,
                      std::string& error);

// A sheet's bytes as UTF-8: a UTF-8 or UTF-16 byte-order mark decides (or
// the zero bytes of UTF-16 without one); otherwise valid UTF-8 stays, and
// other text is read in the fixed code page when one is given, else in the
// one uchardet names. False, with "line N: why", for bytes that are no text.
bool DecodeSheet(std::string_view bytes, const std::string& fixedCodePage, std::string& text, std::string& problem);
// DecodeSheet's text; empty for bytes that are no text.
std::string DecodeSheetText(std::string_view bytes, const std::string& fixedCodePage = {});
// The code page the CUE setting's list item names (empty: detect).
std::string CodePageOfSetting(int item);

enum class CueParse { Ok, TooManyTracks, Refused };
// Parses a sheet's text into a fresh sheet. fromFile: a .cue file, whose
// FILE lines name the files (an embedded sheet's stand for its own file).
// Refused: problem says which line and why.
CueParse ReadCueText(std::string_view text, bool fromFile, CueSheet& sheet, std::string* problem = nullptr);

// The text of a FLAC CUESHEET metadata block as a sheet (index times from
// its sample offsets); empty when the block is damaged.
std::string FlacCueSheetText(std::string_view block, int32_t sampleRate);

// A sheet carried inside an audio file: the "Cuesheet" item of its APEv2
// tag, or a FLAC file's CUESHEET comment or CUESHEET metadata block; empty
// when it carries none.
std::string EmbeddedSheetText(const std::filesystem::path& audioPath);

class CueReader {
public:
    CueReader(CueSheetTable& table, CueImportHooks hooks);
    // The code page of .cue files that are not Unicode (empty: detect).
    void SetCodePage(std::string codePage) { codePage_ = std::move(codePage); }

    // A .cue file added to the list: parse it into the next slot, then add its tracks.
    void ReadCueFile(const std::filesystem::path& cuePath);
    // True when the file carries a sheet (its APEv2 tag's "Cuesheet" item, a
    // FLAC CUESHEET comment or CUESHEET block); its tracks are then added
    // instead of the file (whether or not any are).
    bool ReadEmbeddedCue(const std::filesystem::path& audioPath);

    void AddCueFileTracks(const std::filesystem::path& cuePath, int slot);
    void AddEmbeddedCueTracks(const std::filesystem::path& audioPath, int slot);

private:
    // Takes a slot and parses into it; -1 (after the message) when refused.
    int ParseIntoSlot(std::string_view text, bool fromFile, const std::filesystem::path& source);
    struct PlannedTrack {
        int Track = -1; // index into the sheet's tracks; -1 for the hidden track
        TrackSpan Span;
    };
    bool Resolve(const std::filesystem::path& cuePath, const std::string& name, std::string& resolved);
    bool PlanFileRows(int slot, const std::vector<int>& tracks, bool firstFile, const ProbeResult& probe,
                      const std::string& sheetName, const std::string& filePath, std::vector<PlannedTrack>& planned);
    void AddTrackRow(const std::string& path, const ProbeResult& probe, int slot, int trackIndex,
                     const TrackSpan& span);

    CueSheetTable& table_;
    CueImportHooks hooks_;
    FileProbe probe_;
    std::string codePage_;
};

// The import wired to the file list: the reader's rows go into the list,
// and the list's CUE hooks call the reader.
FileRow ToFileRow(CueListRow row);
CueImportHooks ListImportHooks(FileList& list, std::function<void(const std::string&)> showInformation,
                               std::function<void(const std::string&)> showError);
void ConnectCueImport(FileListHooks& hooks, CueReader& reader);

} // namespace kelvora
