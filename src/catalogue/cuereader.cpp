#include "catalogue/cuereader.h"

#include "catalogue/decoderkind.h"
#include "catalogue/filelist.h"
#include "encoding/bytefields.h"
#include "encoding/legacytext.h"
#include "encoding/textcodec.h"
#include "encoding/uitext.h"
#include "tags/tapetag.h"
#include "tags/tflacfile.h"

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

std::string TimeError(std::string_view text) {
    return Fill(UiText("Engine", "Invalid CUE sheet time \"%1\""), {std::string(text)});
}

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

namespace {

std::string LineRef(size_t line) { return Fill(UiText("Engine", "line %1: "), {std::to_string(line)}); }

size_t LineAt(std::string_view text, size_t at) {
    return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n'));
}

} // namespace

bool DecodeSheet(std::string_view bytes, const std::string& fixedCodePage, std::string& text, std::string& problem) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        text = std::string(bytes.substr(3));
    } else if (bytes.starts_with("\xFF\xFE")) {
        text = Utf16ToUtf8(bytes.substr(2), false);
    } else if (bytes.starts_with("\xFE\xFF")) {
        text = Utf16ToUtf8(bytes.substr(2), true);
    } else if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        // No 8-bit sheet holds a zero byte. UTF-16 without a mark: the high
        // bytes of its ASCII (keywords, digits, quotes, blanks, line ends)
        // are zero and fall on one side, even in a sheet of CJK titles,
        // whose few zero low bytes fall on the other.
        size_t evenZeros = 0, oddZeros = 0;
        for (size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] == 0) ++(i % 2 ? oddZeros : evenZeros);
        const size_t enough = bytes.size() / 16; // an eighth of the characters
        if (oddZeros >= enough && oddZeros >= 4 * evenZeros) {
            text = Utf16ToUtf8(bytes, false);
        } else if (evenZeros >= enough && evenZeros >= 4 * oddZeros) {
            text = Utf16ToUtf8(bytes, true);
        } else {
            problem = LineRef(LineAt(bytes, nul)) + UiText("Engine", "a zero byte: the sheet is neither 8-bit text nor UTF-16");
            return false;
        }
    } else {
        text = LegacyTextToUtf8(bytes, fixedCodePage);
    }
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        problem = LineRef(LineAt(text, nul)) + UiText("Engine", "a NUL character: the sheet is not text");
        return false;
    }
    return true;
}

std::string DecodeSheetText(std::string_view bytes, const std::string& fixedCodePage) {
    std::string text, problem;
    return DecodeSheet(bytes, fixedCodePage, text, problem) ? text : std::string();
}

std::string CodePageOfSetting(int item) {
    const auto& pages = LegacyCodePages();
    return item > 0 && static_cast<size_t>(item) < pages.size() ? pages[static_cast<size_t>(item)] : std::string();
}

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (IsBlank(text.front()) || static_cast<unsigned char>(text.front()) < 32))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || static_cast<unsigned char>(text.back()) < 32))
        text.remove_suffix(1);
    return text;
}

// The first word of a text and what follows it (without the blanks between).
std::string_view FirstWord(std::string_view text, std::string_view* rest = nullptr) {
    text = TrimBlanks(text);
    size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (rest) *rest = TrimBlanks(text.substr(end));
    return text.substr(0, end);
}

// A value as rippers write it: in double quotes (taken whole, blanks and
// all), or bare up to the end of the line.
std::string ValueText(std::string_view rest) {
    rest = TrimBlanks(rest);
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        const size_t close = rest.find('"');
        return std::string(close == std::string_view::npos ? rest : rest.substr(0, close));
    }
    return std::string(rest);
}

