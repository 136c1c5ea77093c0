#include "catalogue/cuereader.h"

#include "catalogue/decoderkind.h"
#include "catalogue/filelist.h"
#include "tags/tapetag.h"
#include "encoding/textcodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    for (;;) {
        const size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        parts.emplace_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
    parts.emplace_back(text);
    return parts;
}

namespace {

// A decimal number of at most nine digits, so that minutes of any sheet fit
// the 32-bit seconds of a row.
bool ParseDecimal(std::string_view text, int64_t& value) {
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Far beyond any real sheet: a larger ".cue" file is not read into memory.
constexpr uintmax_t kMaxSheetBytes = 16u << 20;

std::string TimeError(std::string_view text) { return "Invalid CUE sheet time \"" + std::string(text) + "\""; }

bool TimeFrames(std::string_view text, int64_t& seconds, int64_t& frames, std::string& error) {
    if (!ParseCueTime(text, seconds, frames)) {
        error = TimeError(text);
        return false;
    }
    return true;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(begin, i - begin));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    if (begin < text.size()) lines.emplace_back(text.substr(begin));
    return lines;
}

bool Has(const std::string& line, std::string_view keyword) { return line.find(keyword) != std::string::npos; }

// Part `index` of the line split at the separator, when there are more than two parts.
bool ValueOf(const std::string& line, std::string_view separator, size_t index, std::string& value) {
    const auto parts = SplitText(line, separator);
    if (parts.size() <= 2) return false;
    value = parts[index];
    return true;
}

std::string FolderOf(const fs::path& path) {
    const std::string folder = path.parent_path().string();
    if (folder.empty()) return {};
    return folder.back() == '/' ? folder : folder + "/";
}

int32_t Clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

bool ParseCueTime(std::string_view text, int64_t& wholeSeconds, int64_t& frames) {
    const auto parts = SplitText(text, ":");
    if (parts.size() < 2) return false;
    int64_t minutes = 0, seconds = 0, ff = 0;
    if (!ParseDecimal(parts[0], minutes) || !ParseDecimal(parts[1], seconds)) return false;
    if (parts.size() > 2 && !ParseDecimal(parts[2], ff)) return false;
    wholeSeconds = minutes * 60 + seconds;
    frames = wholeSeconds * 75 + ff;
    return true;
}

bool TrackSeconds(std::string_view thisIndex, std::string_view nextIndex, TrackSpan& span, std::string& error) {
    int64_t start = 0, startFrames = 0, end = 0, endFrames = 0;
    if (!TimeFrames(thisIndex, start, startFrames, error) || !TimeFrames(nextIndex, end, endFrames, error))
        return false;
    span.Start = Clamp32(start);
    span.Length = Clamp32(end >= 0 ? end - start : 0);
    span.StartFrames = startFrames;
    // A sheet whose times run backwards gives an empty track, never one
    // that runs on to the end of the file.
    span.LengthFrames = std::max<int64_t>(0, endFrames - startFrames);
    return true;
}

bool LastTrackSeconds(std::string_view thisIndex, std::string_view fileLengthText, TrackSpan& span,
                      std::string& error) {
    int64_t start = 0, startFrames = 0;
    if (!TimeFrames(thisIndex, start, startFrames, error)) return false;
    span.Start = Clamp32(start);
    span.StartFrames = startFrames;
    span.LengthFrames = -1;
    const auto parts = SplitText(fileLengthText, ":");
    int64_t end = 0;
    if (parts.size() == 3) {
        int64_t hh = 0, nn = 0, ss = 0;
        if (!ParseDecimal(parts[0], hh) || !ParseDecimal(parts[1], nn) || !ParseDecimal(parts[2], ss)) {
            error = TimeError(fileLengthText);
            return false;
        }
        end = hh * 3600 + nn * 60 + ss;
    }
    span.Length = Clamp32(end - start);
    return true;
}

std::string DecodeSheetText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

CueParse ReadCueText(std::string_view text, bool fromFile, CueSheet& sheet) {
    sheet = CueSheet{};
    sheet.SingleFile = true;
    const auto lines = SplitLines(text);
    // No track can be completed after the last INDEX 01 line; scans from
    // there on would only walk to the end of the sheet again and again.
    size_t lastIndex01 = 0;
    for (size_t l = lines.size(); l-- > 0;) {
        if (Has(lines[l], "INDEX 01")) {
            lastIndex01 = l + 1;
            break;
        }
    }
    int trackNo = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        std::string value;
        if (Has(line, "REM DATE") && ValueOf(line, " ", 2, value)) sheet.Date = value;
        if (Has(line, "REM GENRE") && ValueOf(line, " ", 2, value)) sheet.Genre = value;
        if (Has(line, "REM COMMENT") && ValueOf(line, "\"", 1, value)) sheet.Comment = value;
        // The album's performer comes from the lines before the first track;
        // a track's own PERFORMER line names that track's artist only (and
        // the album's when the sheet names none before its tracks).
        if (Has(line, "PERFORMER ") && ValueOf(line, "\"", 1, value) && (trackNo == 0 || sheet.Performer.empty()))
            sheet.Performer = value;
        if (Has(line, "TITLE") && ValueOf(line, "\"", 1, value) && trackNo == 0) sheet.Title = value;
        if (Has(line, "FILE") && ValueOf(line, "\"", 1, value)) {
            if (trackNo < CueSheet::kMaxTracks) sheet.Tracks[trackNo].FileName = value;
            if (fromFile) {
                if (trackNo == 0) sheet.FileName = value;
                else sheet.SingleFile = false;
            }
        }
        char keyword[24];
        std::snprintf(keyword, sizeof keyword, "TRACK %.2d", trackNo + 1);
        if (!Has(line, keyword) || l + 1 >= lastIndex01) continue;
        // Scan on to this track's INDEX 01 line; its TITLE, PERFORMER and
        // INDEX 00 lines on the way belong to it.
        for (size_t s = l + 1; s < lines.size(); ++s) {
            const std::string& scanned = lines[s];
            if (trackNo >= CueSheet::kMaxTracks) {
                if (Has(scanned, "INDEX 01")) return CueParse::TooManyTracks;
                continue;
            }
            CueTrack& track = sheet.Tracks[trackNo];
            if (Has(scanned, "TITLE") && ValueOf(scanned, "\"", 1, value)) track.Title = value;
            if (Has(scanned, "PERFORMER ") && ValueOf(scanned, "\"", 1, value)) track.Performer = value;
            if (Has(scanned, "INDEX 00")) track.Index00 = SplitText(scanned, " ").back();
            if (Has(scanned, "INDEX 01")) {
                track.Index01 = SplitText(scanned, " ").back();
                ++trackNo;
                break;
            }
        }
    }
    sheet.TrackCount = trackNo;
    return CueParse::Ok;
}

