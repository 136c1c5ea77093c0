#include "conversion/scanmailbox.h"

namespace kelvora {

ScanMailbox::ScanMailbox(std::function<void()> wake) : wake_(std::move(wake)) {}

void ScanMailbox::ScanStatus(const std::string& text) {
    {
        std::lock_guard guard(lock_);
        status_ = text;
    }
    if (wake_) wake_();
}

void ScanMailbox::ScanFinished() {
    {
        std::lock_guard guard(lock_);
        finished_ = true;
    }
    if (wake_) wake_();
}

bool ScanMailbox::Deliver(ScanHandOver& gui) {
    std::optional<std::string> status;
    bool finished = false;
    {
        std::lock_guard guard(lock_);
        status.swap(status_);
        finished = finished_;
        finished_ = false;
    }
    // Outside the lock: the GUI's reaction may take its time.
    if (status) gui.ScanStatus(*status);
    if (finished) gui.ScanFinished();
    return status || finished;
}

} // namespace kelvora
