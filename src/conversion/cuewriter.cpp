#include "conversion/cuewriter.h"

#include "conversion/outputnaming.h"
#include "conversion/runpaths.h"
#include "conversion/stagedoutput.h"
#include "encoding/textcodec.h"
#include "encoding/uitext.h"
#include "tags/tapetag.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

std::string Q(const std::string& text) { return "\"" + text + "\""; }

// A title or performer as a quoted sheet value that reads back as itself: a
// double quote would end the value early and a line break would start a
// line of its own, so quotes become typographic ones and control
// characters (line breaks, tabs) blanks.
std::string QText(const std::string& text) {
    std::string value;
    value.reserve(text.size());
    bool open = true;
    for (const char c : text) {
        if (c == '"') {
            value += open ? "\u201C" : "\u201D";
            open = !open;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') {
            value += ' ';
        } else {
            value += c;
        }
    }
    return Q(value);
}

class SheetText {
public:
    void Line(const std::string& line) { text_ += line + "\r\n"; }
    void Header() {
        Line("REM COMMENT " + Q("Brimtone"));
        Line("REM DATE 2008");
        Line("REM GENRE Other");
        Line("PERFORMER " + Q("Artist"));
        Line("TITLE " + Q("Title"));
    }
    void Track(int number) {
        char line[32];
        std::snprintf(line, sizeof line, "  TRACK %.2d AUDIO", number);
        Line(line);
    }
    // TITLE (the title tag, else the caption) and PERFORMER when tagged.
    void TitleAndPerformer(const SheetEntry& entry, const EntryTagReader& tags) {
        const EntryTags t = tags ? tags(entry) : EntryTags{};
        std::string title = t.Title;
        if (title.empty()) {
            title = entry.Caption;
            // A file's caption loses its extension; a track's caption is its
            // title, which may hold a full stop of its own ("Vol. 2").
            if (entry.Item.EntryKind != EntryCueTrack) {
                const auto dot = title.rfind('.');
                if (dot != std::string::npos && dot > 0) title.erase(dot);
            }
        }
        Line("    TITLE " + QText(title));
        if (!t.Artist.empty()) Line("    PERFORMER " + QText(t.Artist));
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

std::string WithCueExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".cue";
    return path.substr(0, dot) + ".cue";
}

} // namespace

std::string CueTimeText(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
    // In ten-thousandths, so that the halves of a frame are seen exactly.
    const auto q = static_cast<int64_t>(std::llround(seconds * 10000.0));
    int64_t whole = q / 10000;
    const int64_t scaled = (q % 10000) * 75;
    int64_t frames = scaled / 10000;
    const int64_t rest = scaled % 10000;
    if (rest * 2 > 10000 || (rest * 2 == 10000 && frames % 2 == 1)) ++frames;
    // A fraction just below a whole second rounds up to the next second, not to frame 75.
    if (frames == 75) {
        frames = 0;
        ++whole;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60), static_cast<long long>(frames));
    return text;
}

double EntryJoinSeconds(const TAudioItem& item) {
    if (item.EntryKind != EntryCueTrack) return item.Duration;
    const double start = static_cast<double>(item.TrackStartFrames) / 75.0;
    if (item.TrackLengthFrames < 0) return std::max(0.0, item.Duration - start);
    return std::min(static_cast<double>(item.TrackLengthFrames) / 75.0, std::max(0.0, item.Duration - start));
}

std::string JoinSheetText(const std::string& imageName, const std::vector<SheetEntry>& entries,
                          const Settings& settings, const EntryTagReader& tags, const std::vector<double>& seconds) {
    SheetText sheet;
    sheet.Header();
    // The image's real name: the image gets the target's extension and may
    // have been numbered, and the sheet has to open it.
    sheet.Line("FILE " + Q(imageName) + " WAVE");
    double t = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
        sheet.Track(static_cast<int>(k + 1));
        sheet.TitleAndPerformer(entries[k], tags);
        if (k == 0) {
            sheet.Line("    INDEX 01 00:00:00");
            continue;
        }
        t += k - 1 < seconds.size() ? seconds[k - 1] : EntryJoinSeconds(entries[k - 1].Item);
        if (settings.ccuegrap) {
            sheet.Line("    INDEX 00 " + CueTimeText(t));
            t += settings.ecuegrap;
        }
        sheet.Line("    INDEX 01 " + CueTimeText(t));
    }
    return sheet.Text();
}

