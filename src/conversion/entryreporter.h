#pragma once
// The user interface a batch worker's pipeline writes into: instead of the
// progress dialog and the main window, it posts what concerns the entry
// being converted, as that entry's events, to the channel of the thread that
// runs the batch. The gauges of the whole batch and the dialog are that
// thread's business and are left alone here.
#include "conversion/conversionui.h"
#include "conversion/jobchannel.h"

namespace kelvora {

class EntryReporter : public ConversionUi, public HeadlessHost {
public:
    explicit EntryReporter(JobChannel& channel) : channel_(channel) {}

    // The entry the following reports from the calling thread are about.
    void BeginEntry(int slot);
    // The entry's conversion is over: the rest of its end comes from
    // another thread, which first says so with ReportEnd. (The slot of the
    // reports is the calling thread's: a worker's finishing thread reports
    // the end of one entry while the worker reports the next.)
    void EntryConverted();
    // The reports from the calling thread are about `slot` from now on; the
    // slot they were about before.
    int ReportEnd(int slot);
    // The entry is over; output is the name a finished entry's file was given.
    void EndEntry(EntryOutcome outcome, std::string output = {});

    // ConversionUi
    void SetCaption(const std::string&) override {}
    void SetFileCaption(const std::string&) override {}
    void SetOneBar(int percent) override;
    void SetTotalBar(int) override {}
    void SetTotalMax(int) override {}
    void LowerTotalMax(int amount) override;
    void ShowDialog() override {}
    bool BeginRun() override { return true; }
    void EndRun() override {}
    bool Running() const override { return false; }
    ProgressHost& Host() override { return *this; }

    // ProgressHost
    void SetStatus(const std::string& text) override;
    void ShowError(const std::string& message) override;
    void ShowInformation(const std::string& message) override;

private:
    void Post(JobEvent::Kind what, int value, std::string text = {});

    JobChannel& channel_;
    int percent_ = -1; // the worker's thread's alone
};

} // namespace kelvora
