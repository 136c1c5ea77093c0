#pragma once
// The background scans of one list, one per command (Add, Add Folder, a
// drop), applied one after another in the order the commands came: a second
// drop while a folder is still being added lands after the folder's rows.
// Every scan lists and probes from its start; only applying waits its turn.
#include "catalogue/folderscan.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvora {

class ScanQueue {
public:
    // workers: each scan's probing threads, 0 for one per usable core.
    explicit ScanQueue(unsigned workers = 0) : workers_(workers) {}

    // Every scan's ready hook (see FolderScan); set before the first Start.
    void SetReady(std::function<void()> ready) { ready_ = std::move(ready); }

    // applied (may be empty) hears of each file of this scan the list
    // takes or refuses, as it is applied; workers: its probing threads, 0
    // for the queue's own number.
    void Start(std::vector<AddSource> sources, std::function<void(AddOutcome outcome)> applied = {},
               unsigned workers = 0);
    // FolderScan::Drain over the scans in order, up to maxFiles in all.
    size_t Drain(FileList& list, size_t maxFiles);
    // Drains on the calling thread until every scan has ended (for a caller
    // without a timer, such as the command line).
    void RunToEnd(FileList& list);
    // Cancels every scan; the rows applied stay.
    void Cancel();
    // True while a scan has files to apply (the window's timer runs while so).
    bool Running() const { return !scans_.empty(); }
    // "Adding files: 120 of 450" over the scans queued; empty when none.
    std::string StatusText() const;

private:
    unsigned workers_;
    std::function<void()> ready_;
    std::deque<std::unique_ptr<FolderScan>> scans_;
};

} // namespace kelvora
