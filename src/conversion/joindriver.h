#pragma once
// The join: every checked entry, one after another, through one mixer into
// one image file, with an optional gap of digital silence between them; CUE
// tracks are taken as their exact ranges. Also the "Convert to CUE" command
// that picks between the join, the file-list sheet with its batch, and the
// split sheet.
#include "audio_backend/mixer.h"
#include "catalogue/filelist.h"
#include "conversion/cuewriter.h"
#include "conversion/pipeline.h"
#include "settings/settings.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvora {

enum class JoinOutcome { Finished, Cancelled, Failed };

struct JoinResult {
    JoinOutcome Outcome = JoinOutcome::Failed;
    // The entries that are in the image (an entry that could not be opened
    // is not), and the length each takes there in seconds: what was mixed,
    // or for entries a Cancel left out, their own length.
    std::vector<SheetEntry> Joined;
    std::vector<double> Seconds;
};

class JoinDriver {
public:
    // The progress dialog is the pipeline's ConversionUi.
    explicit JoinDriver(Pipeline& pipeline);

    // Joins the entries into the image path in the target format; gapSeconds
    // 0 for no gap. A failed or cancelled join leaves no image; while another
    // run holds the guard nothing starts (Failed, nothing joined).
    JoinResult Join(const std::vector<SheetEntry>& entries, const std::filesystem::path& image, int targetFormat,
                    double gapSeconds);

    // Opens one entry for the join ("Error creating stream!" on failure); a
    // CUE track is positioned at its start and closed exactly at its end.
    std::unique_ptr<Channel> OpenJoinSource(const TAudioItem& entry);

private:
    // The join on the calling thread, with the guard held.
    JoinResult JoinHere(const std::vector<SheetEntry>& entries, const std::filesystem::path& image, int targetFormat,
                        double gapSeconds);
    // Runs inside the mixer's read when it has run out of sources.
    void JoinNext(MixerChannel& mixer);
    // Opens entries from JoinIndex on until one opens; null when none is left.
    std::unique_ptr<Channel> OpenFromIndex();
    int Percent() const;
    // The most frames the image can hold: the entries from `first` on (the
    // first of them open as current_), each opened to measure it, at the
    // output rate, with the gaps between them; -1 when one cannot be
    // measured (or a Cancel came).
    int64_t ImageFramesAtMost(size_t first, int64_t gapFrames);
    // The gauge's share of the entries before the current one that are in the image.
    int JoinedShare() const { return std::max(0, static_cast<int>(JoinIndex) - skipped_) * 100; }
    JoinOutcome Pull();

    Pipeline& pipeline_;
    const std::vector<SheetEntry>* JoinEntries = nullptr;
    size_t JoinIndex = 0;
    int64_t GapBytes = 0;
    double JoinTrackLength = 0; // seconds of the CUE track last opened
    // The source being mixed (owned by the mixer) and its range in its own bytes.
    Channel* current_ = nullptr;
    int64_t trackStart_ = 0, trackEnd_ = 0;
    bool currentIsTrack_ = false;
    std::vector<bool> opened_;
    int skipped_ = 0; // entries that could not be opened
    std::vector<double> seconds_;
};

// What "Convert to CUE" needs from the main window.
struct CueCommand {
    Settings* settings = nullptr;
    std::vector<SheetEntry> Checked; // the checked entries in list order
    EntryTagReader Tags;
    bool SplitMode = false;
    std::filesystem::path SplitFile;  // the split entry's file
    std::vector<double> SplitPoints;  // its checked points in list order
    // The batch Convert command for a target format; true when every entry
    // of it was finished.
    std::function<bool(int targetFormat)> RunBatch;
};

// The checked rows of the list in list order, as the sheet writers and the join take them.
std::vector<SheetEntry> CheckedEntries(const FileList& list);

struct CueCommandResult {
    std::string Image; // the joined image, empty when there is none
    std::string Sheet; // the sheet file, or the image holding it; empty when none was written
    bool Complete = false; // the sheet was written and nothing failed or was cancelled
};

// ConverttoCUE1Click's engine part. Refused (nothing written) while another
// run holds the guard.
CueCommandResult ConverttoCUE(CueCommand& command, JoinDriver& driver, ConversionUi& ui);

} // namespace kelvora
