#pragma once
// The progress dialog and the main window as a job's work sees them: while
// the job runs, every call becomes an event on the job's channel, which the
// owner's thread applies to the real dialog; when no job runs (the owner's
// own thread calls, as when cut mode stops the player) a call goes straight
// through. The run guard is the job's: inside it every driver may take it.
#include "conversion/conversionui.h"
#include "conversion/jobchannel.h"

#include <atomic>

namespace kelvora {

class JobUi : public ConversionUi, public ProgressHost {
public:
    JobUi(ConversionUi& target, JobChannel& channel) : target_(target), channel_(channel) {}

    // Set by the job around its work.
    void SetPosting(bool posting) {
        if (posting) oneBar_ = -1;
        posting_.store(posting, std::memory_order_release);
    }

    // ConversionUi
    void SetCaption(const std::string& caption) override;
    void SetFileCaption(const std::string& text) override;
    void SetOneBar(int percent) override;
    void SetTotalBar(int position) override;
    void SetTotalMax(int maximum) override;
    void LowerTotalMax(int amount) override;
    void ShowDialog() override;
    // In a job the job holds the guard, and there is no run but its own.
    bool BeginRun() override { return Posting() || target_.BeginRun(); }
    void EndRun() override {
        if (!Posting()) target_.EndRun();
    }
    bool Running() const override { return !Posting() && target_.Running(); }
    ProgressHost& Host() override { return *this; }
    void EntryStarted(int slot, const std::string& source) override;
    void EntryEnded(int slot, EntryOutcome outcome, const std::string& output) override;
    void SetAudioProgress(double doneSeconds, double totalSeconds) override;
    void RunLogged(const std::string& path, bool failures) override;

    // ProgressHost
    void SetStatus(const std::string& text) override;
    void ShowError(const std::string& message) override;
    void ShowInformation(const std::string& message) override;
    void StopPlayer() override;
    void SetMainWindowEnabled(bool) override {} // the job's start and end do that
    void OpenFolder(const std::string& folder) override;
    void CloseSplitEditor() override;
    void ProgressChanged() override {}

private:
    bool Posting() const { return posting_.load(std::memory_order_acquire); }
    void Post(JobEvent::Kind what, int value = 0, std::string text = {});

    ConversionUi& target_;
    JobChannel& channel_;
    std::atomic<bool> posting_{false};
    int oneBar_ = -1; // the last gauge value posted: a block that moves nothing posts nothing
};

} // namespace kelvora