// A FILE line's name: quoted, or bare with the file type word after it.
std::string FileNameText(std::string_view rest) {
    rest = TrimBlanks(rest);
    if (!rest.empty() && rest.front() == '"') return ValueText(rest);
    const size_t blank = rest.find_last_of(" \t");
    if (blank != std::string_view::npos) {
        const std::string type = UpperCase(TrimBlanks(rest.substr(blank + 1)));
        if (type == "WAVE" || type == "MP3" || type == "AIFF" || type == "BINARY" || type == "MOTOROLA" ||
            type == "FLAC" || type == "WAV")
            return std::string(TrimBlanks(rest.substr(0, blank)));
    }
    return std::string(rest);
}

int32_t SmallNumber(std::string_view text) {
    int64_t value = 0;
    return ParseDecimal(text, value) && value <= 9999 ? static_cast<int32_t>(value) : -1;
}

} // namespace

CueParse ReadCueText(std::string_view text, bool fromFile, CueSheet& sheet, std::string* problem) {
    sheet = CueSheet{};
    sheet.SingleFile = true;
    auto refuse = [&](size_t line, const std::string& what) {
        if (problem) *problem = LineRef(line) + what;
        return CueParse::Refused;
    };
    const auto lines = SplitLines(text);
    std::string file;       // the FILE line in force
    int trackNo = 0;        // tracks begun
    size_t trackLine = 0;   // the line of the TRACK in progress
    bool open = false;      // a TRACK line waits for its INDEX 01
    int64_t lastStart = -1; // INDEX 01 of the track before, in frames, in `file`
    std::string lastFile;
    int64_t index00 = -1;   // INDEX 00 of the track in progress
    std::string index00File;
    for (size_t l = 0; l < lines.size(); ++l) {
        const size_t lineNo = l + 1;
        std::string_view rest;
        const std::string keyword = UpperCase(FirstWord(lines[l], &rest));
        CueTrack* track = trackNo > 0 && trackNo <= CueSheet::kMaxTracks ? &sheet.Tracks[trackNo - 1] : nullptr;
        if (keyword == "REM") {
            std::string_view remRest;
            const std::string key = UpperCase(FirstWord(rest, &remRest));
            const std::string value = ValueText(remRest);
            // Inside a track they are the track's own; before the first, the disc's.
            if (key == "GENRE") (track ? track->Genre : sheet.Genre) = value;
            else if (key == "DATE") (track ? track->Date : sheet.Date) = value;
            else if (key == "COMMENT") (track ? track->Comment : sheet.Comment) = value;
            else if (key == "DISCNUMBER") sheet.Disc = std::max(0, SmallNumber(value));
            else if (key == "TOTALDISCS") sheet.DiscTotal = std::max(0, SmallNumber(value));
        } else if (keyword == "PERFORMER" || keyword == "TITLE" || keyword == "SONGWRITER") {
            const std::string value = ValueText(rest);
            std::string& into = keyword == "TITLE" ? (track ? track->Title : sheet.Title)
                                : keyword == "PERFORMER" ? (track ? track->Performer : sheet.Performer)
                                                         : (track ? track->Songwriter : sheet.Songwriter);
            into = value;
        } else if (keyword == "FILE") {
            file = FileNameText(rest);
            if (fromFile && sheet.FileName.empty() && trackNo == 0) sheet.FileName = file;
        } else if (keyword == "TRACK") {
            if (open) return refuse(trackLine, UiText("Engine", "the track has no INDEX 01 line"));
            if (trackNo >= CueSheet::kMaxTracks) return CueParse::TooManyTracks;
            ++trackNo;
            open = true;
            trackLine = lineNo;
            index00 = -1;
            CueTrack& begun = sheet.Tracks[trackNo - 1];
            begun.Number = SmallNumber(FirstWord(rest));
            if (begun.Number < 0) return refuse(lineNo, Fill(UiText("Engine", "\"%1\" is not a track number"), {std::string(FirstWord(rest))}));
        } else if (keyword == "INDEX" && track) {
            std::string_view timeRest;
            const int32_t number = SmallNumber(FirstWord(rest, &timeRest));
            const std::string time(FirstWord(timeRest));
            int64_t seconds = 0, frames = 0;
            if (number < 0 || !ParseCueTime(time, seconds, frames))
                return refuse(lineNo, Fill(UiText("Engine", "\"%1\" is not an index"), {std::string(TrimBlanks(lines[l]))}));
            // An embedded sheet's FILE names stand for the one file it is in.
            const std::string& place = fromFile ? file : std::string();
            if (number == 0) {
                track->Index00 = time;
                index00 = frames;
                index00File = place;
            } else if (number == 1 && open) {
                // Times run forward within one file; a track begins after its pregap.
                if (place == lastFile && frames < lastStart)
                    return refuse(lineNo, Fill(UiText("Engine", "the time %1 lies before the track in front of it"), {time}));
                if (index00 >= 0 && index00File == place && index00 > frames)
                    return refuse(lineNo, Fill(UiText("Engine", "the time %1 lies before the track's INDEX 00"), {time}));
                track->Index01 = time;
                track->FileName = file;
                track->Line = static_cast<int32_t>(lineNo);
                lastStart = frames;
                lastFile = place;
                open = false;
                if (fromFile && trackNo > 1 && file != sheet.Tracks[0].FileName) sheet.SingleFile = false;
            }
        }
    }
    if (open) return refuse(trackLine, UiText("Engine", "the track has no INDEX 01 line"));
    sheet.TrackCount = trackNo;
    return CueParse::Ok;
}

