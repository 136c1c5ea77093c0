#include "gui/playercontroller.h"

#include "gui/analyserwidget.h"
#include "gui/seekbarwidget.h"
#include "session/convertersession.h"

#include <QAction>
#include <filesystem>

namespace kelvora {

PlayerController::PlayerController(ConverterSession& session, QObject* parent)
    : QObject(parent), session_(session), player_(session.Player()),
      scanMailbox_([this] { QMetaObject::invokeMethod(this, &PlayerController::DrainScan, Qt::QueuedConnection); }) {
    // On the audio thread: only a queued call, the end action runs here.
    session_.SetPlayerWake(
        [this] { QMetaObject::invokeMethod(this, &PlayerController::DeliverEnd, Qt::QueuedConnection); });
    FFTTimer_.setInterval(FrameMs);
    Timer1_.setInterval(SecondMs);
    drawtimer_.setInterval(RedrawMs);
    FFTTimer_.setTimerType(Qt::PreciseTimer);
    connect(&FFTTimer_, &QTimer::timeout, this, &PlayerController::FFTTimerTimer);
    connect(&Timer1_, &QTimer::timeout, this, &PlayerController::FFTTimerTimer);
    connect(&drawtimer_, &QTimer::timeout, this, &PlayerController::drawtimerTimer);
    // The frame timer runs while a channel is there; the one-second timer
    // always, as a back-up for a lost end notice.
    Timer1_.start();

    pauseAction_ = new QAction(tr("Pause"), this);
    pauseAction_->setShortcut(Qt::Key_Space);
    pauseAction_->setShortcutContext(Qt::WindowShortcut);
    connect(pauseAction_, &QAction::triggered, this, &PlayerController::PauseResume);
}

PlayerController::~PlayerController() {
    // Once playback has stopped the audio thread posts nothing more, and a
    // scan still filling the waveform is stopped before its mailbox goes.
    session_.StopPlayback();
    if (player_.RedrawTimerOn()) session_.LeaveCutMode();
    session_.SetPlayerWake({});
}

void PlayerController::ConnectWidgets(SeekBarWidget* seekBar, AnalyserWidget* analyser) {
    if (seekBar) {
        connect(this, &PlayerController::frameReady, seekBar, qOverload<>(&QWidget::update));
        connect(this, &PlayerController::seekBarChanged, seekBar, qOverload<>(&QWidget::update));
    }
    if (analyser) {
        connect(this, &PlayerController::frameReady, analyser, qOverload<>(&QWidget::update));
        connect(this, &PlayerController::playbackStarted, analyser, &AnalyserWidget::RecaptureBackground);
    }
}

void PlayerController::Apply(const PlayerResult& result) {
    if (player_.HasChannel() && !FFTTimer_.isActive()) FFTTimer_.start();
    if (!result.status.empty()) emit statusText(QString::fromStdString(result.status));
    if (result.started) emit playbackStarted();
    emit pauseHintChanged(QString::fromStdString(player_.PauseHint()));
    emit commandsChanged();
    emit seekBarChanged();
    if (result.showSplitEditor) emit showSplitEditor();
    if (!result.error.empty()) emit errorMessage(QString::fromStdString(result.error));
}

void PlayerController::SelectRow(int row) {
    const FileList& list = session_.List();
    if (row < 0 || static_cast<size_t>(row) >= list.Count() || list.SelectedIndex() == row) return;
    for (size_t i = 0; i < list.Count(); ++i) session_.SetRowSelected(i, static_cast<int>(i) == row);
}

void PlayerController::Play(int row) {
    if (row < 0) {
        Apply(session_.Play());
        return;
    }
    const PlayerResult result = session_.PlayRow(row);
    session_.UpdateListCommands();
    Apply(result);
}

void PlayerController::PauseResume() {
    session_.PauseResume();
    emit pauseHintChanged(QString::fromStdString(player_.PauseHint()));
}

void PlayerController::Stop() {
    session_.StopPlayback();
    session_.UpdateListCommands();
    emit pauseHintChanged(QString::fromStdString(player_.PauseHint()));
    emit commandsChanged();
    emit seekBarChanged();
}

void PlayerController::CutAudio(int row) {
    SelectRow(row);
    const std::string message = session_.CutAudio(scanMailbox_);
    if (player_.RedrawTimerOn()) drawtimer_.start();
    session_.UpdateListCommands();
    emit commandsChanged();
    emit seekBarChanged();
    if (!message.empty()) emit errorMessage(QString::fromStdString(message));
}

void PlayerController::SplitAudio(int row) {
    SelectRow(row);
    Apply(session_.SplitAudioAndPlay());
}

bool PlayerController::SetSoundFont(const QString& path) {
    return session_.SetSoundFont(std::filesystem::path(path.toStdString()));
}

void PlayerController::DeliverEnd() {
    const bool had = player_.HasChannel();
    // Nothing waiting, or the last audio still playing (the timer asks
    // again), or a replay: nothing to show.
    const PlayerResult result = session_.DeliverPlayerEnd();
    if (result.started || !result.error.empty() || had != player_.HasChannel()) Apply(result);
}

void PlayerController::FFTTimerTimer() {
    DeliverEnd();
    if (session_.PlayerTick()) emit frameReady();
    // Idle: nothing to draw until the next start (a start the controller did
    // not see is picked up by the one-second tick).
    if (!player_.HasChannel()) FFTTimer_.stop();
    else if (!FFTTimer_.isActive()) FFTTimer_.start();
}

void PlayerController::drawtimerTimer() {
    if (!player_.RedrawTimerOn() || !player_.CutModeOn()) drawtimer_.stop();
    emit seekBarChanged();
}

void PlayerController::DrainScan() { scanMailbox_.Deliver(*this); }

void PlayerController::ScanStatus(const std::string& text) { emit statusText(QString::fromStdString(text)); }

void PlayerController::ScanFinished() {
    drawtimer_.stop();
    emit scanFinished();
    Apply(session_.CutScanFinished());
}

} // namespace kelvora
