#pragma once
// One converter session: the engine objects behind the main window (and
// behind kelvora-cli), owned and wired in one place, constructed in the
// order they need each other and destroyed in reverse: the settings record,
// the effect parameters, the CUE sheet table, the conversion state, the file
// list with its CUE import, the tag saver, the progress model, the pipeline
// and its hooks, the cut and split modes, the batch and join drivers, the
// sound font, the playback device, the live effects and the player.
//
// The window (or the console) is the ProgressHost; it must outlive the
// session.
#include "audio_backend/playbackdevice.h"
#include "catalogue/cuereader.h"
#include "catalogue/cuesheettable.h"
#include "catalogue/filelist.h"
#include "catalogue/soundfontchoice.h"
#include "conversion/batchdriver.h"
#include "conversion/conversionstate.h"
#include "conversion/editmodedrivers.h"
#include "conversion/effectparameters.h"
#include "conversion/joindriver.h"
#include "conversion/liveeffects.h"
#include "conversion/pipeline.h"
#include "conversion/progressmodel.h"
#include "conversion/replaygainalbums.h"
#include "session/replaygaincommand.h"
#include "entrytags/tagsaver.h"
#include "playback/player.h"
#include "settings/settings.h"

#include <atomic>
#include <string>

namespace kelvora {

class ConverterSession {
public:
    // The width in pixel columns of the seek bar the cut-mode waveform is
    // drawn on.
    static constexpr int DefaultBarWidth = 661;

    explicit ConverterSession(ProgressHost& host, Settings settings = DefaultSettings(),
                              int barWidth = DefaultBarWidth);
    ~ConverterSession();
    ConverterSession(const ConverterSession&) = delete;
    ConverterSession& operator=(const ConverterSession&) = delete;

    // The one settings record every part reads at the moment of use; the
    // options dialog edits it in place, a load replaces its contents.
    Settings& CurrentSettings() { return settings_; }
    FileList& List() { return list_; }
    CueSheetTable& CueSheets() { return cueSheets_; }
    CueReader& Cue() { return cueReader_; }
    ConversionState& State() { return state_; }
    ProgressModel& Progress() { return progress_; }
    Pipeline& MainPipeline() { return pipeline_; }
    const PipelineHooks& Hooks() const { return hooks_; }
    EditModeDrivers& Modes() { return modes_; }
    BatchDriver& Batch() { return batch_; }
    JoinDriver& Join() { return join_; }
    TagSaver& Tags() { return tagSaver_; }
    EffectParameters& Effects() { return effects_; }
    LiveEffects& Live() { return live_; }
    SoundFontChoice& SoundFont() { return soundFont_; }
    PlaybackDevice& Device() { return device_; }
    kelvora::Player& Player() { return player_; }
    // What the player runs on the audio thread when an entry ends: the
    // owner queues a call of Player().DeliverEnd() on its own thread. Set
    // before anything plays.
    void SetPlayerWake(std::function<void()> wake) { playerWake_ = std::move(wake); }

    // The nine "Convert to" commands (TargetFormat 1..9) and the list's
    // "Convert"; refused while a run holds the guard.
    BatchResult ConvertCommand(int targetFormat) { return batch_.ConvertCommand(targetFormat); }
    BatchResult Convert1Click() { return batch_.Convert1Click(); }
    // "Convert to CUE": the join, the file-list sheet with its batch, or the
    // split sheet, from the list's checked rows and the split mode.
    CueCommandResult ConverttoCUE();
    // "Calculate ReplayGain": the checked files get their tags in place.
    ReplayGainCommandResult CalculateReplayGain();
    // A conversion holds the run guard.
    bool Running() const { return progress_.Running(); }

    // Opens the default playback device at 44100 Hz; the reason when it
    // cannot be opened (playback then stays off, conversion works).
    [[nodiscard]] std::string InitPlayback();
    // Loads the default sound font for MIDI, then the one the settings name.
    void LoadSoundFont();

    // Counts of failures reported to the host since construction: tag
    // transfers after a conversion, and CUE sheets that could not be read.
    int TagFailures() const { return tagFailures_; }
    int CueFailures() const { return cueFailures_; }

private:
    ProgressHost& host_;
    Settings settings_;
    EffectParameters effects_;
    CueSheetTable cueSheets_;
    ConversionState state_;
    FileList list_;
    CueReader cueReader_;
    TagSaver tagSaver_;
    ReplayGainAlbums replayGain_;
    ProgressModel progress_;
    PipelineHooks hooks_;
    Pipeline pipeline_;
    EditModeDrivers modes_;
    BatchDriver batch_;
    JoinDriver join_;
    SoundFontChoice soundFont_;
    PlaybackDevice device_;
    LiveEffects live_;
    std::function<void()> playerWake_;
    kelvora::Player player_;
    std::atomic<int> tagFailures_{0}; // counted by the batch's workers too
    int cueFailures_ = 0;
};

} // namespace kelvora
