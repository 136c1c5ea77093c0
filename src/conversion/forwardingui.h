#pragma once
// A driver's user interface while the driver works on a thread of its own:
// every call is posted, and replayed in order on the thread that started the
// run, onto the real progress dialog and main window; that thread pumps
// messages in between, so the window stays alive and Cancel is seen. The
// run guard is the starting thread's: it must hold it before Run.
#include "conversion/conversionui.h"
#include "conversion/pipeline.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace kelvora {

class ForwardingUi : public ConversionUi, public ProgressHost {
public:
    explicit ForwardingUi(ConversionUi& target) : target_(target) {}

    // Runs `work` on a new thread and returns once it has returned and all
    // it showed has been shown.
    void Run(const std::function<void()>& work);

    // ConversionUi
    void SetCaption(const std::string& caption) override;
    void SetFileCaption(const std::string& text) override;
    void SetOneBar(int percent) override;
    void SetTotalBar(int position) override;
    void SetTotalMax(int maximum) override;
    void LowerTotalMax(int amount) override;
    void ShowDialog() override;
    bool BeginRun() override { return true; } // held by the starting thread
    void EndRun() override {}
    bool Running() const override { return true; }
    ProgressHost& Host() override { return *this; }

    // ProgressHost
    void SetStatus(const std::string& text) override;
    void ShowError(const std::string& message) override;
    void ShowInformation(const std::string& message) override;
    void PumpMessages() override {} // the starting thread pumps
    void StopPlayer() override;
    void SetMainWindowEnabled(bool enabled) override;
    void OpenFolder(const std::string& folder) override;
    void CloseSplitEditor() override;
    void ProgressChanged() override {}

private:
    void Post(std::function<void()> call);

    ConversionUi& target_;
    std::mutex lock_;
    std::condition_variable posted_;
    std::vector<std::function<void()>> calls_;
    bool done_ = false;
};

// One conversion of `pipeline`'s on a thread of its own: `convert` gets a
// pipeline on the same state and hooks whose interface forwards to
// `pipeline`'s, while this thread shows the progress and pumps messages.
// The player is stopped first; the tag transfer of a finished output, which
// reports to the main window, runs on this thread afterwards.
EntryOutcome ConvertOffThread(Pipeline& pipeline, const std::function<EntryOutcome(Pipeline& worker)>& convert);

} // namespace kelvora
