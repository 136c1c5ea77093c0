#include "catalogue/scanqueue.h"

namespace kelvora {

void ScanQueue::Start(std::vector<AddSource> sources) {
    scans_.push_back(std::make_unique<FolderScan>(std::move(sources), workers_));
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
