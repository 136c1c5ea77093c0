// kelvora-cli: the converter's engine from the command line.
//   kelvora-cli probe FILE|FOLDER...
//     (a folder stands for its files as Add Folder adds them, a CUE sheet
//     or a file carrying one for its tracks: one line per list row, with the
//     row's own length, ending with its file name and caption)
//   kelvora-cli convert --to FORMAT [--out DIR] [--settings FILE]
//                       [--start SEC --end SEC [--invert]] [--join IMAGE] FILE...
//     (a .cue file stands for its tracks; --join joins every file or track
//     into the image IMAGE, in the --to format or the settings' image format,
//     and writes its CUE sheet)
//                       [--split SEC,SEC,...] FILE
//     (--split cuts the one file or CUE track at the given whole seconds
//     from the start of the file into Track1, Track2, ...)
//                       [--replaygain track|album [--album]] FILE...
//     (ReplayGain tags measured on the audio given to the encoder; an album
//     is a folder's files or a CUE image's tracks, with --album the whole run)
//                       [--copy-companions] [--trash-sources] FILE...
//     (--copy-companions: cover pictures, and sheets and logs when the names
//     are kept, go beside the outputs; --trash-sources: each source whose
//     outputs all passed their checks goes to the desktop's trash; every
//     run's log is in the working folder's logs/)
//                       [--dither none|triangular|shaped]
//     (the dither where samples are rounded to fewer bits than they carry)
//                       [--loudness-target LUFS [--loudness-gain track|album [--album]]]
//     (one fixed gain per file, or per album, to that integrated loudness,
//     lowered where the true peak would pass -1 dBTP; a first pass measures)
//   kelvora-cli replaygain [--album] FILE|FOLDER...
//     (ReplayGain tags written into the files themselves; the audio stays)
//   kelvora-cli play [--settings FILE] [--track N] FILE...
//   kelvora-cli tags [--title T] [--artist A] [--album B] [--year Y] [--genre G] [--comment C]
//                    [--track N[/T]] [--disc N[/T]] [--album-artist A] [--composer C] [--cover FILE] FILE...
#include "app/commandlinefiles.h"
#include "app/playcommand.h"
#include "app/tagscommand.h"
#include "audio_backend/libraryversions.h"
#include "catalogue/decoderkind.h"
#include "catalogue/filelist.h"
#include "catalogue/cuereader.h"
#include "catalogue/cuesheettable.h"
#include "catalogue/fileprobe.h"
#include "catalogue/folderscan.h"
#include "conversion/outputnaming.h"
#include "conversion/outputpattern.h"
#include "conversion/spliteditor.h"
#include "conversion/runpaths.h"
#include "entrytags/replaygainfiles.h"
#include "session/convertersession.h"
#include "session/stopsignals.h"
#include "settings/outputformats.h"
#include "settings/settingslists.h"
#include "settings/settingsstore.h"
#include "settings/userfolders.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace kelvora;

