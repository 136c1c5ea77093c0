#pragma once
// The hand-over of the player's end notification: the audio thread posts it
// from inside the channel's read and returns at once; the owner's thread
// (the window's timer, the command line's loop) collects it and acts. Each
// notice carries the number of the playback it belongs to, so that a notice
// that arrives after the user has already played, stopped or moved on is
// recognised as stale. Only the latest notice is kept.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace kelvora {

class PlayerMailbox {
public:
    // wake runs on the audio thread after each post, for instance to queue a
    // call to the owner's thread; it must not block or touch the player.
    explicit PlayerMailbox(std::function<void()> wake = {});

    // On the audio thread.
    void PostEnd(uint64_t playback);

    // On the owner's thread: the waiting notice, if any, which is removed.
    std::optional<uint64_t> TakeEnd();
    // Blocks until a notice waits or the time is up; true when one waits.
    bool WaitForEnd(std::chrono::milliseconds timeout);

private:
    std::mutex lock_;
    std::condition_variable posted_;
    std::optional<uint64_t> end_;
    std::function<void()> wake_;
};

} // namespace kelvora
