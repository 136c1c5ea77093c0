#pragma once
// The player's clockwork for the main window: the 33 ms `FFTTimer` and the
// one-second `Timer1` on one handler, the 100 ms `drawtimer` while cut
// mode's waveform loads, the audio thread's end notice and the waveform
// scan's texts and finish brought to the GUI thread by queued calls, and
// the player commands as slots. What the commands leave to show comes out
// as signals; the widgets repaint on frameReady and seekBarChanged.
#include "conversion/scanhandover.h"
#include "conversion/scanmailbox.h"
#include "playback/player.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QAction;

namespace kelvora {

class ConverterSession;
class SeekBarWidget;
class AnalyserWidget;

class PlayerController : public QObject, private ScanHandOver {
    Q_OBJECT
public:
    static constexpr int FrameMs = 33;
    static constexpr int SecondMs = 1000;
    static constexpr int RedrawMs = 100;

    // Sets the session's player wake: construct before anything plays. The
    // session must outlive the controller.
    explicit PlayerController(ConverterSession& session, QObject* parent = nullptr);
    ~PlayerController() override;

    // Repaints the two widgets when the player changes.
    void ConnectWidgets(SeekBarWidget* seekBar, AnalyserWidget* analyser);
    // The space bar's pause toggle, for the window to add.
    QAction* PauseAction() const { return pauseAction_; }
    bool RedrawTimerActive() const { return drawtimer_.isActive(); }

public slots:
    // Plays a row; a negative row plays the list's selected one (the Play
    // button, "Play Audio File", a double-click).
    void Play(int row = -1);
    void PauseResume();
    void Stop();
    // "Cut Audio" and "Split Audio" on a row (made the only selected one),
    // or on the selected row when row is negative.
    void CutAudio(int row = -1);
    void SplitAudio(int row = -1);
    // The options' sound font: the default of new MIDI streams and the font
    // of a playing MIDI channel. False when the font cannot be loaded.
    bool SetSoundFont(const QString& path);
    // The FFTTimer/Timer1 handler: a waiting end notice, then one frame.
    void FFTTimerTimer();

signals:
    void statusText(const QString& text); // status-bar panel 0
    void errorMessage(const QString& message);
    void pauseHintChanged(const QString& hint);
    void commandsChanged(); // the list's command states were refreshed
    void showSplitEditor();
    void playbackStarted(); // capture the analyser background
    void scanFinished();    // cut mode's waveform is complete
    void frameReady();      // repaint the seek bar and the analyser
    void seekBarChanged();  // repaint the seek bar

private:
    // ScanHandOver, on the GUI thread (from the mailbox).
    void ScanStatus(const std::string& text) override;
    void ScanFinished() override;

    void DeliverEnd();
    void DrainScan();
    void drawtimerTimer();
    void Apply(const PlayerResult& result);
    void SelectRow(int row);

    ConverterSession& session_;
    const Player& player_;
    ScanMailbox scanMailbox_;
    QTimer FFTTimer_, Timer1_, drawtimer_;
    QAction* pauseAction_ = nullptr;
};

} // namespace kelvora
