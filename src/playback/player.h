#pragma once
// The player behind the main window: plays one list entry at a time on the
// playback device, with pause, stop, seeking from the seek bar, the end
// action of the play mode, cut mode's waveform and selection, split mode's
// markers, and the spectrum analyser fed by the window's 33 ms timer. The
// seek bar and analyser widgets paint SeekBar() and Spectrum().Shapes() and
// forward their mouse and timer events here; nothing else decides anything.
//
// Everything runs on the owner's thread except the end of an entry, which
// the audio thread posts to Mailbox(); the owner calls DeliverEnd (from the
// mailbox's wake or its timer) and the end action runs there.
#include "audio_backend/playbackdevice.h"
#include "catalogue/filelist.h"
#include "conversion/editmodedrivers.h"
#include "conversion/liveeffects.h"
#include "encoding/uitext.h"
#include "playback/playermailbox.h"
#include "playback/seekbarscene.h"
#include "playback/seekscale.h"
#include "playback/tspectrum.h"
#include "settings/settings.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvora {

enum class PlayerState { Idle, Playing, Paused };

// The play-mode option: what happens when an entry has played to its end.
enum class PlayMode { JustStop = 0, Replay = 1, PlayNext = 2 };

enum class MouseButton { Left, Right, Middle };

// What a command leaves for the window to show.
struct [[nodiscard]] PlayerResult {
    std::string error;  // an error box, empty for none
    std::string status; // new text of status-bar panel 0, empty when unchanged
    bool started = false; // an entry started: capture the analyser background
    bool showSplitEditor = false;
};

class Player {
public:
    static constexpr int DefaultBarWidth = 661;
    static constexpr int DefaultBarHeight = 28;
    static constexpr int AnalyserWidth = 126;
    static constexpr int AnalyserHeight = 43;
    static constexpr const char* PauseHintPlaying = KV_TRANSLATE_NOOP("Engine", "Pasue Playing");
    static constexpr const char* PauseHintPaused = KV_TRANSLATE_NOOP("Engine", "Resume Playing");

