#include "conversion/progressmodel.h"

#include "catalogue/filelist.h"
#include "conversion/outputfolder.h"
#include "conversion/spliteditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kelvora {

ProgressModel::ProgressModel(ProgressHost& host, FileList& list, ConversionState& state, const Settings& settings)
    : host_(host), list_(list), state_(state), settings_(settings) {}

std::string ProgressModel::UsedTimeText(int seconds) { return UiText("Engine", "Used time:") + ClockText(seconds); }

void ProgressModel::Show() {
    visible_ = true;
    host_.SetMainWindowEnabled(false);
    timerRunning_ = true;
    elapsed_ = 0;
    timeText_ = UsedTimeText(0);
    cancelEnabled_ = true;
    okEnabled_ = false;
    oneBar_ = 0;
    totalBar_ = 0;
    leftText_.clear();
    marks_[LowPass] = settings_.clowpass;
    marks_[HighPass] = settings_.chighpass;
    marks_[BandPass] = settings_.cbandpass;
    marks_[Equalizer] = settings_.ceq;
    // The conversion applies the gain whenever its slider is off 0, with or
    // without the equaliser; the list shows what is applied.
    marks_[Gain] = settings_.bargain != 0;
    marks_[Normalize] = settings_.cnorm;
    Changed();
}

void ProgressModel::ShowDialog() {
    // A cancelled run's reports may still come in after the dialog closed.
    if (!visible_ && !cancelledRun_) Show();
}

void ProgressModel::Tick() {
    if (!timerRunning_) return;
    elapsed_ += 1;
    timeText_ = UsedTimeText(elapsed_);
    const int left = SecondsLeft(elapsed_);
    leftText_ = left < 0 ? std::string() : UiText("Engine", "Time left:") + ClockText(left);
    if (totalBar_ == totalMax_) {
        leftText_.clear();
        timerRunning_ = false;
        okEnabled_ = true;
        cancelEnabled_ = false;
        // The progress line says so too, not the last file of the run.
        fileText_ = UiText("Engine", "Convert Completed");
        host_.SetStatus(fileText_);
    }
    Changed();
}

void ProgressModel::CancelClick() {
    if (!visible_ || !cancelEnabled_) return;
    RequestCancel();
    Close();
}

void ProgressModel::Cancel() {
    RequestCancel();
    if (visible_) Close();
}

void ProgressModel::RequestCancel() {
    // A running job may still read the rows' marks.
    if (running_)
        uncheckAtEnd_ = cancelledRun_ = true;
    else
        list_.UncheckAll();
    state_.CancelRequested = true;
    leftText_.clear();
    // Said at once: a run cancelled before its first block has no pipeline
    // to say it; a run that stopped short ("Not Find") and is cancelled
    // afterwards no longer says "Converting".
    if (running_ || timerRunning_) {
        fileText_ = UiText("Engine", "User Cancel Converting");
        host_.SetStatus(fileText_);
    }
}

void ProgressModel::OkClick() {
    if (!visible_ || !okEnabled_) return;
    if (settings_.copen)
        GotoOutPutFolder(settings_, [this](const std::string& folder) { host_.OpenFolder(folder); });
    Close();
}

void ProgressModel::CloseBoxClick() {
    if (!visible_) return;
    // Closing the dialog of a running conversion would leave it going on
    // unseen behind an enabled main window: that close is a Cancel.
    if (running_) RequestCancel();
    Close();
}

int ProgressModel::SecondsLeft(double elapsedSeconds) const {
    if (audioTotal_ <= 0 || audioDone_ < audioTotal_ * 0.05 || elapsedSeconds <= 0) return -1;
    const double rate = audioDone_ / elapsedSeconds; // audio seconds per second
    return static_cast<int>(std::lround(std::max(audioTotal_ - audioDone_, 0.0) / rate));
}

void ProgressModel::SetAudioProgress(double doneSeconds, double totalSeconds) {
    audioDone_ = doneSeconds;
    audioTotal_ = totalSeconds;
}

void ProgressModel::RunLogged(const std::string& path, bool failures) {
    logPath_ = path;
    logFailures_ = failures;
    Changed();
}

void ProgressModel::OpenLogClick() {
    if (LogOffered()) host_.OpenFolder(logPath_);
}

bool ProgressModel::BeginRun() {
    if (running_) return false;
    running_ = true;
    logPath_.clear();
    logFailures_ = false;
    audioDone_ = audioTotal_ = 0;
    cancelledRun_ = false;
    host_.SetMainWindowEnabled(false);
    Changed();
    return true;
}

void ProgressModel::EndRun() {
    running_ = false;
    if (std::exchange(uncheckAtEnd_, false)) list_.UncheckAll();
    if (visible_ && timerRunning_ && totalBar_ < totalMax_) {
        leftText_.clear();
        timerRunning_ = false;
        okEnabled_ = true;
        cancelEnabled_ = false;
    }
    if (!visible_) host_.SetMainWindowEnabled(true);
    Changed();
}

void ProgressModel::Close() {
    visible_ = false;
    // A cancelled run still finishes its block: the window stays disabled
    // until it lets go of the guard.
    if (!running_) host_.SetMainWindowEnabled(true);
    timerRunning_ = false;
    cancelEnabled_ = false;
    okEnabled_ = true;
    Changed();
}

void ProgressModel::SetCaption(const std::string& caption) {
    caption_ = caption;
    Changed();
}

void ProgressModel::SetTotalMax(int maximum) {
    totalMax_ = std::max(maximum, 0);
    lowered_ = 0;
    totalBar_ = std::min(totalBar_, totalMax_);
    Changed();
}

void ProgressModel::SetOneBar(int percent) {
    oneBar_ = std::clamp(percent, 0, 100);
    Changed();
}

// A gauge holds its position within 0..maximum.
void ProgressModel::SetTotalBar(int position) {
    totalBar_ = std::clamp(position, 0, totalMax_);
    Changed();
}

void ProgressModel::LowerTotalMax(int amount) {
    lowered_ += amount;
    totalMax_ = std::max(totalMax_ - amount, 0);
    totalBar_ = std::min(totalBar_, totalMax_);
    Changed();
}

void ProgressModel::SetFileCaption(const std::string& text) {
    fileText_ = text;
    Changed();
}

} // namespace kelvora
