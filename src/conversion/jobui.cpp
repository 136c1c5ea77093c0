#include "conversion/jobui.h"

#include <algorithm>

namespace kelvora {

using Kind = JobEvent::Kind;

void JobUi::Post(Kind what, int value, std::string text) {
    JobEvent event;
    event.What = what;
    event.Value = value;
    event.Text = std::move(text);
    channel_.Post(std::move(event));
}

void JobUi::SetCaption(const std::string& caption) {
    if (Posting()) Post(Kind::Caption, 0, caption);
    else target_.SetCaption(caption);
}
void JobUi::SetFileCaption(const std::string& text) {
    if (Posting()) Post(Kind::FileCaption, 0, text);
    else target_.SetFileCaption(text);
}
void JobUi::SetOneBar(int percent) {
    if (!Posting()) return target_.SetOneBar(percent);
    percent = std::clamp(percent, 0, 100);
    if (percent == oneBar_) return;
    oneBar_ = percent;
    Post(Kind::OneBar, percent);
}
void JobUi::SetTotalBar(int position) {
    if (Posting()) Post(Kind::TotalBar, position);
    else target_.SetTotalBar(position);
}
void JobUi::SetTotalMax(int maximum) {
    if (Posting()) Post(Kind::TotalMax, maximum);
    else target_.SetTotalMax(maximum);
}
void JobUi::LowerTotalMax(int amount) {
    if (Posting()) Post(Kind::LowerTotalMax, amount);
    else target_.LowerTotalMax(amount);
}
void JobUi::ShowDialog() {
    if (Posting()) Post(Kind::ShowDialog);
    else target_.ShowDialog();
}
void JobUi::SetStatus(const std::string& text) {
    if (Posting()) Post(Kind::Status, 0, text);
    else target_.Host().SetStatus(text);
}
void JobUi::ShowError(const std::string& message) {
    if (Posting()) Post(Kind::Error, 0, message);
    else target_.Host().ShowError(message);
}
void JobUi::ShowInformation(const std::string& message) {
    if (Posting()) Post(Kind::Information, 0, message);
    else target_.Host().ShowInformation(message);
}
void JobUi::StopPlayer() {
    if (Posting()) Post(Kind::StopPlayer);
    else target_.Host().StopPlayer();
}
void JobUi::OpenFolder(const std::string& folder) {
    if (Posting()) Post(Kind::OpenFolder, 0, folder);
    else target_.Host().OpenFolder(folder);
}
void JobUi::CloseSplitEditor() {
    if (Posting()) Post(Kind::CloseSplitEditor);
    else target_.Host().CloseSplitEditor();
}

void JobUi::EntryStarted(int slot, const std::string& source) {
    if (!Posting()) return target_.EntryStarted(slot, source);
    JobEvent event;
    event.What = Kind::EntryStarted;
    event.Slot = slot;
    event.Text = source;
    channel_.Post(std::move(event));
}

void JobUi::EntryEnded(int slot, EntryOutcome outcome, const std::string& output) {
    if (!Posting()) return target_.EntryEnded(slot, outcome, output);
    JobEvent event;
    event.What = Kind::EntryEnded;
    event.Slot = slot;
    event.Outcome = outcome;
    event.Text = output;
    channel_.Post(std::move(event));
}

void JobUi::SetAudioProgress(double doneSeconds, double totalSeconds) {
    if (!Posting()) return target_.SetAudioProgress(doneSeconds, totalSeconds);
    JobEvent event;
    event.What = Kind::AudioProgress;
    event.Done = doneSeconds;
    event.Total = totalSeconds;
    channel_.Post(std::move(event));
}

void JobUi::RunLogged(const std::string& path, bool failures) {
    if (Posting()) Post(Kind::RunLogged, failures ? 1 : 0, path);
    else target_.RunLogged(path, failures);
}

} // namespace kelvora
