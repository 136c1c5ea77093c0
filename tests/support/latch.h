#pragma once
// A gate between a worker thread and the test's thread: opened once, waited on.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class Latch {
public:
    void Open() {
        {
            std::lock_guard guard(lock_);
            open_ = true;
        }
        opened_.notify_all();
    }
    bool IsOpen() {
        std::lock_guard guard(lock_);
        return open_;
    }
    // Waits for Open, at most ten seconds (a test that fails does not hang).
    bool Wait() {
        std::unique_lock guard(lock_);
        return opened_.wait_for(guard, std::chrono::seconds(10), [this] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace testsupport