CueReader::CueReader(CueSheetTable& table, CueImportHooks hooks) : table_(table), hooks_(std::move(hooks)) {}

int CueReader::ParseIntoSlot(std::string_view text, bool fromFile, const fs::path& source) {
    const std::string refused = Fill(UiText("Engine", "Cannot add the CUE sheet \"%1\": "), {source.string()});
    CueSheet sheet;
    std::string problem;
    const CueParse parsed = ReadCueText(text, fromFile, sheet, &problem);
    if (parsed != CueParse::Ok) {
        if (hooks_.ShowError)
            hooks_.ShowError(refused + (parsed == CueParse::TooManyTracks
                                            ? Fill(UiText("Engine", "it has more than %1 tracks"), {std::to_string(CueSheet::kMaxTracks)})
                                            : problem));
        return -1;
    }
    if (sheet.TrackCount == 0) {
        if (hooks_.ShowError)
            hooks_.ShowError(refused + Fill(UiText("Engine", "none of its %1 lines is a TRACK with an INDEX 01"),
                                            {std::to_string(SplitLines(text).size())}));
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
        if (hooks_.ShowError) hooks_.ShowError(Fill(UiText("Engine", "Cannot add the CUE sheet \"%1\": the file is too large"), {cuePath.string()}));
        return;
    }
    if (!in) {
        if (hooks_.ShowError) {
            std::error_code ec(errno, std::generic_category());
            hooks_.ShowError(Fill(UiText("Engine", "Cannot open file \"%1\". %2"), {cuePath.string(), ec.message()}));
        }
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text, problem;
    if (!DecodeSheet(bytes, codePage_, text, problem)) {
        if (hooks_.ShowError) hooks_.ShowError(Fill(UiText("Engine", "Cannot add the CUE sheet \"%1\": "), {cuePath.string()}) + problem);
        return;
    }
    const int slot = ParseIntoSlot(text, true, cuePath);
    if (slot >= 0) AddCueFileTracks(cuePath, slot);
}

std::string FlacCueSheetText(std::string_view block, int32_t sampleRate) {
    // CUESHEET block: catalogue number (128), lead-in (8), flags (1),
    // reserved (258), track count (1); per track: offset (8), number (1),
    // ISRC (12), flags (1), reserved (13), index count (1); per index:
    // offset (8), number (1), reserved (3). Offsets are in samples.
    if (block.size() < 396 || sampleRate <= 0) return {};
    const unsigned trackCount = ByteAt(block, 395);
    size_t pos = 396;
    std::string text = "FILE \"\" WAVE\n";
    char line[64];
    for (unsigned t = 0; t < trackCount; ++t) {
        if (block.size() - pos < 36) return {};
        const uint64_t trackOffset = BigEndianAt(block, pos, 8);
        const unsigned number = ByteAt(block, pos + 8);
        const unsigned indexCount = ByteAt(block, pos + 35);
        pos += 36;
        if (block.size() - pos < 12 * static_cast<size_t>(indexCount)) return {};
        const bool leadOut = number == 170 || number == 255;
        if (!leadOut) {
            std::snprintf(line, sizeof line, "TRACK %02u AUDIO\n", number);
            text += line;
        }
        for (unsigned i = 0; i < indexCount; ++i, pos += 12) {
            if (leadOut) continue;
            const uint64_t samples = trackOffset + BigEndianAt(block, pos, 8);
            const uint64_t frames = samples * 75 / static_cast<uint64_t>(sampleRate);
            std::snprintf(line, sizeof line, "INDEX %02u %02llu:%02llu:%02llu\n", ByteAt(block, pos + 8),
                          static_cast<unsigned long long>(frames / 75 / 60),
                          static_cast<unsigned long long>(frames / 75 % 60), static_cast<unsigned long long>(frames % 75));
            text += line;
        }
    }
    return text;
}

std::string EmbeddedSheetText(const fs::path& audioPath) {
    TAPETag tag;
    if (tag.ReadFromFile(audioPath) && (!tag.Exists() || tag.Version() == 2000)) {
        std::string text = tag.GetValue("Cuesheet");
        if (!text.empty()) return text;
    }
    const std::string ext = UpperCase(ExtensionOf(audioPath));
    if (ext != ".FLAC" && ext != ".FLA") return {};
    TFLACfile flac;
    if (!flac.ReadFromFile(audioPath)) return {};
    for (const auto& [name, value] : flac.ExtraFields)
        if (name == "CUESHEET" && !value.empty()) return value;
    for (const auto& block : flac.MetaBlocksOther)
        if (block.Type() == 5) return FlacCueSheetText(block.Data, flac.SampleRate);
    return {};
}

bool CueReader::ReadEmbeddedCue(const fs::path& audioPath) {
    const std::string text = EmbeddedSheetText(audioPath);
    if (text.empty()) return false;
    const int slot = ParseIntoSlot(text, false, audioPath);
    if (slot >= 0) AddEmbeddedCueTracks(audioPath, slot);
    return true;
}

namespace {

std::string HiddenTrackCaption() { return "Hidden track"; }

// A sheet's file that is not where it says: the same name in another
// letter case, else the same base name with another audio extension (the
// image re-encoded after the sheet was written).
std::string FindBesideSheet(const fs::path& folder, const fs::path& wanted) {
    std::error_code ec;
    const std::string name = LowerCase(wanted.filename().string());
    const std::string stem = LowerCase(wanted.stem().string());
    std::vector<fs::path> sameStem;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path& candidate = it->path();
        if (LowerCase(candidate.filename().string()) == name) return candidate.string();
        const std::string ext = ExtensionOf(candidate);
        if (LowerCase(candidate.stem().string()) == stem && KindOfExtension(ext) != 0 && UpperCase(ext) != ".CUE")
            sameStem.push_back(candidate);
    }
    if (sameStem.empty()) return {};
    std::sort(sameStem.begin(), sameStem.end());
    return sameStem.front().string();
}

} // namespace