std::string FileListSheetText(const std::vector<SheetEntry>& entries, Settings& settings,
                              const EntryTagReader& tags) {
    SheetText sheet;
    sheet.Header();
    const int format = settings.CueImageTarget();
    // The names the batch will give the files: around the sources and each other.
    RunPaths paths;
    for (const SheetEntry& entry : entries) paths.AddSource(entry.Item.FileName);
    for (size_t k = 0; k < entries.size(); ++k) {
        const SheetEntry& entry = entries[k];
        const std::string base = EntryNameBase(entry.Item, entry.Caption, settings);
        const OutputPathResult out = OutputPathFor(base, format, settings, static_cast<int>(k), entry.Item.FileName,
                                                   [&paths](const std::string& path) { return paths.Taken(path); });
        paths.AddOutput(out.path);
        sheet.Line("FILE " + Q(fs::path(out.path).filename().string()) + " WAVE");
        sheet.Track(static_cast<int>(k + 1));
        sheet.TitleAndPerformer(entry, tags);
        sheet.Line("    INDEX 01 00:00:00");
    }
    return sheet.Text();
}

std::string SplitSheetText(const std::string& fileName, const std::vector<double>& points) {
    SheetText sheet;
    sheet.Header();
    sheet.Line("FILE " + Q(fileName) + " WAVE");
    for (size_t k = 1; k <= points.size() + 1; ++k) {
        sheet.Track(static_cast<int>(k));
        char title[16];
        std::snprintf(title, sizeof title, "%.2d", static_cast<int>(k));
        sheet.Line("    TITLE " + Q(title));
        sheet.Line("    PERFORMER " + Q("Brimtone"));
        sheet.Line("    INDEX 01 " + (k == 1 ? std::string("00:00:00") : CueTimeText(points[k - 2])));
    }
    return sheet.Text();
}

SheetWriteResult SaveSheetText(const fs::path& path, const std::string& text, bool replace) {
    SheetWriteResult result;
    result.path = path.string();
    std::string bytes = Utf8ToCp1252(text);
    if (Cp1252ToUtf8(bytes) != text) bytes = "\xEF\xBB\xBF" + text;
    StagedOutput sheet;
    if (!sheet.Begin(path, &result.error) || !sheet.WriteWork(bytes, &result.error) ||
        !sheet.Place(replace, &result.error))
        return result;
    result.path = sheet.Final().string();
    return result;
}

SheetWriteResult WriteJoinSheet(const fs::path& image, const std::vector<SheetEntry>& entries,
                                const Settings& settings, const EntryTagReader& tags,
                                const std::vector<double>& seconds) {
    const std::string text = JoinSheetText(image.filename().string(), entries, settings, tags, seconds);
    if (!settings.CueSheetInsideImage()) return SaveSheetText(WithCueExtension(image.string()), text);
    SheetWriteResult result;
    result.path = image.string();
    TAPETag tag;
    if (!tag.ReadFromFile(image)) {
        result.error = Fill(UiText("Engine", "Cannot open file \"%1\". %2"), {image.string(), tag.Error()});
        return result;
    }
    // The item holds the lines joined with CR LF: no line end after the last.
    tag.SetValue("Cuesheet", std::string_view(text).substr(0, text.size() - 2));
    if (!tag.SaveToFile(image))
        result.error = Fill(UiText("Engine", "Cannot save the CUE sheet into \"%1\". %2"), {image.string(), tag.Error()});
    return result;
}

SheetWriteResult WriteFileListSheet(const std::vector<SheetEntry>& entries, Settings& settings,
                                    const EntryTagReader& tags) {
    const std::string text = FileListSheetText(entries, settings, tags);
    settings.efolder = IncludeTrailingSlash(settings.efolder);
    if (!ForceFolders(settings.efolder)) return {settings.efolder, Fill(UiText("Engine", "Cannot create %1"), {settings.efolder})};
    return SaveSheetText(WithCueExtension(settings.efolder + settings.ecuename), text);
}

SheetWriteResult WriteSplitSheet(const fs::path& splitFile, const std::vector<double>& points) {
    // Beside the user's own files: a sheet already there (often the image's
    // real one) is never replaced.
    return SaveSheetText(WithCueExtension(splitFile.string()), SplitSheetText(splitFile.string(), points), false);
}

} // namespace kelvora
