#include "conversion/batchworkers.h"

#include "conversion/doneoutput.h"
#include "conversion/entryreporter.h"

#include "audio_backend/ffmpegdecoder.h"
#include "catalogue/folderscan.h"

#include <algorithm>
#include <thread>

namespace kelvora {

struct BatchWorkers::Worker {
    Worker(const WorkerHooksMaker& makeHooks, const ConversionState& seed, JobChannel& mailbox)
        : reporter(mailbox), pipeline(state, reporter, makeHooks(effects, reporter)) {
        state.OutRate = seed.OutRate;
        state.OutBits = seed.OutBits;
        state.OutChans = seed.OutChans;
    }
    EntryReporter reporter;
    EffectParameters effects;
    ConversionState state;
    Pipeline pipeline;
    std::thread thread;
};

BatchWorkers::BatchWorkers(int count, const WorkerHooksMaker& makeHooks, const ConversionState& seed,
                           JobChannel& mailbox)
    : cancel_(seed.CancelRequested) {
    for (int i = 0; i < std::max(count, 1); ++i) {
        workers_.push_back(std::make_unique<Worker>(makeHooks, seed, mailbox));
        workers_.back()->pipeline.SetCancelFlag(&cancel_);
    }
    // The cores left to each worker's decoder beside the other workers.
    const int frameThreads =
        std::clamp(static_cast<int>(UsableCores()) / static_cast<int>(workers_.size()), 1, 3);
    for (auto& worker : workers_)
        worker->thread = std::thread([this, frameThreads, w = worker.get()] {
            SetDecoderFrameThreads(frameThreads);
            Run(*w);
        });
}

BatchWorkers::~BatchWorkers() {
    {
        std::lock_guard guard(lock_);
        closing_ = true;
    }
    queued_.notify_all();
    for (auto& worker : workers_) worker->thread.join();
}

void BatchWorkers::Start(WorkerJob job) {
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
    }
    queued_.notify_one();
}

void BatchWorkers::Run(Worker& worker) {
    for (;;) {
        WorkerJob job;
        {
            std::unique_lock guard(lock_);
            queued_.wait(guard, [this] { return closing_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        worker.reporter.BeginEntry(job.Slot);
        // Every entry's normaliser starts from rest, whichever worker ran
        // the one before: the outputs do not depend on the number of workers.
        worker.effects.NormHoldCount.store(0, std::memory_order_relaxed);
        if (cancel_.load(std::memory_order_relaxed)) {
            worker.reporter.EndEntry(EntryOutcome::Cancelled);
        } else if (job.SkipIfDone && OutputIsDone(job.Entry, job.Output)) {
            worker.reporter.EndEntry(EntryOutcome::Skipped, job.Output.string());
        } else {
            const EntryOutcome outcome = worker.pipeline.ConvertEntry(job.Entry, job.Output, job.TargetFormat);
            worker.reporter.EndEntry(outcome,
                                     outcome == EntryOutcome::Finished ? worker.pipeline.PlacedPath().string() : "");
        }
    }
}

} // namespace kelvora