namespace {

// The targets' names come from the output format table.
const std::string kUsage = "usage: kelvora-cli probe FILE|FOLDER...\n"
                           "       kelvora-cli convert --to " + OutputFormatNames() + " [--out DIR]\n"
                 "                   [--settings FILE] [--start SEC --end SEC [--invert]] [--join IMAGE] FILE...\n"
                 "       kelvora-cli convert --to FORMAT [--out DIR] [--settings FILE] --split SEC,SEC,... FILE\n"
                 "       kelvora-cli convert --to FORMAT [--out DIR] [--settings FILE]\n"
                 "                   --replaygain track|album [--album] FILE...\n"
                 "       kelvora-cli convert --to FORMAT ... [--copy-companions] [--trash-sources] FILE...\n"
                 "       kelvora-cli convert --to FORMAT ... [--name-pattern PATTERN] [--keep-folders]\n"
                 "                   [--skip-existing] FILE...\n"
                 "       kelvora-cli convert --to FORMAT ... [--dither none|triangular|shaped]\n"
                 "                   [--loudness-target LUFS [--loudness-gain track|album [--album]]] FILE...\n"
                 "       kelvora-cli replaygain [--album] FILE|FOLDER...\n"
                 "       kelvora-cli play [--settings FILE] [--track N] FILE...\n"
                 "       kelvora-cli tags [--title T] [--artist A] [--album B] [--year Y] [--genre G]\n"
                 "                   [--comment C] [--track N[/T]] [--disc N[/T]] [--album-artist A]\n"
                 "                   [--composer C] [--cover FILE] FILE...\n"
                 "       kelvora-cli --help | --version\n"
                 "A FOLDER stands for its supported files and those of its subfolders, a CUE sheet\n"
                 "for its tracks. --name-pattern names outputs by fields such as %artist%, %album%,\n"
                 "%track% and %title%, \"/\" making folders and [ ] leaving out a part whose field is\n"
                 "empty; --keep-folders puts a FOLDER's files into the same subfolders of --out;\n"
                 "--skip-existing leaves an output that is newer than its source and as long as it.\n";

int Usage() {
    std::fputs(kUsage.c_str(), stderr);
    return 2;
}

// A command line that cannot be carried out: what is wrong with it, then the usage.
int UsageError(const std::string& what) {
    std::fprintf(stderr, "kelvora-cli: %s\n", what.c_str());
    return Usage();
}

// SIGINT and SIGTERM cancel the run as the progress dialog's Cancel does
// (the entry being written is removed); a second one ends the process at once.
volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int signo) {
    if (g_signal != 0) _exit(128 + signo);
    g_signal = signo;
}


// The batch's window on a terminal: progress on standard error when it is a
// terminal, messages on standard error.
class ConsoleHost : public HeadlessHost {
public:
    explicit ConsoleHost(bool showProgress) : progress_(showProgress) {}
    void Attach(const ProgressModel* model) { model_ = model; }
    void SetStatus(const std::string& text) override { EndLine(), std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowError(const std::string& message) override {
        EndLine();
        std::fprintf(stderr, "%s: %s\n", Name().c_str(), message.c_str());
    }
    void ShowInformation(const std::string& message) override { EndLine(), std::fprintf(stderr, "%s\n", message.c_str()); }
    // One line, rewritten in place: the file, its percent, the run's
    // percent and, once 5 % of the audio is done, the time left.
    void ProgressChanged() override {
        if (!progress_ || !model_ || !model_->Running() || Name().empty()) return;
        const auto now = std::chrono::steady_clock::now();
        if (!started_) started_ = now;
        const int total = model_->TotalMax() > 0 ? model_->TotalBar() * 100 / model_->TotalMax() : 0;
        char numbers[48];
        std::snprintf(numbers, sizeof numbers, " %3d%%  total %3d%%", model_->OneBar(), total);
        std::string text = Name() + numbers;
        const int left = model_->SecondsLeft(std::chrono::duration<double>(now - *started_).count());
        if (left >= 0) text += "  time left " + ClockText(left);
        if (text == line_) return;
        // Spaces over what a longer line before left on the terminal.
        const size_t width = text.size();
        if (text.size() < line_.size()) text.append(line_.size() - text.size(), ' ');
        std::fprintf(stderr, "\r%s", text.c_str());
        std::fflush(stderr);
        line_ = text.substr(0, width);
    }
    void EndLine() {
        if (progress_ && !line_.empty()) std::fprintf(stderr, "\n");
        line_.clear();
    }

private:
    std::string Name() const {
        static const std::string prefix = "Convert File:";
        std::string text = model_ ? model_->FileText() : std::string();
        return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
    }
    bool progress_;
    const ProgressModel* model_ = nullptr;
    std::string line_; // on the terminal now
    std::optional<std::chrono::steady_clock::time_point> started_;
};

bool ProbeEntry(FileProbe& probe, const fs::path& path, TAudioItem& item, ProbeResult& result) {
    if (!probe.ProbeFile(ExtensionOf(path), path, result)) return false;
    std::error_code ec;
    item = WholeFileItem(fs::absolute(path, ec).string(), result);
    return true;
}

void PrintFacts(DecoderKind kind, double duration, int rate, int channels, int bits, const std::string& codec,
                const std::string& lengthText, const std::string& sizeText) {
    std::printf("%d\t%.3f\t%d\t%d\t%d\t%s\t%s\t%s", kind, duration, rate, channels, bits, lengthText.c_str(),
                sizeText.c_str(), InfoText(rate, channels, bits, codec).c_str());
}

// A folder, a CUE sheet or a file carrying one: the rows the list makes of
// it (a folder's files as Add Folder adds them, a sheet's tracks), one line
// per row with the row's file name and caption last. False when a sheet
// could not be read.
bool ProbeAsList(const std::vector<AddSource>& sources) {
    CueSheetTable sheets;
    FileList list;
    bool clean = true;
    auto message = [&clean](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()), clean = false; };
    CueReader reader(sheets, ListImportHooks(list, message, message));
    ConnectCueImport(list.Hooks(), reader);
    FolderScan scan(sources);
    scan.RunToEnd(list);
    for (size_t i = 0; i < list.Count(); ++i) {
        const FileRow& row = list.Row(i);
        const TAudioItem& item = *row.Item;
        PrintFacts(item.Kind, EntryAudioSeconds(item), item.SampleRate, item.Channels, item.Bits, item.Codec,
                   row.Columns[FileRow::Length],
                   row.Columns[FileRow::Size]);
        std::printf("\t%s\t%s\n", item.FileName.c_str(), row.Caption.c_str());
    }
    return clean;
}

