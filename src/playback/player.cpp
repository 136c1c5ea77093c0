#include "playback/player.h"

#include "catalogue/decoderkind.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace kelvora {

namespace fs = std::filesystem;

Player::Player(PlaybackDevice& device, FileList& list, const Settings& settings, EditModeDrivers* modes,
               LiveEffects* effects, std::function<void()> wake)
    : device_(device), list_(list), settings_(settings), modes_(modes), effects_(effects),
      mailbox_(std::move(wake)) {}

Player::~Player() { StopPlayback(); }

void Player::SetBarWidth(int width) {
    barWidth_ = std::max(1, width);
    SyncWidth();
}

int Player::BarWidth() const {
    // The waveform's columns were scanned for the width of its "Cut Audio".
    if (CutModeOn()) return std::max(1, modes_->Cut().View().BarWidth());
    return barWidth_;
}

void Player::SyncWidth() {
    if (!channel_) return;
    const int width = BarWidth();
    if (scale_.Width() == width) return;
    scale_.SetWidth(width);
    UpdateCursor();
}

PlayerState Player::State() const {
    if (!channel_) return PlayerState::Idle;
    if (device_.Current() == channel_.get() && device_.State() == ActiveState::Paused) return PlayerState::Paused;
    return PlayerState::Playing;
}

std::string Player::PauseHint() const {
    return UiText("Engine", State() == PlayerState::Paused ? PauseHintPaused : PauseHintPlaying);
}

PlayMode Player::Mode() const {
    switch (settings_.playmodecom) {
    case 1:
        return PlayMode::Replay;
    case 2:
        return PlayMode::PlayNext;
    default:
        return PlayMode::JustStop;
    }
}

PlayerResult Player::PlayCommand() {
    const int row = list_.SelectedIndex();
    if (row < 0) return {};
    PlayerResult result = PlayEntry(row);
    list_.UpdateCommands();
    return result;
}

PlayerResult Player::PlayEntry(int row) {
    PlayerResult result;
    if (row < 0 || static_cast<size_t>(row) >= list_.Count() || !list_.Row(static_cast<size_t>(row)).Item) return result;
    const FileRow& selected = list_.Row(static_cast<size_t>(row));
    const TAudioItem* item = selected.Item.get();
    const TAudioItem entry = *item;
    const std::string caption = selected.Caption;

    std::error_code ec;
    if (!fs::exists(fs::path(entry.FileName), ec)) {
        result.error = Fill(UiText("Engine", "Not Find %1"), {entry.FileName});
        return result;
    }
    playIndex_ = row;
    if (channel_) StopPlayback();
    std::unique_ptr<Channel> channel = OpenChannel(entry.Kind, fs::path(entry.FileName), ChannelPurpose::Playback);
    if (!channel) {
        result.error = UiText("Engine", "Error creating stream!");
        return result;
    }

    // Playing another row ends the modes held for a different one.
    if (modes_) {
        if (modes_->CutModeOn() && modes_->CutEntry() != item) {
            modes_->LeaveCutMode();
            dragState_ = 0;
            redrawTimer_ = false;
        }
        if (modes_->SplitModeOn() && modes_->SplitEntry() != item) modes_->LeaveSplitMode();
    }

    entry_ = entry;
    scale_ = SeekScale::For(entry, *channel, BarWidth());
    if (entry.EntryKind == EntryCueTrack) {
        if (!channel->SetPosition(scale_.StartBytes())) {
            result.error = UiText("Engine", "Error creating stream!");
            return result;
        }
        // The sheet's end is exact: nothing of the next track is heard.
        channel->SetSync(SyncType::Pos, scale_.EndBytes(), [](Channel& stream) { stream.End(); });
    }
    channel->SetSync(SyncType::End, 0, [this](Channel&) { mailbox_.PostEnd(playback_.load()); });

    channel_ = std::move(channel);
    cursorPixel_ = 0;
    cursorSeconds_ = 0;
    heardBytes_ = 0;
    result.status = caption;
    // The effects go on before the first block is read, so it has them too.
    if (effects_) {
        const LiveEffectResult fx = effects_->OnFileStart(*channel_, settings_);
        if (!fx.ok) result.error = fx.message;
    }
    ++playback_;
    if ((requireOpenDevice_ && !device_.IsOpen()) || !device_.Play(*channel_)) {
        StopPlayback();
        result.error = UiText("Engine", "Error playing stream!");
        return result;
    }
    result.started = true;
    return result;
}

void Player::StopPlayback() {
    ++playback_;
    if (channel_) {
        // Once Stop has returned the device never touches the channel again.
        if (device_.Current() == channel_.get()) device_.Stop();
        if (effects_) effects_->OnStop();
        channel_.reset();
    }
    cursorPixel_ = 0;
    cursorSeconds_ = 0;
    heardBytes_ = 0;
}

void Player::PauseResume() {
    switch (State()) {
    case PlayerState::Paused:
        device_.Resume();
        break;
    case PlayerState::Playing:
        // A finished selection stays: a Convert after a pause still cuts it.
        device_.Pause();
        break;
    case PlayerState::Idle:
        break;
    }
}

