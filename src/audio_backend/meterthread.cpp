#include "audio_backend/meterthread.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace kelvora {

namespace {
// A chunk is handed over once it holds this much; this many wait at most.
constexpr size_t kChunkBytes = 128 * 1024;
constexpr size_t kQueuedChunks = 4;
} // namespace

MeterThread::MeterThread(LoudnessMeter meter, SampleFormat format)
    : meter_(std::move(meter)), format_(format),
      frameBytes_(static_cast<size_t>(std::max(meter_.Channels(), 1) * BytesPerSample(format))),
      thread_([this] { Run(); }) {}

MeterThread::~MeterThread() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        queued_.clear();
    }
    moved_.notify_all();
    thread_.join();
}

void MeterThread::Add(const void* data, size_t bytes) {
    const auto* from = static_cast<const char*>(data);
    filling_.insert(filling_.end(), from, from + bytes);
    if (filling_.size() < kChunkBytes) return;
    std::unique_lock guard(lock_);
    moved_.wait(guard, [this] { return queued_.size() < kQueuedChunks; });
    Hand(guard);
}

void MeterThread::Hand(std::unique_lock<std::mutex>&) {
    // Whole frames go; the bytes of a frame split between two blocks wait for the rest.
    const size_t whole = filling_.size() / frameBytes_ * frameBytes_;
    std::vector<char> next;
    if (!spare_.empty()) {
        next = std::move(spare_.front());
        spare_.pop_front();
    }
    next.assign(filling_.begin() + static_cast<std::ptrdiff_t>(whole), filling_.end());
    filling_.resize(whole);
    queued_.push_back(std::move(filling_));
    filling_ = std::move(next);
    moved_.notify_all();
}

LoudnessMeter& MeterThread::Finish() {
    std::unique_lock guard(lock_);
    if (!filling_.empty()) Hand(guard);
    moved_.wait(guard, [this] { return queued_.empty() && !measuring_; });
    return meter_;
}

void MeterThread::Run() {
    std::unique_lock guard(lock_);
    for (;;) {
        moved_.wait(guard, [this] { return stopping_ || !queued_.empty(); });
        if (stopping_) return;
        std::vector<char> chunk = std::move(queued_.front());
        queued_.pop_front();
        measuring_ = true;
        guard.unlock();
        meter_.AddSamples(chunk.data(), chunk.size(), format_);
        guard.lock();
        measuring_ = false;
        spare_.push_back(std::move(chunk));
        moved_.notify_all();
    }
}

} // namespace kelvora
