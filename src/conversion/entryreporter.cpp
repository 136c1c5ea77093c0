#include "conversion/entryreporter.h"

#include <algorithm>

namespace kelvora {

void EntryReporter::BeginEntry(int slot) {
    slot_ = slot;
    percent_ = -1;
}

void EntryReporter::EndEntry(EntryOutcome outcome, std::string output) {
    EntryFact fact;
    fact.Slot = slot_;
    fact.What = EntryFact::Kind::Done;
    fact.Outcome = outcome;
    fact.Text = std::move(output);
    mailbox_.Post(std::move(fact));
}

void EntryReporter::Post(EntryFact::Kind what, int value, std::string text) {
    EntryFact fact;
    fact.Slot = slot_;
    fact.What = what;
    fact.Value = value;
    fact.Text = std::move(text);
    mailbox_.Post(std::move(fact));
}

void EntryReporter::SetOneBar(int percent) {
    percent = std::clamp(percent, 0, 100);
    // The gauge moves once per percent; every block would only wake the
    // batch's thread for nothing.
    if (percent == percent_) return;
    percent_ = percent;
    Post(EntryFact::Kind::Percent, percent);
}

void EntryReporter::LowerTotalMax(int amount) { Post(EntryFact::Kind::Lowered, amount); }
void EntryReporter::SetStatus(const std::string& text) { Post(EntryFact::Kind::Status, 0, text); }
void EntryReporter::ShowError(const std::string& message) { Post(EntryFact::Kind::Error, 0, message); }
void EntryReporter::ShowInformation(const std::string& message) { Post(EntryFact::Kind::Information, 0, message); }

} // namespace kelvora