PlayerResult Player::PlayNext() {
    if (list_.Empty()) {
        StopPlayback();
        return {};
    }
    const int last = static_cast<int>(list_.Count()) - 1;
    playIndex_ = playIndex_ >= last ? 0 : std::max(0, playIndex_ + 1);
    for (size_t i = 0; i < list_.Count(); ++i) list_.SetHighlighted(i, false);
    list_.SetFocused(-1);
    list_.SetHighlighted(static_cast<size_t>(playIndex_), true);
    return PlayEntry(playIndex_);
}

void Player::Replay(PlayerResult& result) {
    // A CUE track starts again at its own start, not at the file's.
    if (!device_.SetPosition(scale_.StartBytes()) || !device_.Play(*channel_)) {
        StopPlayback();
        result.error = UiText("Engine", "Error playing stream!");
        return;
    }
    ++playback_;
    UpdateCursor();
}

PlayerResult Player::OnPlaybackEnd() {
    PlayerResult result;
    if (!channel_) return result;
    switch (Mode()) {
    case PlayMode::JustStop:
        StopPlayback();
        break;
    case PlayMode::Replay:
        Replay(result);
        break;
    case PlayMode::PlayNext:
        result = PlayNext();
        // The ended channel is not kept when the next row cannot play.
        if (!result.started) StopPlayback();
        break;
    }
    // Pause and Stop follow whether a channel is left.
    list_.UpdateCommands();
    return result;
}

PlayerResult Player::DeliverEnd() {
    std::optional<uint64_t> notice = mailbox_.TakeEnd();
    if (!notice) notice = heldEnd_;
    heldEnd_.reset();
    if (!notice || *notice != playback_.load() || !channel_) return {};
    // The notice comes with the channel's last block, whose audio is still
    // on its way to the speaker: the end action waits until it has been
    // played out, so that no entry loses its last moments.
    if (device_.Current() == channel_.get() && device_.State() != ActiveState::Stopped) {
        heldEnd_ = notice;
        return {};
    }
    return OnPlaybackEnd();
}

std::string Player::CutAudio1Click(ScanHandOver& handOver) {
    if (!modes_ || list_.SelectedIndex() < 0) return {};
    StopPlayback();
    CutDriver& cut = modes_->Cut();
    // The scan of a previous load is stopped before its arrays are replaced.
    cut.EndCutMode();
    if (cut.View().BarWidth() != barWidth_) cut.View().Levels = LevelStore(barWidth_);
    dragState_ = 0;
    std::string error = modes_->CutAudio1Click(list_, handOver);
    redrawTimer_ = modes_->CutModeOn();
    return error;
}

PlayerResult Player::ScanFinished() {
    redrawTimer_ = false;
    // The loaded entry plays, even when another row was selected meanwhile
    // (playing that one would throw the waveform away). A finish that comes
    // after cut mode has ended plays nothing.
    if (!CutModeOn()) return {};
    for (size_t row = 0; row < list_.Count(); ++row) {
        if (list_.Row(row).Item.get() != modes_->CutEntry()) continue;
        PlayerResult result = PlayEntry(static_cast<int>(row));
        list_.UpdateCommands();
        return result;
    }
    return {};
}

PlayerResult Player::SplitAudio1Click() {
    if (!modes_) return {};
    const int row = modes_->SplitAudio1Click(list_);
    if (row < 0) return {};
    PlayerResult result = PlayEntry(row);
    list_.UpdateCommands();
    result.showSplitEditor = true;
    return result;
}

void Player::UpdateCursor(bool steady) {
    if (!channel_) return;
    // What is heard lags behind what the device has read from the channel.
    int64_t position = channel_->GetPosition();
    if (device_.Current() == channel_.get()) {
        const int64_t behind = channel_->Seconds2Bytes(device_.LatencySeconds());
        position = std::max(scale_.StartBytes(), position - behind);
    }
    // The estimate wobbles with the device's timing; during steady playback
    // the cursor never steps back.
    if (steady) position = std::max(position, heardBytes_);
    heardBytes_ = position;
    cursorPixel_ = scale_.ColumnAt(position);
    cursorSeconds_ = scale_.SecondsAt(position);
}

bool Player::Tick() {
    if (!channel_) return false;
    SyncWidth();
    if (device_.Current() != channel_.get() || device_.State() != ActiveState::Playing) return false;
    const auto fft = device_.GetFFT();
    spectrum_.NextFrame(fft.data(), fft.size());
    UpdateCursor(true);
    return true;
}

int64_t Player::ClampColumn(int64_t x) const { return std::clamp<int64_t>(x, 0, BarWidth() - 1); }

void Player::SetSelectionTo(int64_t x) {
    CutDriver& cut = modes_->Cut();
    if (x > anchor_) {
        cut.SelectionStart = anchor_;
        cut.SelectionEnd = x;
    } else {
        cut.SelectionStart = x;
        cut.SelectionEnd = anchor_;
    }
}