int Probe(const std::vector<std::string>& files) {
    if (files.empty()) return UsageError("probe needs a file");
    FileProbe probe;
    int status = 0;
    for (const auto& file : files) {
        std::error_code ec;
        if (fs::is_directory(file, ec)) {
            if (!ProbeAsList(FolderSources(file))) status = 1;
            continue;
        }
        if (!fs::exists(file, ec)) {
            std::fprintf(stderr, "%s: not found\n", file.c_str());
            status = 1;
            continue;
        }
        if (UpperCase(ExtensionOf(file)) == ".CUE" || HasEmbeddedCueSheet(file)) {
            if (!ProbeAsList(FileSources({fs::absolute(file, ec).lexically_normal().string()}))) status = 1;
            continue;
        }
        TAudioItem item;
        ProbeResult r;
        if (const std::string unreadable = UnreadableReason(file); !unreadable.empty()) {
            std::fprintf(stderr, "%s\n", unreadable.c_str());
            status = 1;
            continue;
        }
        if (!ProbeEntry(probe, file, item, r)) {
            std::printf("%s\tnot supported\n", file.c_str());
            status = 1;
            continue;
        }
        PrintFacts(r.Kind, r.Duration, r.SampleRate, r.Channels, r.Bits, r.Codec, LengthText(r.Duration),
                   SizeTextFor(r.Kind, r.Duration, file));
        std::printf("\n");
        if (const std::string gains = ReplayGainSummary(ReadReplayGain(file)); !gains.empty())
            std::printf("\tReplayGain: %s\n", gains.c_str());
    }
    return status;
}

