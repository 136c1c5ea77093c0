#pragma once
// A ready hand-over for the waveform scan: the scan thread leaves its latest
// status text and the finish in the mailbox, the GUI thread collects them.
// Progress texts that the GUI has not collected yet are replaced by newer
// ones, so a slow GUI thread sees the latest text, never a backlog; the
// finish is delivered once, after the last text.
#include "conversion/scanhandover.h"

#include <functional>
#include <mutex>
#include <optional>

namespace kelvora {

class ScanMailbox : public ScanHandOver {
public:
    // wake runs on the scan thread after each hand-over, for instance to post
    // a queued call of Deliver to the GUI thread; empty when the GUI polls.
    explicit ScanMailbox(std::function<void()> wake = {});

    void ScanStatus(const std::string& text) override;
    void ScanFinished() override;

    // On the GUI thread: passes the waiting status text, then the finish, to
    // gui. True when anything was delivered.
    bool Deliver(ScanHandOver& gui);

private:
    std::mutex lock_;
    std::optional<std::string> status_;
    bool finished_ = false;
    std::function<void()> wake_;
};

} // namespace kelvora
