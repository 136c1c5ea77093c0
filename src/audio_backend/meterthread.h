#pragma once
// A loudness meter fed on a thread of its own: the conversion hands it its
// blocks and goes on, so that the measurement runs beside the decoding and
// the encoding instead of on their thread. The blocks are copied (a few
// hundred kilobytes at most wait; more makes the feeder wait for the meter).
#include "audio_backend/loudnessmeter.h"
#include "audio_backend/sampleformat.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvora {

class MeterThread {
public:
    MeterThread(LoudnessMeter meter, SampleFormat format);
    // Stops the measurement where it is.
    ~MeterThread();
    MeterThread(const MeterThread&) = delete;
    MeterThread& operator=(const MeterThread&) = delete;

    // A block of samples in the format given.
    void Add(const void* data, size_t bytes);
    // Waits until everything added is measured: the meter then.
    LoudnessMeter& Finish();

private:
    void Run();
    void Hand(std::unique_lock<std::mutex>& guard);

    LoudnessMeter meter_;
    const SampleFormat format_;
    const size_t frameBytes_;
    std::vector<char> filling_; // the feeder's chunk until it is handed over
    std::mutex lock_;
    std::condition_variable moved_;
    std::deque<std::vector<char>> queued_, spare_;
    bool measuring_ = false; // the thread has a chunk out of the queue
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kelvora
