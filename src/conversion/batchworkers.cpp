#include "conversion/batchworkers.h"

#include "conversion/doneoutput.h"
#include "conversion/entryreporter.h"

#include "audio_backend/ffmpegdecoder.h"
#include "catalogue/folderscan.h"

#include <algorithm>
#include <thread>
#include <utility>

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

    // The finishing thread's one entry: its slot and the rest of its end.
    std::mutex finishLock;
    std::condition_variable finishMoved;
    int finishSlot = 0;
    Pipeline::DeferredEnd finishing;
    bool finisherBusy = false; // from the hand-over until the entry has ended
    bool finisherClosing = false;
    std::thread finisher;
};

BatchWorkers::BatchWorkers(int count, const WorkerHooksMaker& makeHooks, const ConversionState& seed,
                           JobChannel& mailbox)
    : cancel_(seed.CancelRequested) {
    for (int i = 0; i < std::max(count, 1); ++i) {
        workers_.push_back(std::make_unique<Worker>(makeHooks, seed, mailbox));
        workers_.back()->pipeline.SetCancelFlag(&cancel_);
        workers_.back()->pipeline.SetDeferredEnd(true);
    }
    // The cores left to each worker's decoder beside the other workers.
    const int frameThreads =
        std::clamp(static_cast<int>(UsableCores()) / static_cast<int>(workers_.size()), 1, 3);
    for (auto& worker : workers_)
        worker->thread = std::thread([this, frameThreads, w = worker.get()] {
            SetDecoderFrameThreads(frameThreads);
            Run(*w);
        });
    for (auto& worker : workers_)
        worker->finisher = std::thread([frameThreads, w = worker.get()] {
            SetDecoderFrameThreads(frameThreads);
            RunFinisher(*w);
        });
}

BatchWorkers::~BatchWorkers() {
    {
        std::lock_guard guard(lock_);
        closing_ = true;
    }
    queued_.notify_all();
    for (auto& worker : workers_) worker->thread.join();
    // The entries still finishing end first.
    for (auto& worker : workers_) {
        {
            std::lock_guard guard(worker->finishLock);
            worker->finisherClosing = true;
        }
        worker->finishMoved.notify_all();
        worker->finisher.join();
    }
}

void BatchWorkers::RunFinisher(Worker& worker) {
    std::unique_lock guard(worker.finishLock);
    for (;;) {
        worker.finishMoved.wait(guard, [&] { return worker.finisherClosing || worker.finishing; });
        if (!worker.finishing) return;
        const int slot = worker.finishSlot;
        Pipeline::DeferredEnd rest = std::exchange(worker.finishing, {});
        guard.unlock();
        worker.reporter.ReportEnd(slot);
        // An output held for its album ends later, on the thread that ends the album.
        rest([&reporter = worker.reporter, slot](const Pipeline::EntryEnd& end) {
            const int was = reporter.ReportEnd(slot);
            std::string placed;
            const EntryOutcome outcome = end(placed);
            // Reported only now: the file is checked, on disk and under its name.
            reporter.EndEntry(outcome, outcome == EntryOutcome::Finished ? placed : "");
            reporter.ReportEnd(was);
        });
        rest = {};
        guard.lock();
        worker.finisherBusy = false;
        worker.finishMoved.notify_all();
    }
}

void BatchWorkers::EndUnconverted(const PipelineHooks& hooks, const TAudioItem& entry, EntryOutcome outcome) {
    if (hooks.EntryEnded) hooks.EntryEnded(entry, outcome, {});
}

void BatchWorkers::Unreached(const TAudioItem& entry) {
    EndUnconverted(workers_.front()->pipeline.Hooks(), entry, EntryOutcome::Cancelled);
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
            EndUnconverted(worker.pipeline.Hooks(), job.Entry, EntryOutcome::Cancelled);
            worker.reporter.EndEntry(EntryOutcome::Cancelled);
            continue;
        }
        if (job.SkipIfDone && OutputIsDone(job.Entry, job.Output)) {
            EndUnconverted(worker.pipeline.Hooks(), job.Entry, EntryOutcome::Skipped);
            worker.reporter.EndEntry(EntryOutcome::Skipped, job.Output.string());
            continue;
        }
        const EntryOutcome outcome = worker.pipeline.ConvertEntry(job.Entry, job.Output, job.TargetFormat);
        Pipeline::DeferredEnd rest = worker.pipeline.TakeDeferredEnd();
        if (!rest) {
            worker.reporter.EndEntry(outcome,
                                     outcome == EntryOutcome::Finished ? worker.pipeline.PlacedPath().string() : "");
            continue;
        }
        std::unique_lock guard(worker.finishLock);
        worker.finishMoved.wait(guard, [&] { return !worker.finisherBusy; });
        worker.finisherBusy = true;
        // Said before the finisher has it, so that it comes before the end.
        worker.reporter.EntryConverted();
        worker.finishSlot = job.Slot;
        worker.finishing = std::move(rest);
        guard.unlock();
        worker.finishMoved.notify_all();
    }
}

} // namespace kelvora
