#pragma once
// The background scans of one list, one per command (Add, Add Folder, a
// drop), applied one after another in the order the commands came: a second
// drop while a folder is still being added lands after the folder's rows.
// Every scan lists and probes from its start; only applying waits its turn.
#include "catalogue/folderscan.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kelvora {

class ScanQueue {
public:
    // workers: each scan's probing threads, 0 for one per usable core.
    explicit ScanQueue(unsigned workers = 0) : workers_(workers) {}

    void Start(std::vector<AddSource> sources);
    // FolderScan::Drain over the scans in order, up to maxFiles in all.
    size_t Drain(FileList& list, size_t maxFiles);
    // Cancels every scan; the rows applied stay.
    void Cancel();
    // True while a scan has files to apply (the window's timer runs while so).
    bool Running() const { return !scans_.empty(); }
    // "Adding files: 120 of 450" over the scans queued; empty when none.
    std::string StatusText() const;

private:
    unsigned workers_;
    std::deque<std::unique_ptr<FolderScan>> scans_;
};

} // namespace kelvora
