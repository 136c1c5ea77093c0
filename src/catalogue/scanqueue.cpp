#include "catalogue/scanqueue.h"

#include <chrono>
#include <cstdint>

namespace kelvora {

void ScanQueue::Start(std::vector<AddSource> sources, std::function<void(AddOutcome outcome)> applied,
                      unsigned workers) {
    scans_.push_back(std::make_unique<FolderScan>(std::move(sources), workers ? workers : workers_,
                                                  FolderScan::Preparer{}, ready_));
    if (applied) scans_.back()->OnApplied(std::move(applied));
}

size_t ScanQueue::Drain(FileList& list, size_t maxFiles) {
    size_t done = 0;
    while (!scans_.empty()) {
        FolderScan& front = *scans_.front();
        done += front.Drain(list, maxFiles - done);
        if (!front.Finished()) break;
        front.Drain(list, 0); // its closing UpdateCommands, if not given yet
        scans_.pop_front();
    }
    return done;
}

void ScanQueue::RunToEnd(FileList& list) {
    while (!scans_.empty()) {
        scans_.front()->WaitReady(std::chrono::milliseconds(100));
        Drain(list, SIZE_MAX);
    }
}

void ScanQueue::Cancel() {
    for (const auto& scan : scans_) scan->Cancel();
    scans_.clear();
}

std::string ScanQueue::StatusText() const {
    if (scans_.empty()) return {};
    size_t applied = 0, found = 0;
    for (const auto& scan : scans_) {
        applied += scan->Applied();
        found += scan->Found();
    }
    return AddingText(applied, found);
}

} // namespace kelvora
