#pragma once
// The one way work on another thread reports back: events posted from any
// thread, taken in the order they were posted by the one thread that owns
// the channel. A job posts what its progress dialog and main window are to
// show; a batch's workers post what concerns their entries to the batch.
#include "conversion/pipeline.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kelvora {

struct JobEvent {
    enum class Kind {
        // The progress dialog (ConversionUi)
        Caption,       // text
        FileCaption,   // text
        OneBar,        // value
        TotalBar,      // value
        TotalMax,      // value
        LowerTotalMax, // value
        ShowDialog,
        // The main window (ProgressHost)
        Status,      // text: the status bar
        Error,       // text: a message box
        Information, // text: a message box
        StopPlayer,
        OpenFolder, // text
        CloseSplitEditor,
        // An entry of a run, numbered by Slot
        EntryStarted,  // text: the source
        EntryPercent,  // value: the entry's own gauge, 0..100
        EntryLowered,  // value: the entry gave its share of the total gauge back
        EntryConverted, // the entry's worker is free: its output's check and name finish beside the next entry
        EntryEnded, // outcome: the entry is over; text: the output's name when finished
        // The run as a whole
        AudioProgress, // done, total: audio seconds
        RunLogged,     // text: the log's path; value: 1 when anything failed
        // Files added on the scan's workers are ready to be applied to the list
        FilesReady,
        // The work has returned: nothing follows
        Finished,
    };
    Kind What = Kind::Status;
    int Slot = 0;
    int Value = 0;
    std::string Text;
    EntryOutcome Outcome = EntryOutcome::Abandoned;
    double Done = 0, Total = 0;

    // A message box: shown one at a time, in order.
    bool IsMessage() const { return What == Kind::Error || What == Kind::Information; }
};

class JobChannel {
public:
    // Runs on the posting thread when an event arrives and the owner has
    // taken everything since it was last woken: the owner queues a call that
    // takes them (a window posts it to its event loop); empty: none. One
    // wake is outstanding at a time, so the owner's loop never holds a row
    // of queued takes between its timers.
    void SetWake(std::function<void()> wake);
    // The owner's thread: events it took are still to be applied. Wakes it
    // unless a wake is outstanding already.
    void Wake();

    void Post(JobEvent event);
    // Every event posted so far, oldest first; waits at most `wait` for the
    // first one when there is none. The outstanding wake is answered.
    std::vector<JobEvent> Take(std::chrono::milliseconds wait = std::chrono::milliseconds(0));

private:
    // Under lock_: the wake to run, or none while one is outstanding.
    std::function<void()> WakeOnce();

    std::mutex lock_;
    std::condition_variable posted_;
    std::vector<JobEvent> events_;
    std::function<void()> wake_;
    bool woken_ = false; // a wake is outstanding: nothing taken since
};

} // namespace kelvora
