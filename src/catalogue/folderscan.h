#pragma once
// Adding many files without stopping the window: one thread lists what a
// command gives (the Add dialog's files, a folder, a drop's names) in the
// order the list adds them, a pool of workers probes the files, and the
// owner thread (the one that owns the FileList) applies the results in that
// same order with Drain, a batch at a time, from its timer. Rows therefore
// appear exactly as the synchronous commands add them, with the list's row
// events, count and CUE imports all on the owner thread.
#include "catalogue/addorder.h"
#include "catalogue/filelist.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvora {

// The cores this process may run on (its CPU affinity), at least 1.
unsigned UsableCores();

// The status text of a scan under way: "Adding files: 120 of 450".
std::string AddingText(size_t applied, size_t found);

class FolderScan {
public:
    // How a worker turns a path into what the list needs; PrepareFile
    // unless a test stands in.
    using Preparer = std::function<PreparedFile(const std::string& path, FileProbe& probe)>;

    // Starts at once. workers: the probing threads, 0 for one per usable core.
    // ready (may be empty) runs on a worker's thread when the next result
    // to apply has become ready, and on the lister's when the listing ended:
    // the owner then drains (it must not call back into the scan).
    explicit FolderScan(std::vector<AddSource> sources, unsigned workers = 0, Preparer prepare = {},
                        std::function<void()> ready = {});
    // Cancels and waits for the threads (a probe under way finishes first).
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // On the owner thread: applies up to maxFiles of the results that are
    // ready, in order, to the list (AddPrepared: files in the list by now are
    // skipped, sheets imported through the list's hooks), and returns how
    // many it applied. Never waits for a worker. Calls the list's
    // UpdateCommands when it applied any, and once when the scan ends.
    // Applies nothing while the list's RowsLocked hook says a conversion
    // reads the rows.
    size_t Drain(FileList& list, size_t maxFiles);
    // Waits up to `timeout` until a result can be drained or the scan has
    // ended (for a caller without a timer, such as the command line).
    void WaitReady(std::chrono::milliseconds timeout);
    // Drains on the calling thread until the scan ends.
    void RunToEnd(FileList& list);

    // Told of every file Drain applies, in order, with what the list made
    // of it (for a caller that reports refused files). Set before draining.
    void OnApplied(std::function<void(AddOutcome outcome)> applied) { onApplied_ = std::move(applied); }

    // Stops listing and probing; what is applied stays, nothing more is.
    void Cancel();
    // True once every file found has been applied, or after Cancel.
    bool Finished() const;
    bool Cancelled() const;

    // For the status bar: files found so far, files applied, rows added
    // (tracks of CUE sheets included).
    size_t Found() const;
    size_t Applied() const { return applied_; }
    size_t Added() const { return added_; }
    // "Adding files: 120 of 450" while it runs.
    std::string StatusText() const;

private:
    struct Slot {
        std::string Path;
        std::string BaseFolder;
        bool Ready = false;
        PreparedFile Result;
    };

    void List();
    void Probe();

    std::vector<AddSource> sources_;
    Preparer prepare_;
    std::function<void()> readyHook_;
    std::function<void(AddOutcome)> onApplied_; // owner only
    mutable std::mutex mutex_;
    std::condition_variable work_;  // the workers: a file to probe, or the end
    std::condition_variable room_;  // the lister: room for more paths
    std::condition_variable ready_; // the owner: a result or the end
    std::deque<Slot> slots_;        // found, not yet applied; front = index base_
    size_t base_ = 0;
    size_t nextProbe_ = 0;          // index of the next file a worker takes
    bool listed_ = false;
    bool cancelled_ = false;
    bool endReported_ = false;      // owner only
    std::atomic<size_t> applied_{0};
    std::atomic<size_t> added_{0};
    std::vector<std::jthread> threads_; // last: joined before the rest goes
};

} // namespace kelvora
