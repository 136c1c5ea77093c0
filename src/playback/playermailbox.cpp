#include "playback/playermailbox.h"

namespace kelvora {

PlayerMailbox::PlayerMailbox(std::function<void()> wake) : wake_(std::move(wake)) {}

void PlayerMailbox::PostEnd(uint64_t playback) {
    {
        std::lock_guard guard(lock_);
        end_ = playback;
    }
    // The owner's wake first: a waiter released by the notice finds it done.
    if (wake_) wake_();
    posted_.notify_all();
}

std::optional<uint64_t> PlayerMailbox::TakeEnd() {
    std::lock_guard guard(lock_);
    std::optional<uint64_t> end;
    end.swap(end_);
    return end;
}

bool PlayerMailbox::WaitForEnd(std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    return posted_.wait_for(guard, timeout, [this] { return end_.has_value(); });
}

} // namespace kelvora