    // The device, list, settings, modes and effects must outlive the player.
    // modes and effects may be null (no cut/split modes, no playback
    // effects). wake is the mailbox's (see PlayerMailbox).
    Player(PlaybackDevice& device, FileList& list, const Settings& settings, EditModeDrivers* modes = nullptr,
           LiveEffects* effects = nullptr, std::function<void()> wake = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // With a real device (the session's), nothing plays while it is closed:
    // "Error playing stream!" instead of silence that never ends. Off for a
    // device rendered by hand.
    void SetRequireOpenDevice(bool require) { requireOpenDevice_ = require; }

    // The seek bar's size; may change at any time. In cut mode the waveform
    // keeps the columns it was scanned for until cut mode ends or the next
    // "Cut Audio".
    void SetBarWidth(int width);
    void SetBarHeight(int height) { barHeight_ = height > 0 ? height : 1; }
    int BarWidth() const;
    int BarHeight() const { return barHeight_; }

    // The Play command (Play button, "Play Audio File", a double-click): the
    // list's selected row, then the command states; nothing without one.
    PlayerResult PlayCommand();
    // Opens a row's entry and plays it; a CUE track from its exact start to
    // its exact end. Messages: "Not Find " + path (the player is left as it
    // was), "Error creating stream!" or "Error playing stream!" (Idle).
    PlayerResult PlayEntry(int row);
    void StopPlayback();
    // Pauses a playing entry, resumes a paused one.
    void PauseResume();
    // The next row (the first after the last) becomes the only selected row
    // and plays. An empty list stops the player.
    PlayerResult PlayNext();
    // The entry has played to its end: the play mode's action.
    PlayerResult OnPlaybackEnd();
    // Collects the audio thread's end notice and, unless it is stale, runs
    // OnPlaybackEnd. An empty result when there was nothing to do.
    PlayerResult DeliverEnd();
    PlayerMailbox& Mailbox() { return mailbox_; }

    // "Cut Audio" on the list's selected row: the player stops, cut mode
    // loads the entry and its waveform scan starts, reporting to handOver;
    // the redraw timer runs until the scan's finish, which the owner passes
    // to ScanFinished. Returns the message to show, empty when none.
    std::string CutAudio1Click(ScanHandOver& handOver);
    // The scan is done: the redraw timer stops and the loaded entry plays.
    PlayerResult ScanFinished();
    // Whether the 100 ms redraw timer should run (cut mode is loading).
    bool RedrawTimerOn() const { return redrawTimer_; }
    // "Split Audio": the selected row becomes the split entry and plays;
    // showSplitEditor says whether the editor opens.
    PlayerResult SplitAudio1Click();

    // The 33 ms timer: while an entry plays, one analyser frame and the new
    // play cursor. True when the seek bar and analyser need repainting.
    bool Tick();
    // A click on the analyser.
    void AnalyserClick() { spectrum_.ToggleStyle(); }

    // Mouse on the seek bar at pixel column x. In cut mode the left button
    // drags a selection (pausing playback); otherwise a click seeks while
    // the entry plays (not while paused). True when the bar needs repainting.
    bool MouseDown(MouseButton button, int64_t x);
    bool MouseMove(int64_t x);
    bool MouseUp();
    bool MouseLeave();

    PlayerState State() const;
    bool HasChannel() const { return channel_ != nullptr; }
    Channel* PlayChannel() const { return channel_.get(); }
    int PlayIndex() const { return playIndex_; }
    bool IsCueTrack() const { return entry_.EntryKind == EntryCueTrack && channel_; }
    const SeekScale& Scale() const { return scale_; }
    int64_t CursorPixel() const { return cursorPixel_; }
    // Seconds from the entry's start to the cursor (what is heard).
    double CursorSeconds() const { return cursorSeconds_; }
    std::string PauseHint() const;
    PlayMode Mode() const;

    // Cut mode's selection drag: 0 idle, 2 dragging; the column it began at.
    int DragState() const { return dragState_; }
    int64_t SelectionAnchor() const { return anchor_; }
    bool CutModeOn() const { return modes_ && modes_->CutModeOn(); }

    SeekBarScene SeekBar() const;
    TSpectrum& Spectrum() { return spectrum_; }
    const TSpectrum& Spectrum() const { return spectrum_; }

private:
    void Replay(PlayerResult& result);
    // steady: a timer tick of ongoing playback (not a seek, start or resize).
    void UpdateCursor(bool steady = false);
    // The play scale follows the bar width (the waveform's in cut mode).
    void SyncWidth();
    void SetSelectionTo(int64_t x);
    int64_t ClampColumn(int64_t x) const;
    void AddSelectionMarkers(SeekBarScene& scene) const;
    void AddSplitMarkers(SeekBarScene& scene) const;

    PlaybackDevice& device_;
    FileList& list_;
    const Settings& settings_;
    EditModeDrivers* modes_;
    LiveEffects* effects_;
    PlayerMailbox mailbox_;

    // The playback that end notices belong to: changes whenever the player
    // plays, stops, replays or seeks, so that a notice posted before is stale.
    std::atomic<uint64_t> playback_{0};
    std::unique_ptr<Channel> channel_;
    TAudioItem entry_; // a copy: the row may be deleted while it plays
    int playIndex_ = -1;
    SeekScale scale_;
    int barWidth_ = DefaultBarWidth;
    int barHeight_ = DefaultBarHeight;
    int64_t cursorPixel_ = 0;
    double cursorSeconds_ = 0;
    int64_t heardBytes_ = 0; // the channel position the cursor shows
    std::optional<uint64_t> heldEnd_; // an end notice waiting for the last audio
    int dragState_ = 0;
    int64_t anchor_ = 0;
    bool redrawTimer_ = false;
    bool requireOpenDevice_ = false;
    TSpectrum spectrum_{AnalyserWidth, AnalyserHeight};
};

} // namespace kelvora