// Names in a sheet are relative to the sheet's own folder, never to the
// current directory; an absolute name stands as it is. Sheets written on
// Windows may separate folders with backslashes, and often name the folder
// the ripper wrote to ("D:\\Rips\\01.wav"): a name not found where it
// points is looked for beside the sheet by its last element.
bool CueReader::Resolve(const fs::path& cuePath, const std::string& name, std::string& resolved) {
    std::string portable = name;
    std::replace(portable.begin(), portable.end(), '\\', '/');
    resolved = fs::path(portable).is_absolute() ? portable : FolderOf(cuePath) + portable;
    if (name.empty()) {
        if (hooks_.ShowInformation) hooks_.ShowInformation(resolved + " not exists");
        return false;
    }
    auto found = [](const fs::path& wanted, std::string& path) {
        std::error_code ec;
        if (fs::is_regular_file(wanted, ec)) {
            path = wanted.string();
            return true;
        }
        const fs::path folder = wanted.parent_path().empty() ? fs::path(".") : wanted.parent_path();
        path = FindBesideSheet(folder, wanted);
        return !path.empty();
    };
    std::string path;
    const fs::path wanted(resolved);
    const std::string beside = FolderOf(cuePath) + wanted.filename().string();
    if (found(wanted, path) || (beside != resolved && found(beside, path))) {
        resolved = path;
        return true;
    }
    if (hooks_.ShowInformation) hooks_.ShowInformation(resolved + " not exists");
    return false;
}

