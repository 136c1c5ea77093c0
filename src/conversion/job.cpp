#include "conversion/job.h"

#include <chrono>
#include <utility>

namespace kelvora {

using Kind = JobEvent::Kind;

Job::Job(ConversionUi& target) : target_(target), ui_(target, channel_) {}

Job::~Job() {
    if (thread_.joinable()) thread_.join();
}

bool Job::Start(std::function<void()> work, std::function<void()> finished) {
    if (running_) return false;
    if (thread_.joinable()) thread_.join();
    running_ = true;
    finished_ = std::move(finished);
    ui_.SetPosting(true);
    thread_ = std::thread([this, work = std::move(work)] {
        work();
        ui_.SetPosting(false);
        JobEvent end;
        end.What = Kind::Finished;
        channel_.Post(std::move(end));
    });
    return true;
}

void Job::Drain() {
    for (JobEvent& event : channel_.Take()) held_.push_back(std::move(event));
    if (showing_) {
        // Inside a message box's own event loop: the gauges go on moving,
        // the messages and the end wait for the box to close.
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->IsMessage() || it->What == Kind::Finished) {
                ++it;
                continue;
            }
            const JobEvent event = std::move(*it);
            it = held_.erase(it);
            Apply(event);
        }
        return;
    }
    // A few milliseconds at a time: a window that fell behind catches up
    // over several passes of its loop, not in one long one.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(8);
    while (!held_.empty()) {
        if (std::chrono::steady_clock::now() > until) {
            channel_.Wake();
            return;
        }
        const JobEvent event = std::move(held_.front());
        held_.pop_front();
        // A gauge moved again right after: only its newest position is shown.
        const bool gauge =
            event.What == Kind::OneBar || event.What == Kind::TotalBar || event.What == Kind::AudioProgress;
        if (gauge && !held_.empty() && held_.front().What == event.What) continue;
        if (event.IsMessage()) {
            // The box runs an event loop of its own: the progress taken
            // with the message is applied there, not after the box.
            if (!held_.empty()) channel_.Wake();
            showing_ = true;
            Apply(event);
            showing_ = false;
            // What arrived while the box was open waits in the channel for
            // the wake it sent.
            continue;
        }
        Apply(event);
    }
}

void Job::Wait(const std::function<void()>& idle) {
    while (running_) {
        const auto wait = std::chrono::milliseconds(held_.empty() ? 10 : 0);
        for (JobEvent& event : channel_.Take(wait)) held_.push_back(std::move(event));
        Drain();
        if (idle && running_) idle();
    }
}

void Job::Apply(const JobEvent& event) {
    ProgressHost& host = target_.Host();
    switch (event.What) {
    case Kind::Caption: target_.SetCaption(event.Text); break;
    case Kind::FileCaption: target_.SetFileCaption(event.Text); break;
    case Kind::OneBar: target_.SetOneBar(event.Value); break;
    case Kind::TotalBar: target_.SetTotalBar(event.Value); break;
    case Kind::TotalMax: target_.SetTotalMax(event.Value); break;
    case Kind::LowerTotalMax: target_.LowerTotalMax(event.Value); break;
    case Kind::ShowDialog: target_.ShowDialog(); break;
    case Kind::Status: host.SetStatus(event.Text); break;
    case Kind::Error: host.ShowError(event.Text); break;
    case Kind::Information: host.ShowInformation(event.Text); break;
    case Kind::StopPlayer: host.StopPlayer(); break;
    case Kind::OpenFolder: host.OpenFolder(event.Text); break;
    case Kind::CloseSplitEditor: host.CloseSplitEditor(); break;
    case Kind::EntryStarted:
    case Kind::EntryPercent:
    case Kind::EntryLowered:
    case Kind::EntryConverted:
    case Kind::EntryEnded: break;
    case Kind::AudioProgress: target_.SetAudioProgress(event.Done, event.Total); break;
    case Kind::RunLogged: target_.RunLogged(event.Text, event.Value != 0); break;
    case Kind::FilesReady:
        if (filesReady_) filesReady_();
        return;
    case Kind::Finished:
        if (observer_) observer_(event);
        End();
        return;
    }
    if (observer_) observer_(event);
}

void Job::End() {
    // The thread has nothing left to do but return: it is joined by the next
    // Start (or the destructor), never waited for here.
    running_ = false;
    if (auto finished = std::exchange(finished_, {})) finished();
}

} // namespace kelvora
