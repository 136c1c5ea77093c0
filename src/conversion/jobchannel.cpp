#include "conversion/jobchannel.h"

namespace kelvora {

void JobChannel::SetWake(std::function<void()> wake) {
    std::lock_guard guard(lock_);
    wake_ = std::move(wake);
}

std::function<void()> JobChannel::WakeOnce() {
    if (woken_ || !wake_) return {};
    woken_ = true;
    return wake_;
}

void JobChannel::Wake() {
    std::function<void()> wake;
    {
        std::lock_guard guard(lock_);
        wake = WakeOnce();
    }
    if (wake) wake();
}

void JobChannel::Post(JobEvent event) {
    std::function<void()> wake;
    {
        std::lock_guard guard(lock_);
        // One wake per batch of events: the owner takes them all at once.
        wake = WakeOnce();
        events_.push_back(std::move(event));
    }
    posted_.notify_one();
    if (wake) wake();
}

std::vector<JobEvent> JobChannel::Take(std::chrono::milliseconds wait) {
    std::unique_lock guard(lock_);
    if (events_.empty() && wait.count() > 0) posted_.wait_for(guard, wait, [this] { return !events_.empty(); });
    woken_ = false;
    std::vector<JobEvent> taken;
    taken.swap(events_);
    return taken;
}

} // namespace kelvora