void CueReader::AddTrackRow(const std::string& path, const ProbeResult& probe, int slot, int trackIndex,
                            const TrackSpan& span) {
    CueSheet& sheet = table_[slot];
    CueListRow row;
    if (trackIndex >= 0) {
        CueTrack& track = sheet.Tracks[trackIndex];
        track.Start = span.Start;
        track.Length = span.Length;
        row.Caption = track.Title;
        row.Item.SheetTrack = trackIndex;
        row.Item.TrackNumber = track.Number;
    } else {
        // Audio before the first track's INDEX 01: short stretches are the
        // usual silent gap, longer ones a hidden track worth converting.
        row.Caption = HiddenTrackCaption();
        row.Checked = span.LengthFrames > 4 * 75;
    }
    const std::string ext = ExtensionOf(path);
    row.LengthText = LengthText(span.Length);
    row.SizeText = SizeTextFor(probe.Kind, probe.Duration, path);
    row.TypeText = TypeText(ext);
    row.InfoText = InfoText(probe.SampleRate, probe.Channels, probe.Bits, probe.Codec);
    row.Icon = IconKey(ext);
    row.Item.Kind = probe.Kind;
    row.Item.Duration = probe.Duration;
    row.Item.SampleRate = probe.SampleRate;
    row.Item.Bits = probe.Bits;
    row.Item.Channels = probe.Channels;
    row.Item.Codec = probe.Codec;
    row.Item.FileName = path;
    row.Item.EntryKind = EntryCueTrack;
    row.Item.SheetIndex = slot;
    row.Item.TrackStart = span.Start;
    row.Item.TrackLength = span.Length;
    row.Item.TrackStartFrames = span.StartFrames;
    row.Item.TrackLengthFrames = span.LengthFrames;
    if (hooks_.AddRow) hooks_.AddRow(std::move(row));
}

// Each track of a file runs from its INDEX 01 to the next track's INDEX 01
// in the same file (a pregap is heard at the end of the track before it),
// the last one to the end of the file. Audio in front of the first track of
// the sheet becomes the hidden track; in front of the first track of a later
// file it is that track's pregap and belongs to it. False (after the
// message) when the sheet's times do not fit the file.
bool CueReader::PlanFileRows(int slot, const std::vector<int>& tracks, bool firstFile, const ProbeResult& probe,
                             const std::string& sheetName, const std::string& filePath,
                             std::vector<PlannedTrack>& planned) {
    const CueSheet& sheet = table_[slot];
    const std::string lengthText = LengthText(probe.Duration);
    for (size_t k = 0; k < tracks.size(); ++k) {
        const CueTrack& track = sheet.Tracks[tracks[k]];
        int64_t seconds = 0, frames = 0;
        (void)ParseCueTime(track.Index01, seconds, frames);
        if (static_cast<double>(frames) / 75.0 > probe.Duration + 1e-6 && probe.Duration > 0) {
            if (hooks_.ShowError)
                hooks_.ShowError(Fill(UiText("Engine", "Cannot add the CUE sheet \"%1\": "), {sheetName}) +
                                 LineRef(track.Line) +
                                 Fill(UiText("Engine", "the track starts at %1, past the end of \"%2\" (%3)"),
                                      {track.Index01, filePath, lengthText}));
            return false;
        }
        const std::string start = k == 0 && !firstFile ? std::string("00:00:00") : track.Index01;
        TrackSpan span;
        std::string error;
        const bool ok = k + 1 < tracks.size()
                            ? TrackSeconds(start, sheet.Tracks[tracks[k + 1]].Index01, span, error)
                            : LastTrackSeconds(start, lengthText, span, error);
        if (!ok) {
            if (hooks_.ShowError) hooks_.ShowError(error);
            return false;
        }
        if (k == 0 && firstFile && frames > 0) {
            TrackSpan hidden;
            (void)TrackSeconds("00:00:00", track.Index01, hidden, error);
            planned.push_back({-1, hidden});
        }
        planned.push_back({tracks[k], span});
    }
    return true;
}