bool Player::MouseDown(MouseButton button, int64_t x) {
    SyncWidth();
    x = ClampColumn(x);
    if (CutModeOn() && button == MouseButton::Left) {
        if (State() == PlayerState::Playing) PauseResume();
        CutDriver& cut = modes_->Cut();
        dragState_ = 2;
        anchor_ = x;
        // A click without a drag selects nothing, not up to an old end.
        cut.SelectionStart = cut.SelectionEnd = x;
        cut.SelectionReady = false;
        return true;
    }
    if (State() != PlayerState::Playing || device_.State() != ActiveState::Playing) return false;
    if (!device_.SetPosition(scale_.BytesAt(x))) return false;
    // An end notice of the old position no longer applies.
    ++playback_;
    UpdateCursor();
    return true;
}

bool Player::MouseMove(int64_t x) {
    if (dragState_ != 2) return false;
    if (!CutModeOn()) {
        dragState_ = 0;
        return false;
    }
    SetSelectionTo(ClampColumn(x));
    return true;
}

bool Player::MouseUp() {
    const bool dragging = dragState_ == 2 && CutModeOn();
    dragState_ = 0;
    if (dragging) modes_->Cut().SelectionReady = true;
    return dragging;
}

bool Player::MouseLeave() { return dragState_ == 2 && MouseUp(); }

SeekBarScene Player::SeekBar() const {
    SeekBarScene scene;
    scene.Width = BarWidth();
    scene.Height = barHeight_;
    const bool cut = CutModeOn();
    scene.ShowImage = cut || channel_;
    if (cut) {
        CutDriver& driver = modes_->Cut();
        scene.HasSelection = dragState_ == 2 || driver.SelectionReady;
        if (scene.HasSelection) {
            scene.SelectionStart = driver.SelectionStart;
            scene.SelectionEnd = driver.SelectionEnd;
        }
        const LevelStore& levels = driver.View().Levels;
        const int mid = barHeight_ / 2;
        const int columns = std::min(levels.Width(), scene.Width);
        scene.Waveform.resize(static_cast<size_t>(std::max(0, columns)));
        for (int i = 0; i < columns; ++i) {
            WaveColumn& column = scene.Waveform[static_cast<size_t>(i)];
            column.Up = std::abs(static_cast<int>(std::trunc(levels.Left(i) / 32768.0 * mid)));
            column.Down = std::abs(static_cast<int>(std::trunc(levels.Right(i) / 32768.0 * mid)));
            if (scene.HasSelection && i > scene.SelectionStart && i < scene.SelectionEnd) {
                column.UpColour = column.DownColour = seekcolours::SelectionWave;
            } else if (i > cursorPixel_) {
                column.UpColour = seekcolours::WaveUpper;
                column.DownColour = seekcolours::WaveLower;
            } else {
                column.UpColour = column.DownColour = seekcolours::WavePlayed;
            }
        }
        if (scene.HasSelection) AddSelectionMarkers(scene);
    }
    if (channel_) {
        scene.Markers.push_back({MarkerType::PlayCursor, cursorPixel_, seekcolours::PlayCursor,
                                 CursorLabel(cursorSeconds_), CursorLabelX(cursorPixel_, scene.Width),
                                 seekcolours::PlayCursor});
    }
    AddSplitMarkers(scene);
    return scene;
}

void Player::AddSelectionMarkers(SeekBarScene& scene) const {
    const WaveView& view = modes_->Cut().View();
    const int64_t end = scene.SelectionEnd, start = scene.SelectionStart;
    const std::string endLabel = SelectionLabel(view.ColumnSeconds(end));
    const std::string startLabel = SelectionLabel(view.ColumnSeconds(start));
    scene.Markers.push_back({MarkerType::SelectionEnd, end, seekcolours::SelectionEnd, endLabel,
                             SelectionEndLabelX(end, anchor_, SelectionLabelWidth(endLabel)),
                             seekcolours::SelectionEnd});
    scene.Markers.push_back({MarkerType::SelectionStart, start, seekcolours::SelectionStart, startLabel,
                             SelectionStartLabelX(start, SelectionLabelWidth(startLabel)),
                             seekcolours::SelectionStart});
}

void Player::AddSplitMarkers(SeekBarScene& scene) const {
    if (!modes_ || !modes_->SplitModeOn() || !channel_ || !scale_.Valid()) return;
    int number = 0;
    for (int32_t point : modes_->Split().Editor().CheckedPoints()) {
        const int64_t bytes = scale_.BytesOfFileSeconds(point);
        // A CUE track's bar shows only the points within the track.
        if (!scale_.Contains(bytes)) continue;
        const int64_t column = scale_.ColumnAt(bytes);
        scene.Markers.push_back({MarkerType::Split, column, seekcolours::SplitLine, std::to_string(++number),
                                 column + 2, seekcolours::SplitNumber});
    }
}

} // namespace kelvora
