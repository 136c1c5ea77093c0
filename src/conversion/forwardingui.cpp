#include "conversion/forwardingui.h"

#include <chrono>
#include <thread>

namespace kelvora {

void ForwardingUi::Run(const std::function<void()>& work) {
    {
        std::lock_guard guard(lock_);
        done_ = false;
    }
    std::thread worker([&] {
        work();
        {
            std::lock_guard guard(lock_);
            done_ = true;
        }
        posted_.notify_one();
    });
    for (;;) {
        std::vector<std::function<void()>> calls;
        bool done;
        {
            std::unique_lock guard(lock_);
            // Between posts the thread only waits, never longer than it
            // takes the message pump to stay lively.
            posted_.wait_for(guard, std::chrono::milliseconds(10), [this] { return done_ || !calls_.empty(); });
            calls.swap(calls_);
            done = done_;
        }
        for (const auto& call : calls) call();
        if (done) break;
        target_.Host().PumpMessages();
    }
    worker.join();
}

void ForwardingUi::Post(std::function<void()> call) {
    {
        std::lock_guard guard(lock_);
        calls_.push_back(std::move(call));
    }
    posted_.notify_one();
}

void ForwardingUi::SetCaption(const std::string& caption) {
    Post([this, caption] { target_.SetCaption(caption); });
}
void ForwardingUi::SetFileCaption(const std::string& text) {
    Post([this, text] { target_.SetFileCaption(text); });
}
void ForwardingUi::SetOneBar(int percent) {
    Post([this, percent] { target_.SetOneBar(percent); });
}
void ForwardingUi::SetTotalBar(int position) {
    Post([this, position] { target_.SetTotalBar(position); });
}
void ForwardingUi::SetTotalMax(int maximum) {
    Post([this, maximum] { target_.SetTotalMax(maximum); });
}
void ForwardingUi::LowerTotalMax(int amount) {
    Post([this, amount] { target_.LowerTotalMax(amount); });
}
void ForwardingUi::ShowDialog() {
    Post([this] { target_.ShowDialog(); });
}
void ForwardingUi::SetStatus(const std::string& text) {
    Post([this, text] { target_.Host().SetStatus(text); });
}
void ForwardingUi::ShowError(const std::string& message) {
    Post([this, message] { target_.Host().ShowError(message); });
}
void ForwardingUi::ShowInformation(const std::string& message) {
    Post([this, message] { target_.Host().ShowInformation(message); });
}
void ForwardingUi::StopPlayer() {
    Post([this] { target_.Host().StopPlayer(); });
}
void ForwardingUi::SetMainWindowEnabled(bool enabled) {
    Post([this, enabled] { target_.Host().SetMainWindowEnabled(enabled); });
}
void ForwardingUi::OpenFolder(const std::string& folder) {
    Post([this, folder] { target_.Host().OpenFolder(folder); });
}
void ForwardingUi::CloseSplitEditor() {
    Post([this] { target_.Host().CloseSplitEditor(); });
}

EntryOutcome ConvertOffThread(Pipeline& pipeline, const std::function<EntryOutcome(Pipeline& worker)>& convert) {
    pipeline.Ui().Host().StopPlayer();
    ForwardingUi forward(pipeline.Ui());
    PipelineHooks hooks = pipeline.Hooks();
    std::function<void()> transfer;
    if (hooks.TransferTags)
        hooks.TransferTags = [&transfer, &pipeline](int format, const TAudioItem& entry,
                                                    const std::filesystem::path& output) {
            transfer = [&pipeline, format, &entry, output] { pipeline.Hooks().TransferTags(format, entry, output); };
        };
    Pipeline worker(pipeline.State(), forward, std::move(hooks));
    worker.SetCancelClearedByCaller();
    pipeline.State().CancelRequested = false;
    EntryOutcome outcome = EntryOutcome::Abandoned;
    forward.Run([&] { outcome = convert(worker); });
    if (transfer) transfer();
    return outcome;
}

} // namespace kelvora
