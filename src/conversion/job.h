#pragma once
// One run (a batch, "Convert to CUE", a join, a cut, a split, a tag save)
// as a job: Start returns at once, the work goes on on a thread of its own
// and reports through the job's channel; the owner's thread applies what it
// reports to the progress dialog and the main window whenever it takes the
// events (a window from its event loop, woken by the channel; the console
// in Wait). The job is the run guard: while it runs no second one starts.
#include "conversion/conversionui.h"
#include "conversion/jobchannel.h"
#include "conversion/jobui.h"

#include <deque>
#include <functional>
#include <thread>

namespace kelvora {

class Job {
public:
    // target: the progress dialog the events are applied to, its Host() the main window.
    explicit Job(ConversionUi& target);
    // Waits for the work (its events are dropped).
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // What the work writes into.
    ConversionUi& Ui() { return ui_; }

    // Starts work on a thread of its own; false, and nothing runs, while a
    // job is running. finished runs on the owner's thread once every event
    // of the work has been applied.
    bool Start(std::function<void()> work, std::function<void()> finished = {});
    bool Running() const { return running_; }

    // The owner's thread: applies every event posted so far and returns; a
    // message box shown meanwhile holds back only the messages after it.
    void Drain();
    // The owner's thread: drains until the job has finished; idle runs
    // between takes, at least every 10 ms.
    void Wait(const std::function<void()>& idle = {});

    // Runs on a posting thread when events wait to be drained.
    void SetWake(std::function<void()> wake) { channel_.SetWake(std::move(wake)); }
    // Sees every event as it is applied (the entry events go nowhere else).
    void SetObserver(std::function<void(const JobEvent&)> observer) { observer_ = std::move(observer); }
    // A worker thread of the job posts its entries' events here; the
    // scans adding files post FilesReady, with or without a job running.
    JobChannel& Channel() { return channel_; }
    // Runs on the owner's thread for each FilesReady taken.
    void SetFilesReady(std::function<void()> ready) { filesReady_ = std::move(ready); }

private:
    void Apply(const JobEvent& event);
    void End();

    ConversionUi& target_;
    JobChannel channel_;
    JobUi ui_;
    std::thread thread_;
    std::function<void()> finished_;
    std::function<void(const JobEvent&)> observer_;
    std::function<void()> filesReady_;
    std::deque<JobEvent> held_; // taken, waiting for a message box to close
    bool running_ = false;
    bool showing_ = false; // a message box is open
};

} // namespace kelvora
