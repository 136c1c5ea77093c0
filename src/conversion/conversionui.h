#pragma once
// The two sides of a conversion's user interface.
//
// ProgressHost is what the main window provides: the status bar, message
// boxes, the player, its own enabled state, the file manager and the split
// editor. The main window implements it; kelvora-cli has a console version.
//
// ConversionUi is the progress dialog as the pipeline and the drivers see
// it: its caption and file line, the two gauges, showing it, and the run
// guard that every driver holds for the length of its run. ProgressModel
// implements it over a ProgressHost; a job's work writes into a JobUi,
// which posts it all to the owner's thread.
//
// Every operation but the entry reports is pure: an implementation that
// forgets one does not build.
#include "encoding/uitext.h"

#include <string>

namespace kelvora {

// The progress dialog's file line for the file of that name.
inline std::string FileCaption(const std::string& name) { return UiText("Engine", "Convert File:") + name; }

// Skipped: the entry holds nothing to convert (a CUE track of no length);
// a message said so, nothing was made, and that is no failure.
enum class EntryOutcome { Finished, Cancelled, Abandoned, Skipped };

class ProgressHost {
public:
    virtual ~ProgressHost() = default;
    virtual void SetStatus(const std::string& text) = 0; // status-bar panel 0
    virtual void ShowError(const std::string& message) = 0;
    virtual void ShowInformation(const std::string& message) = 0;
    virtual void StopPlayer() = 0;
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    virtual void OpenFolder(const std::string& folder) = 0; // the file manager, on OK
    virtual void CloseSplitEditor() = 0;
    virtual void ProgressChanged() = 0; // the dialog's state changed: redraw it
};

// A host with no window: what a console or a worker does not show (the
// window's own operations) does nothing. Messages are the deriving class's
// to show; the interface itself stays pure, so a window cannot forget one.
class HeadlessHost : public ProgressHost {
public:
    void StopPlayer() override {}
    void SetMainWindowEnabled(bool) override {}
    void OpenFolder(const std::string&) override {}
    void CloseSplitEditor() override {}
    void ProgressChanged() override {}
};

class ConversionUi {
public:
    virtual ~ConversionUi() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetFileCaption(const std::string& text) = 0; // FileCaption(name)
    virtual void SetOneBar(int percent) = 0;                  // the current entry
    virtual void SetTotalBar(int position) = 0;               // the whole batch, 100 per entry
    virtual void SetTotalMax(int maximum) = 0;
    virtual void LowerTotalMax(int amount) = 0; // an entry produced nothing
    virtual void ShowDialog() = 0;              // shows the progress dialog if it is hidden
    // The run guard (see RunGuard): false when a run is already going on.
    virtual bool BeginRun() = 0;
    virtual void EndRun() = 0;
    virtual bool Running() const = 0;
    virtual ProgressHost& Host() = 0;
    // An entry of a batch begins, and is over (slots count from 0 in list
    // order; output: the finished file). The gauges already show it: only
    // those that follow the entries one by one take these.
    virtual void EntryStarted(int slot, const std::string& source) {
        (void)slot;
        (void)source;
    }
    virtual void EntryEnded(int slot, EntryOutcome outcome, const std::string& output) {
        (void)slot;
        (void)outcome;
        (void)output;
    }
    // A batch's audio in seconds: how much of it is converted, of how much
    // (what failed or was skipped is taken out of both); the time left
    // follows from it.
    virtual void SetAudioProgress(double doneSeconds, double totalSeconds) {
        (void)doneSeconds;
        (void)totalSeconds;
    }
    // The batch wrote its log there; failures: an entry failed, or the run
    // stopped short.
    virtual void RunLogged(const std::string& path, bool failures) {
        (void)path;
        (void)failures;
    }
};

// Held by a driver for the length of its run. While one is held, the
// progress dialog's close box means Cancel, the main window stays disabled,
// and every further conversion command is refused: a run's entries, streams
// and state are never touched by a second one. Inside a job the job holds it.
class [[nodiscard]] RunGuard {
public:
    explicit RunGuard(ConversionUi& ui) : ui_(ui), held_(ui.BeginRun()) {}
    ~RunGuard() {
        if (held_) ui_.EndRun();
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    // False: another run holds the guard, and this command must not start.
    bool Held() const { return held_; }

private:
    ConversionUi& ui_;
    bool held_;
};

} // namespace kelvora
