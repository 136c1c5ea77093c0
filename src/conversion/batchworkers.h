#pragma once
// The worker threads of a batch. Each has a pipeline of its own, with its
// own conversion state, effect state and reporter, and converts the entries
// handed to it one after another, posting their progress, messages and
// outcomes to the batch's channel. Once an entry's encoder has finished,
// the rest of its output's check, its flush to disk and its name are left
// to the worker's finishing thread while the worker converts the next one
// (one entry at a time finishes so: a worker whose finisher is still busy
// waits for it). The settings and the effect parameters
// that come from them stay shared; nothing here touches the progress dialog,
// the file list or the main window.
#include "catalogue/taudioitem.h"
#include "conversion/jobchannel.h"
#include "conversion/conversionstate.h"
#include "conversion/effectparameters.h"
#include "conversion/pipeline.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace kelvora {

// Makes the hooks of one worker's pipeline: `effects` is that pipeline's own
// effect state, `host` where its messages (a failed tag transfer) go.
using WorkerHooksMaker = std::function<PipelineHooks(EffectParameters& effects, ProgressHost& host)>;

struct WorkerJob {
    int Slot = 0;
    TAudioItem Entry; // a copy: the worker never reads the file list
    std::filesystem::path Output;
    int TargetFormat = TargetWav;
    // "If the output exists: skip it": a done output (OutputIsDone) is left
    // alone and the entry ends Skipped with that output.
    bool SkipIfDone = false;
};

class BatchWorkers {
public:
    // `seed` gives the output format a worker's state starts from, and its
    // CancelRequested stops every worker's entry at its next block (leaving
    // no output); jobs not yet begun then end at once as cancelled.
    BatchWorkers(int count, const WorkerHooksMaker& makeHooks, const ConversionState& seed, JobChannel& mailbox);
    // Lets every worker finish the entry it has, then joins them.
    ~BatchWorkers();
    BatchWorkers(const BatchWorkers&) = delete;
    BatchWorkers& operator=(const BatchWorkers&) = delete;

    int Count() const { return static_cast<int>(workers_.size()); }
    // Queues a job for the next free worker; it posts EntryConverted when
    // the worker is free again and EntryEnded when the entry is over.
    void Start(WorkerJob job);
    // An entry of the run that no worker converts (the run stopped before
    // it, or it names no output): its end, as the hooks' EntryEnded takes it.
    void Unreached(const TAudioItem& entry);

private:
    struct Worker;
    // The end of an entry that was not converted (EntryEnded, no output).
    static void EndUnconverted(const PipelineHooks& hooks, const TAudioItem& entry, EntryOutcome outcome);
    void Run(Worker& worker);
    static void RunFinisher(Worker& worker);

    std::mutex lock_;
    std::condition_variable queued_;
    std::deque<WorkerJob> jobs_;
    bool closing_ = false;
    const std::atomic<bool>& cancel_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

} // namespace kelvora
