#include "conversion/entryreporter.h"

#include <algorithm>
#include <utility>

namespace kelvora {

using Kind = JobEvent::Kind;

namespace {
// Every thread reports for one reporter at a time.
thread_local int tSlot = 0;
} // namespace

void EntryReporter::BeginEntry(int slot) {
    tSlot = slot;
    percent_ = -1;
}

void EntryReporter::EntryConverted() { Post(Kind::EntryConverted, 0); }
int EntryReporter::ReportEnd(int slot) { return std::exchange(tSlot, slot); }

void EntryReporter::EndEntry(EntryOutcome outcome, std::string output) {
    JobEvent event;
    event.Slot = tSlot;
    event.What = Kind::EntryEnded;
    event.Outcome = outcome;
    event.Text = std::move(output);
    channel_.Post(std::move(event));
}

void EntryReporter::Post(Kind what, int value, std::string text) {
    JobEvent event;
    event.Slot = tSlot;
    event.What = what;
    event.Value = value;
    event.Text = std::move(text);
    channel_.Post(std::move(event));
}

void EntryReporter::SetOneBar(int percent) {
    percent = std::clamp(percent, 0, 100);
    // The gauge moves once per percent; every block would only wake the
    // batch's thread for nothing.
    if (percent == percent_) return;
    percent_ = percent;
    Post(Kind::EntryPercent, percent);
}

void EntryReporter::LowerTotalMax(int amount) { Post(Kind::EntryLowered, amount); }
void EntryReporter::SetStatus(const std::string& text) { Post(Kind::Status, 0, text); }
void EntryReporter::ShowError(const std::string& message) { Post(Kind::Error, 0, message); }
void EntryReporter::ShowInformation(const std::string& message) { Post(Kind::Information, 0, message); }

} // namespace kelvora
