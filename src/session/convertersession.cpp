#include "session/convertersession.h"

#include "catalogue/decoderkind.h"
#include "conversion/effectschain.h"
#include "conversion/targetprofile.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

PipelineHooks SessionHooks(Settings& settings, EffectParameters& effects) {
    PipelineHooks hooks;
    hooks.ResolveTarget = [&settings](int format, const fs::path& out, TargetProfile& profile) {
        return ResolveTarget(settings, format, out, profile);
    };
    hooks.AttachEffects = EffectsHook(settings, effects);
    hooks.AllowDamagedInput = [&settings] { return settings.callowdamaged; };
    return hooks;
}

} // namespace

ConverterSession::ConverterSession(ProgressHost& host, Settings settings, int barWidth)
    : host_(host), settings_(std::move(settings)),
      cueReader_(cueSheets_, ListImportHooks(
                                 list_,
                                 [this](const std::string& text) {
                                     ++cueFailures_;
                                     host_.ShowInformation(text);
                                 },
                                 [this](const std::string& text) {
                                     ++cueFailures_;
                                     host_.ShowError(text);
                                 })),
      tagSaver_(&cueSheets_), progress_(host, list_, state_, settings_),
      hooks_([this] {
          PipelineHooks hooks = SessionHooks(settings_, effects_);
          hooks.TransferTags = [this](int format, const TAudioItem& entry, const fs::path& out) {
              const TagSaveResult saved = tagSaver_.TransferTags(settings_.ctag, format, entry, out);
              if (!saved.Ok) {
                  ++tagFailures_;
                  host_.ShowError(saved.Message);
              }
          };
          return hooks;
      }()),
      pipeline_(state_, progress_, hooks_), modes_(state_, progress_, hooks_, settings_, barWidth),
      batch_(list_, settings_, state_, pipeline_, progress_, &modes_), join_(pipeline_), live_(effects_),
      player_(device_, list_, settings_, &modes_, &live_, [this] {
          if (playerWake_) playerWake_();
      }) {
    FileListHooks listHooks;
    ConnectCueImport(listHooks, cueReader_);
    // The code page for sheets that are not Unicode is the one set when the
    // sheet is read.
    for (auto* import : {&listHooks.ImportCueSheet, &listHooks.ImportEmbeddedCue})
        *import = [this, read = std::move(*import)](const fs::path& path) {
            cueReader_.SetCodePage(CodePageOfSetting(settings_.cuecharsetcom));
            read(path);
        };
    listHooks.RowsLocked = [this] { return progress_.Running(); };
    listHooks.PlayerHasChannel = [this] { return player_.HasChannel(); };
    list_.SetHooks(std::move(listHooks));
    list_.SetEditModes(&modes_);
    player_.SetRequireOpenDevice(true);
    batch_.SetConvertToCue([this] { ConverttoCUE(); });
    batch_.SetRunStarts([this] {
        std::vector<TAudioItem> entries;
        for (size_t i = 0; i < list_.Count(); ++i)
            if (list_.Row(i).Checked && list_.Row(i).Item) entries.push_back(*list_.Row(i).Item);
        replayGain_.Begin(static_cast<ReplayGainGrouping>(settings_.replaygainalbumcom), entries);
    });
    // A batch worker has its own effect state and its own tag saver (the
    // saver keeps the tag objects of the file it works on).
    batch_.SetWorkerHooks([this](EffectParameters& effects, ProgressHost& host) {
        PipelineHooks hooks = SessionHooks(settings_, effects);
        // The tags go into the output before it gets its name: it appears
        // whole, and is written once rather than copied again for them.
        auto saver = std::make_shared<TagSaver>(&cueSheets_);
        hooks.TransferTagsStaged = [this, saver, &host](int format, const TAudioItem& entry, const fs::path& work,
                                                        const fs::path& final) {
            const TagSaveResult saved = saver->TransferTagsStaged(settings_.ctag, format, entry, work, final);
            if (!saved.Ok) {
                ++tagFailures_;
                host.ShowError(saved.Message);
            }
            return saved.Ok;
        };
        if (settings_.creplaygain) {
            // The track values go in with the other tags; the album values
            // into the placed files once the album's last entry is over.
            hooks.LoudnessMeasured = [this, &host](const TAudioItem& entry, LoudnessMeter& meter, const fs::path& work,
                                                   const fs::path& final) {
                const ReplayGainValues values = replayGain_.Track(entry, meter);
                if (!TakesReplayGain(final)) return true; // WAV, raw AAC: no tag to hold them
                if (values.Empty()) {
                    host.ShowInformation("\"" + final.filename().string() +
                                         "\" is silent throughout: it has no ReplayGain track gain");
                    return true;
                }
                if (std::string error; !WriteReplayGain(work, values, &error, final)) {
                    ++tagFailures_;
                    host.ShowError(WithReason("Cannot write the ReplayGain tags of \"" + final.string() + "\"", error));
                    return false;
                }
                return true;
            };
            hooks.EntryEnded = [this, &host](const TAudioItem& entry, EntryOutcome, const fs::path& placed) {
                for (const std::string& failure : replayGain_.Ended(entry, placed)) {
                    ++tagFailures_;
                    host.ShowError(failure);
                }
            };
        }
        return hooks;
    });
}

ConverterSession::~ConverterSession() {
    // The device lets go of the channel it plays before anything it may
    // read (a list row's file, the effect parameters) goes away.
    player_.StopPlayback();
    live_.OnStop();
    device_.Free();
    list_.SetEditModes(nullptr);
}

CueCommandResult ConverterSession::ConverttoCUE() {
    CueCommand command;
    command.settings = &settings_;
    command.Checked = CheckedEntries(list_);
    command.Tags = [this](const SheetEntry& entry) {
        tagSaver_.ReadFileInfo(entry.Item, TypeText(ExtensionOf(entry.Item.FileName)), entry.Caption);
        return EntryTags{tagSaver_.Fields().Title, tagSaver_.Fields().Artist};
    };
    const SplitDriver& split = modes_.Split();
    command.SplitMode = split.SplitMode();
    if (command.SplitMode && split.SplitEntry()) {
        command.SplitFile = split.SplitEntry()->FileName;
        for (int32_t point : split.Editor().CheckedPoints()) command.SplitPoints.push_back(point);
    }
    command.RunBatch = [this](int format) { return batch_.ConvertCommand(format).AllFinished(); };
    return kelvora::ConverttoCUE(command, join_, progress_);
}

ReplayGainCommandResult ConverterSession::CalculateReplayGain() {
    return CalculateReplayGainCommand(list_, settings_, state_, progress_);
}

std::string ConverterSession::InitPlayback() {
    std::string error;
    if (device_.Init(44100, &error)) return {};
    return error.empty() ? std::string("Cannot start default Playback device!") : error;
}

void ConverterSession::LoadSoundFont() {
    soundFont_.InitFromDefault();
    std::error_code ec;
    if (!settings_.esf2.empty() && fs::is_regular_file(settings_.esf2, ec)) soundFont_.SetSoundFont(settings_.esf2);
}

} // namespace kelvora
