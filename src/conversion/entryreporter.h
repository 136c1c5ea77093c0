#pragma once
// The user interface a batch worker's pipeline writes into: instead of the
// progress dialog and the main window, which belong to the thread that runs
// the batch, it posts what concerns the entry being converted to the
// batch's mailbox. The gauges of the whole batch, the dialog and the message
// pump are that thread's business and are left alone here.
#include "conversion/batchmailbox.h"
#include "conversion/conversionui.h"

namespace kelvora {

class EntryReporter : public ConversionUi, public HeadlessHost {
public:
    explicit EntryReporter(BatchMailbox& mailbox) : mailbox_(mailbox) {}

    // The entry the following reports are about.
    void BeginEntry(int slot);
    // The entry is over.
    // The output is the name a finished entry's file was given.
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
    bool Running() const override { return true; }
    ProgressHost& Host() override { return *this; }

    // ProgressHost
    void SetStatus(const std::string& text) override;
    void ShowError(const std::string& message) override;
    void ShowInformation(const std::string& message) override;

private:
    void Post(EntryFact::Kind what, int value, std::string text = {});

    BatchMailbox& mailbox_;
    int slot_ = 0;
    int percent_ = -1;
};

} // namespace kelvora