// replaygain [--album] FILE|FOLDER...: the files' own tags get their
// ReplayGain values; an album is a folder's files, with --album all of them.
int ReplayGain(const std::vector<std::string>& args) {
    bool wholeRun = false;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--album") wholeRun = true;
        else if (args[i] == "--") names.insert(names.end(), args.begin() + static_cast<long>(i) + 1, args.end()), i = args.size();
        else if (!args[i].empty() && args[i][0] == '-' && args[i] != "-") return UsageError("unknown option '" + args[i] + "'");
        else names.push_back(args[i]);
    }
    if (names.empty()) return UsageError("replaygain needs a file");
    int status = 0;
    std::vector<fs::path> files;
    for (const std::string& name : names) {
        std::error_code ec;
        if (fs::is_directory(name, ec)) {
            // A folder's files that take the tags (its WAV files stay as they are).
            WalkFolder(name, true, [&](const std::string& path) {
                if (TakesReplayGain(path)) files.emplace_back(path);
                return true;
            });
        } else if (fs::exists(name, ec)) {
            files.emplace_back(name);
        } else {
            std::fprintf(stderr, "%s: not found\n", name.c_str());
            status = 1;
        }
    }
    const bool progress = isatty(STDERR_FILENO) != 0;
    ReplayGainFileHooks hooks;
    hooks.Progress = [&](size_t index, size_t count, int percent) {
        if (progress) std::fprintf(stderr, "\r%zu/%zu %3d%%", index + 1, count, percent);
    };
    hooks.Cancelled = [] { return g_signal != 0; };
    const auto outcomes = CalculateReplayGain(
        files, wholeRun ? ReplayGainGrouping::WholeRun : ReplayGainGrouping::FolderOrImage, hooks);
    if (progress && !files.empty()) std::fprintf(stderr, "\n");
    for (const ReplayGainFileOutcome& outcome : outcomes) {
        if (!outcome.Ok) {
            if (!outcome.Message.empty()) std::fprintf(stderr, "%s\n", outcome.Message.c_str());
            status = 1;
        } else if (!outcome.Values.Empty()) {
            std::printf("%s\t%s\n", outcome.File.c_str(), ReplayGainSummary(outcome.Values).c_str());
        } else {
            std::printf("%s\t%s\n", outcome.File.c_str(), outcome.Message.c_str());
        }
    }
    if (g_signal != 0) return 128 + g_signal;
    return status;
}

std::optional<int> TargetOfName(const std::string& name) {
    const OutputFormat* format = FindOutputFormatNamed(name);
    return format ? std::optional<int>(format->Target) : std::nullopt;
}

bool ParseSeconds(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end && *end == 0 && end != text && value >= 0;
}

void WaitForRun(ConverterSession& session);

// --join: every row of the list into one image, and its sheet.
bool Join(const fs::path& image, std::optional<int> target, ConverterSession& session, ConsoleHost& host) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(image, ec).lexically_normal();
    if (!session.Join(absolute, target ? *target : session.CurrentSettings().CueImageTarget())) return false;
    WaitForRun(session);
    const CueCommandResult& result = session.LastJob().Cue;
    host.EndLine();
    if (!result.Image.empty()) std::printf("%s\n", result.Image.c_str());
    if (!result.Sheet.empty() && result.Sheet != result.Image) std::printf("%s\n", result.Sheet.c_str());
    return result.Complete;
}

// The job's end; the first SIGINT or SIGTERM cancels it as the progress
// dialog's Cancel does.
void WaitForRun(ConverterSession& session) {
    session.WaitForJob([&session] {
        if (g_signal != 0) session.Cancel();
    });
}