void CueReader::AddCueFileTracks(const fs::path& cuePath, int slot) {
    CueSheet& sheet = table_[slot];
    if (sheet.TrackCount == 0) return;
    // The files in sheet order, each with the tracks whose INDEX 01 it holds.
    std::vector<std::pair<std::string, std::vector<int>>> files;
    for (int i = 0; i < sheet.TrackCount; ++i) {
        const std::string& name = sheet.SingleFile ? sheet.Tracks[0].FileName : sheet.Tracks[i].FileName;
        if (files.empty() || files.back().first != name) files.push_back({name, {}});
        files.back().second.push_back(i);
    }
    struct Ready {
        std::string Path;
        ProbeResult Probe;
        std::vector<PlannedTrack> Rows;
    };
    std::vector<Ready> ready;
    for (size_t f = 0; f < files.size(); ++f) {
        Ready r;
        if (!Resolve(cuePath, files[f].first, r.Path)) break;
        if (!probe_.ProbeFile(ExtensionOf(r.Path), r.Path, r.Probe)) break;
        if (!PlanFileRows(slot, files[f].second, f == 0, r.Probe, cuePath.string(), r.Path, r.Rows)) return;
        ready.push_back(std::move(r));
    }
    for (const Ready& r : ready)
        for (const PlannedTrack& row : r.Rows) AddTrackRow(r.Path, r.Probe, slot, row.Track, row.Span);
}

void CueReader::AddEmbeddedCueTracks(const fs::path& audioPath, int slot) {
    CueSheet& sheet = table_[slot];
    if (sheet.TrackCount == 0) return;
    ProbeResult probe;
    const std::string path = audioPath.string();
    if (!probe_.ProbeFile(ExtensionOf(path), path, probe)) return;
    std::vector<int> tracks;
    for (int i = 0; i < sheet.TrackCount; ++i) tracks.push_back(i);
    std::vector<PlannedTrack> rows;
    if (!PlanFileRows(slot, tracks, true, probe, path, path, rows)) return;
    for (const PlannedTrack& row : rows) AddTrackRow(path, probe, slot, row.Track, row.Span);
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
    return {[&list](CueListRow row) {
                // An image and its sheet added together: the image stands
                // for its tracks only, whichever came first.
                list.RemoveWholeFile(row.Item.FileName);
                const bool checked = row.Checked;
                list.AddRow(ToFileRow(std::move(row)));
                if (!checked) {
                    list.SetChecked(list.Count() - 1, false);
                    list.ListClicked(); // counts the marks again
                }
            },
            std::move(showInformation), std::move(showError)};
}

void ConnectCueImport(FileListHooks& hooks, CueReader& reader) {
    hooks.ImportCueSheet = [&reader](const fs::path& sheet) { reader.ReadCueFile(sheet); };
    hooks.ImportEmbeddedCue = [&reader](const fs::path& audio) { (void)reader.ReadEmbeddedCue(audio); };
}

} // namespace kelvora
