// A job's wakes: however far its owner falls behind the work, one take is
// queued at a time, so the owner's loop runs its timers between takes.
#include "conversion/job.h"

#include "support/recordingui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace kelvora;

namespace {

// A progress dialog that takes a millisecond to draw each gauge position,
// as one that paints at once does.
class SlowUi : public testsupport::RecordingUi {
public:
    void SetOneBar(int p) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RecordingUi::SetOneBar(p);
    }
    void SetTotalBar(int p) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RecordingUi::SetTotalBar(p);
    }
};

} // namespace

TEST(JobTest, AnOwnerThatFallsBehindHasOneTakeQueuedAtATime) {
    SlowUi ui;
    Job job(ui);
    std::atomic<int> queued{0};
    std::atomic<int> most{0};
    job.SetWake([&] {
        const int now = ++queued;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
    });
    // Both gauges move every half millisecond: four times as fast as the
    // owner draws them.
    ASSERT_TRUE(job.Start([&] {
        for (int i = 0; i < 300; ++i) {
            job.Ui().SetOneBar(i % 2 == 0 ? 10 : 20);
            job.Ui().SetTotalBar(i);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (job.Running() && std::chrono::steady_clock::now() < until) {
        if (queued > 0) {
            --queued;
            job.Drain();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    EXPECT_FALSE(job.Running());
    EXPECT_EQ(most.load(), 1) << "takes queued behind one another";
    EXPECT_EQ(ui.totalBar, 299);
}