// "60,120,180": whole seconds above 0.
bool ParseSplitPoints(const char* text, std::vector<int32_t>& points) {
    points.clear();
    const std::string list = text;
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        const std::string item = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (item.empty() || item.size() > 9 || item.find_first_not_of("0123456789") != std::string::npos) return false;
        const int32_t seconds = std::stoi(item);
        if (seconds <= 0) return false;
        points.push_back(seconds);
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

// --split: the one row cut at the points, as the split editor and the
// Convert command of split mode would do it.
bool Split(const std::vector<int32_t>& points, int target, ConverterSession& session, ConsoleHost& host) {
    if (session.List().Count() != 1) {
        std::fprintf(stderr, "kelvora-cli: --split takes one file or CUE track\n");
        return false;
    }
    session.SplitAudio(0);
    if (!session.Split(target, points)) return false;
    WaitForRun(session);
    host.EndLine();
    const JobOutcome& run = session.LastJob();
    for (const std::string& output : run.SplitOutputs) std::printf("%s\n", output.c_str());
    return run.SplitComplete && run.SplitOutputs.size() == points.size() + 1;
}

// --start/--end: the selection (or all but it) of every file, each into its
// own output, under one run guard.
BatchResult ConvertSelections(ConverterSession& session, int target, double start, double end, bool invert) {
    SelectionRequest request;
    request.TargetFormat = target;
    request.Entries = CheckedEntries(session.List());
    request.Start = start;
    request.End = end;
    request.SelectedPart = !invert;
    if (request.Entries.empty() || !session.ConvertSelection(request)) return {};
    WaitForRun(session);
    return session.LastJob().Batch;
}

BatchResult ConvertBatch(ConverterSession& session, int target) {
    if (!session.Convert(target)) return {};
    WaitForRun(session);
    return session.LastJob().Batch;
}

int Convert(int argc, char** argv) {
    std::optional<int> target;
    fs::path outDir = ".";
    std::optional<fs::path> settingsFile;
    std::optional<double> start, end;
    bool invert = false;
    std::optional<fs::path> joinImage;
    std::optional<std::vector<int32_t>> splitPoints;
    std::optional<std::string> replayGain;
    bool wholeRunAlbum = false;
    bool trashSources = false, copyCompanions = false;
    bool skipExisting = false, keepFolders = false;
    std::optional<std::string> namePattern;
    std::optional<int> dither;
    std::optional<int> loudnessTarget;
    std::optional<std::string> loudnessGain;
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        auto bad = [&](const char* v) {
            return UsageError(v ? "invalid value for " + arg + ": '" + v + "'" : arg + " needs a value");
        };
        if (arg == "--to") {
            const char* v = value();
            if (!v || !(target = TargetOfName(v))) return bad(v);
        } else if (arg == "--out") {
            const char* v = value();
            if (!v || !*v) return bad(v);
            outDir = v;
        } else if (arg == "--settings") {
            const char* v = value();
            if (!v || !*v) return bad(v);
            settingsFile = v;
        } else if (arg == "--start" || arg == "--end") {
            const char* v = value();
            double seconds = 0;
            if (!v || !ParseSeconds(v, seconds)) return bad(v);
            (arg == "--start" ? start : end) = seconds;
        } else if (arg == "--invert") {
            invert = true;
        } else if (arg == "--join") {
            const char* v = value();
            if (!v || !*v) return bad(v);
            joinImage = v;
        } else if (arg == "--split") {
            const char* v = value();
            std::vector<int32_t> points;
            if (!v || !ParseSplitPoints(v, points)) return bad(v);
            splitPoints = std::move(points);
        } else if (arg == "--replaygain") {
            const char* v = value();
            if (!v || (std::string(v) != "track" && std::string(v) != "album")) return bad(v);
            replayGain = v;
        } else if (arg == "--album") {
            wholeRunAlbum = true;
        } else if (arg == "--trash-sources") {
            trashSources = true;
        } else if (arg == "--copy-companions") {
            copyCompanions = true;
        } else if (arg == "--skip-existing") {
            skipExisting = true;
        } else if (arg == "--keep-folders") {
            keepFolders = true;
        } else if (arg == "--name-pattern") {
            const char* v = value();
            if (!v || !OutputPatternError(v).empty()) {
                if (v && *v) std::fprintf(stderr, "kelvora-cli: %s\n", OutputPatternError(v).c_str());
                return bad(v);
            }
            namePattern = v;
        } else if (arg == "--loudness-target") {
            const char* v = value();
            char* end = nullptr;
            const long lufs = v ? std::strtol(v, &end, 10) : 0;
            if (!v || end == v || *end || lufs < ranges::spinloudtarget.lo || lufs > ranges::spinloudtarget.hi)
                return bad(v);
            loudnessTarget = static_cast<int>(lufs);
        } else if (arg == "--loudness-gain") {
            const char* v = value();
            if (!v || (std::string(v) != "track" && std::string(v) != "album")) return bad(v);
            loudnessGain = v;
        } else if (arg == "--dither") {
            const char* v = value();
            const std::string kind = v ? v : "";
            if (kind == "none") dither = 0;
            else if (kind == "triangular") dither = 1;
            else if (kind == "shaped") dither = 2;
            else return bad(v);
        } else if (arg == "--") {
            for (++i; i < argc; ++i) files.emplace_back(argv[i]);
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return UsageError("unknown option '" + arg + "'");
        } else {
            files.push_back(arg);
        }
    }
    if (loudnessGain && !loudnessTarget) return UsageError("--loudness-gain goes with --loudness-target");
    if (loudnessTarget && (joinImage || start || splitPoints))
        return UsageError("--loudness-target goes with whole-file conversions");
    if (replayGain && loudnessGain && *replayGain != *loudnessGain)
        return UsageError("--replaygain and --loudness-gain take one grouping: both track or both album");
    if (wholeRunAlbum && loudnessGain && *loudnessGain == "track")
        return UsageError("--album makes one album of the run: it goes with --loudness-gain album");
    if (wholeRunAlbum && replayGain && *replayGain == "track")
        return UsageError("--album makes one album of the run: it goes with --replaygain album");
    if ((replayGain || wholeRunAlbum) && (joinImage || start || splitPoints))
        return UsageError("--replaygain and --album go with whole-file conversions");
    if (!target && !joinImage) return UsageError("convert needs --to FORMAT (or --join IMAGE)");
    if (files.empty()) return UsageError("convert needs a file");
    if (start.has_value() != end.has_value()) return UsageError("--start and --end go together");
    if (invert && !start) return UsageError("--invert needs --start and --end");
    if (joinImage && start) return UsageError("--join takes whole files, not --start/--end");
    if (splitPoints && (!target || start || joinImage)) return UsageError("--split needs --to and no --start or --join");
    if (start && *end <= *start) {
        std::fprintf(stderr, "kelvora-cli: --end must lie after --start\n");
        return 2;
    }

    // A settings file that was named must be there: a mistyped path would
    // otherwise run silently with the defaults.
    if (settingsFile) {
        std::error_code sec;
        if (!fs::is_regular_file(*settingsFile, sec) || access(settingsFile->c_str(), R_OK) != 0) {
            const int error = sec ? sec.value() : (errno != 0 ? errno : ENOENT);
            const std::string reason = fs::exists(*settingsFile, sec) && !fs::is_regular_file(*settingsFile, sec)
                                           ? std::string("not a file")
                                           : std::strerror(error);
            std::fprintf(stderr, "kelvora-cli: cannot read settings file \"%s\": %s\n", settingsFile->c_str(),
                         reason.c_str());
            return 2;
        }
    }
    Settings settings = LoadSettings(settingsFile ? *settingsFile : fs::path(SettingsFilePath()), DefaultSettings());
    std::error_code ec;
    // --out is the output folder; the batch creates it and names the files
    // in it by the settings' naming rule.
    settings.efolder = fs::absolute(outDir, ec).lexically_normal().string();
    if (trashSources) settings.ctrashsources = true;
    if (copyCompanions) settings.ccopycompanions = true;
    if (skipExisting) settings.existingcom = 2;
    if (keepFolders) settings.ckeepfolders = true;
    if (namePattern) {
        settings.namecom = 3;
        settings.enamepattern = *namePattern;
    }
    if (dither) settings.dithercom = *dither;
    if (loudnessTarget) {
        settings.cnorm = true;
        settings.normmodecom = 1;
        settings.loudtargetcom = static_cast<int>(items::loudtarget.size()) - 1;
        settings.spinloudtarget = *loudnessTarget;
        // One gain per track unless asked for albums.
        const std::string grouping = loudnessGain ? *loudnessGain : replayGain ? *replayGain : "track";
        settings.replaygainalbumcom = static_cast<int>(wholeRunAlbum        ? ReplayGainGrouping::WholeRun
                                                       : grouping == "album" ? ReplayGainGrouping::FolderOrImage
                                                                             : ReplayGainGrouping::TrackOnly);
    }
    if (replayGain || (wholeRunAlbum && !loudnessTarget)) {
        settings.creplaygain = true;
        settings.replaygainalbumcom = static_cast<int>(
            wholeRunAlbum                 ? ReplayGainGrouping::WholeRun
            : *replayGain == "album" ? ReplayGainGrouping::FolderOrImage
                                          : ReplayGainGrouping::TrackOnly);
    }

    ConsoleHost host(isatty(STDERR_FILENO) != 0);
    ConverterSession session(host);
    // Within the rules between keys, as the options dialog's changes.
    session.ApplySettings(settings);
    host.Attach(&session.Progress());
    // The files become the list's rows, all checked, as if added one by one;
    // a .cue file (or a file with a sheet in its APE tag) adds its tracks.
    int status = AddCommandLineFiles(session, files) ? 0 : 1;
    if (session.CueFailures() > 0) status = 1;
    if (joinImage) return Join(*joinImage, target, session, host) && session.TagFailures() == 0 ? status : 1;
    if (splitPoints) return Split(*splitPoints, *target, session, host) ? status : 1;

    const BatchResult result =
        start ? ConvertSelections(session, *target, *start, *end, invert) : ConvertBatch(session, *target);
    host.EndLine();
    for (const BatchEntryResult& entry : result.Entries) {
        if (entry.Outcome == EntryOutcome::Finished) std::printf("%s\n", entry.Output.c_str());
        if (entry.Outcome == EntryOutcome::Skipped)
            std::fprintf(stderr, "kelvora-cli: skipped %s: %s%s%s\n", entry.Source.c_str(), entry.Reason.c_str(),
                         entry.Output.empty() ? "" : ", ", entry.Output.c_str());
    }
    if (result.Ended != BatchResult::End::NotStarted)
        std::fprintf(stderr, "kelvora-cli: %s\n", CountsText(result.Counts()).c_str());
    if (!result.AllFinished()) status = 1;
    // What went wrong with which file, in one place.
    if (status != 0 && !session.Progress().LogPath().empty())
        std::fprintf(stderr, "The run's log: %s\n", session.Progress().LogPath().c_str());
    if (g_signal != 0) return 128 + g_signal;
    return session.TagFailures() > 0 ? 1 : status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string first = argv[1];
    if (first == "--help" || first == "-h" || first == "help") {
        std::fputs(kUsage.c_str(), stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("kelvora-cli %s\n", KELVORA_VERSION);
        for (const LinkedLibrary& library : LinkedLibraryVersions())
            std::printf("%s %s\n", library.name.c_str(), library.version.c_str());
        return 0;
    }
    InstallStopSignals(OnSignal);
    if (const LibraryVersionCheck check = CheckLibraryVersions(); !check.ok) {
        std::fprintf(stderr, "kelvora-cli: %s\n", check.message.c_str());
        return 1;
    }
    std::string command = argv[1];
    if (command == "probe") return Probe(std::vector<std::string>(argv + 2, argv + argc));
    if (command == "convert") return Convert(argc - 2, argv + 2);
    if (command == "replaygain") return ReplayGain(std::vector<std::string>(argv + 2, argv + argc));
    if (command == "play") {
        const int status = RunPlayCommand(std::vector<std::string>(argv + 2, argv + argc));
        return status == 2 ? Usage() : status;
    }
    if (command == "tags") {
        const TagsCommandResult result = RunTagsCommand(std::vector<std::string>(argv + 2, argv + argc));
        if (result.Status == 2) return Usage();
        std::fputs(result.Out.c_str(), stdout);
        std::fputs(result.Err.c_str(), stderr);
        return result.Status;
    }
    return UsageError("unknown command '" + command + "'");
}