CueReader::CueReader(CueSheetTable& table, CueImportHooks hooks) : table_(table), hooks_(std::move(hooks)) {}

int CueReader::ParseIntoSlot(std::string_view text, bool fromFile, const fs::path& source) {
    const std::string refused = "Cannot add the CUE sheet \"" + source.string() + "\": ";
    if (table_.Full()) {
        if (hooks_.ShowError)
            hooks_.ShowError(refused + "no more than " + std::to_string(CueSheetTable::kSlots) +
                             " CUE sheets can be read while the program runs");
        return -1;
    }
    CueSheet sheet;
    if (ReadCueText(text, fromFile, sheet) == CueParse::TooManyTracks) {
        if (hooks_.ShowError)
            hooks_.ShowError(refused + "it has more than " + std::to_string(CueSheet::kMaxTracks) + " tracks");
        return -1;
    }
    const int slot = table_.TakeSlot();
    table_[slot] = std::move(sheet);
    return slot;
}

void CueReader::ReadCueFile(const fs::path& cuePath) {
    std::ifstream in(cuePath, std::ios::binary);
    std::error_code sizeError;
    const auto size = fs::file_size(cuePath, sizeError);
    if (in && !sizeError && size > kMaxSheetBytes) {
        if (hooks_.ShowError) hooks_.ShowError("Cannot add the CUE sheet \"" + cuePath.string() + "\": the file is too large");
        return;
    }
    if (!in) {
        if (hooks_.ShowError) {
            std::error_code ec(errno, std::generic_category());
            hooks_.ShowError("Cannot open file \"" + cuePath.string() + "\". " + ec.message());
        }
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int slot = ParseIntoSlot(DecodeSheetText(bytes), true, cuePath);
    if (slot >= 0) AddCueFileTracks(cuePath, slot);
}

bool CueReader::ReadEmbeddedCue(const fs::path& audioPath) {
    TAPETag tag;
    if (!tag.ReadFromFile(audioPath)) return false;
    if (tag.Exists() && tag.Version() != 2000) return false;
    const std::string text = tag.GetValue("Cuesheet");
    if (text.empty()) return false;
    const int slot = ParseIntoSlot(text, false, audioPath);
    if (slot >= 0) AddEmbeddedCueTracks(audioPath, slot);
    return true;
}

// Names in a sheet are relative to the sheet's own folder, never to the
// current directory; an absolute name stands as it is.
bool CueReader::Resolve(const fs::path& cuePath, const std::string& name, std::string& resolved) {
    resolved = fs::path(name).is_absolute() ? name : FolderOf(cuePath) + name;
    std::error_code ec;
    if (fs::is_regular_file(resolved, ec)) return true;
    if (hooks_.ShowInformation) hooks_.ShowInformation(resolved + " not exists");
    return false;
}

void CueReader::AddTrackRow(const std::string& path, const ProbeResult& probe, CueTrack& track,
                            const TrackSpan& span, uint8_t entryKind, int slot) {
    track.Start = span.Start;
    track.Length = span.Length;
    const std::string ext = ExtensionOf(path);
    CueListRow row;
    row.Caption = track.Title;
    row.LengthText = LengthText(span.Length);
    row.SizeText = SizeTextFor(probe.Kind, probe.Duration, path);
    row.TypeText = TypeText(ext);
    row.InfoText = InfoText(probe.SampleRate, probe.Channels, probe.Bits);
    row.Icon = IconKey(ext);
    row.Item.Kind = probe.Kind;
    row.Item.Duration = probe.Duration;
    row.Item.SampleRate = probe.SampleRate;
    row.Item.Bits = probe.Bits;
    row.Item.Channels = probe.Channels;
    row.Item.FileName = path;
    row.Item.EntryKind = entryKind;
    row.Item.SheetIndex = slot;
    row.Item.TrackStart = span.Start;
    row.Item.TrackLength = span.Length;
    row.Item.TrackStartFrames = span.StartFrames;
    row.Item.TrackLengthFrames = span.LengthFrames;
    if (hooks_.AddRow) hooks_.AddRow(std::move(row));
}

void CueReader::AddCueFileTracks(const fs::path& cuePath, int slot) {
    CueSheet& sheet = table_[slot];
    if (sheet.TrackCount == 0) return;
    std::string path;
    ProbeResult probe;
    if (sheet.SingleFile) {
        if (!Resolve(cuePath, sheet.FileName, path)) return;
        if (!probe_.ProbeFile(ExtensionOf(path), path, probe)) return;
    }
    for (int i = 0; i < sheet.TrackCount; ++i) {
        CueTrack& track = sheet.Tracks[i];
        TrackSpan span;
        if (sheet.SingleFile) {
            std::string error;
            const bool ok = i + 1 < sheet.TrackCount
                                ? TrackSeconds(track.Index01, sheet.Tracks[i + 1].Index01, span, error)
                                : LastTrackSeconds(track.Index01, LengthText(probe.Duration), span, error);
            if (!ok) {
                if (hooks_.ShowError) hooks_.ShowError(error);
                return;
            }
        } else {
            if (!Resolve(cuePath, track.FileName, path)) return;
            if (!probe_.ProbeFile(ExtensionOf(path), path, probe)) return;
            span.Length = Clamp32(static_cast<int64_t>(std::nearbyint(probe.Duration)));
        }
        AddTrackRow(path, probe, track, span, sheet.SingleFile ? EntryCueTrack : EntryWholeFile, slot);
    }
}

void CueReader::AddEmbeddedCueTracks(const fs::path& audioPath, int slot) {
    CueSheet& sheet = table_[slot];
    if (sheet.TrackCount == 0) return;
    ProbeResult probe;
    const std::string path = audioPath.string();
    if (!probe_.ProbeFile(ExtensionOf(path), path, probe)) return;
    for (int i = 0; i < sheet.TrackCount; ++i) {
        CueTrack& track = sheet.Tracks[i];
        TrackSpan span;
        std::string error;
        bool ok;
        if (i + 1 < sheet.TrackCount) {
            // A pregap belongs to no track: the track ends where the next one's gap begins.
            const CueTrack& next = sheet.Tracks[i + 1];
            ok = TrackSeconds(track.Index01, next.Index00.empty() ? next.Index01 : next.Index00, span, error);
        } else {
            ok = LastTrackSeconds(track.Index01, LengthText(probe.Duration), span, error);
        }
        if (!ok) {
            if (hooks_.ShowError) hooks_.ShowError(error);
            return;
        }
        AddTrackRow(path, probe, track, span, EntryCueTrack, slot);
    }
}

FileRow ToFileRow(CueListRow row) {
    FileRow out;
    out.Caption = std::move(row.Caption);
    out.Columns[FileRow::Length] = std::move(row.LengthText);
    out.Columns[FileRow::Size] = std::move(row.SizeText);
    out.Columns[FileRow::Type] = std::move(row.TypeText);
    out.Columns[FileRow::Information] = std::move(row.InfoText);
    out.IconKey = std::move(row.Icon);
    out.Item = std::make_unique<TAudioItem>(std::move(row.Item));
    return out;
}

CueImportHooks ListImportHooks(FileList& list, std::function<void(const std::string&)> showInformation,
                               std::function<void(const std::string&)> showError) {
    return {[&list](CueListRow row) { list.AddRow(ToFileRow(std::move(row))); }, std::move(showInformation),
            std::move(showError)};
}

void ConnectCueImport(FileListHooks& hooks, CueReader& reader) {
    hooks.ImportCueSheet = [&reader](const fs::path& sheet) { reader.ReadCueFile(sheet); };
    hooks.ImportEmbeddedCue = [&reader](const fs::path& audio) { (void)reader.ReadEmbeddedCue(audio); };
}

} // namespace kelvora
