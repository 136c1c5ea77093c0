#include "conversion/batchdriver.h"

#include "conversion/outputnaming.h"
#include "conversion/targetprofile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

std::string BatchCaption(int targetFormat) {
    static const char* const formats[] = {"WAV", "MP3", "WMA", "OGG", "APE", "FLAC", "WavPack", "MPC", "AAC/MP4/M4A/M4B"};
    if (targetFormat < TargetWav || targetFormat > TargetAac) return {};
    return std::string("Convert Audio Files to ") + formats[targetFormat - 1] + " Files";
}

bool BatchResult::AllFinished() const {
    return Ended == End::RanOut &&
           std::all_of(Entries.begin(), Entries.end(),
                       [](const BatchEntryResult& e) { return e.Outcome == EntryOutcome::Finished; });
}

BatchDriver::BatchDriver(FileList& list, Settings& settings, ConversionState& state, Pipeline& pipeline,
                         ProgressModel& progress, EditModes* modes)
    : list_(list), settings_(settings), state_(state), pipeline_(pipeline), progress_(progress), modes_(modes) {}

BatchResult BatchDriver::Convert1Click() {
    const int index = settings_.cdefaultformatcom;
    if (index >= 0 && index <= 8) return ConvertCommand(index + 1);
    BatchResult result;
    if (index == 9 && convertToCue_) {
        convertToCue_();
        result.Ended = BatchResult::End::HandedOver;
    }
    return result;
}

BatchResult BatchDriver::ConvertCommand(int targetFormat) {
    BatchResult result;
    if (targetFormat < TargetWav || targetFormat > TargetAac || progress_.Running()) return result;
    // A mode's driver takes the run guard itself.
    if (modes_ && modes_->CutModeOn() && modes_->HasSelection()) {
        modes_->ConvertSelection(targetFormat);
        result.Ended = BatchResult::End::HandedOver;
        return result;
    }
    if (modes_ && modes_->SplitModeOn() && modes_->SplitEntry()) {
        modes_->ConvertSplit(targetFormat);
        result.Ended = BatchResult::End::HandedOver;
        return result;
    }
    const RunGuard run(progress_);
    if (!run.Held()) return result;
    ProgressHost& host = progress_.Host();
    if (list_.Empty()) {
        host.ShowInformation("Please add audio file to list!");
        return result;
    }
    const int32_t checked = list_.RecountChecked();
    if (checked == 0) {
        host.ShowInformation("Please select audio files to convert!");
        return result;
    }
    std::error_code ec;
    if (!fs::is_directory(settings_.efolder, ec) && !ForceFolders(settings_.efolder)) {
        host.ShowError("Cannot create " + settings_.efolder);
        result.Ended = BatchResult::End::NoFolder;
        return result;
    }

    state_.DoneCount = 0;
    state_.ProgressBase = 0;
    host.SetStatus("Converting");
    progress_.SetTotalBar(0);
    progress_.SetTotalMax(100 * checked);
    progress_.SetCaption(BatchCaption(targetFormat));
    result.Ended = BatchResult::End::RanOut;
    // Every mark is read again when its row comes up: Cancel clears them
    // all, and the loop then runs out.
    for (size_t i = 0; i < list_.Count(); ++i) {
        const FileRow& row = list_.Row(i);
        if (!row.Checked) continue;
        const TAudioItem& entry = *row.Item;
        if (!fs::exists(entry.FileName, ec)) {
            host.ShowError("Not Find " + entry.FileName);
            result.Ended = BatchResult::End::MissingFile;
            break;
        }
        const std::string nameBase = EntryNameBase(entry, row.Caption, settings_);
        const OutputPathResult output = OutputPathFor(nameBase, targetFormat, settings_, state_.DoneCount, entry.FileName);
        if (!output.error.empty()) {
            host.ShowError(output.error);
            result.Ended = BatchResult::End::NoFolder;
            break;
        }
        progress_.SetFileCaption("Convert File:" + fs::path(entry.FileName).filename().string());
        progress_.ShowDialog();

        BatchEntryResult done{entry.FileName, output.path, EntryOutcome::Abandoned};
        const int lowered = progress_.Lowered();
        if (output.path.empty()) {
            // An MPC or AAC extension choice outside its list names no file.
            host.ShowError("Couldn't use" + TargetLabel(targetFormat) + " Encoder");
        } else {
            done.Outcome = pipeline_.ConvertEntry(entry, fs::path(output.path), targetFormat);
        }
        // An entry that produced nothing gives its share back, whatever the
        // failure, so that the total gauge can still reach its maximum.
        if (done.Outcome == EntryOutcome::Abandoned && progress_.Lowered() == lowered) progress_.LowerTotalMax(100);
        result.Entries.push_back(std::move(done));
    }
    return result;
}

} // namespace kelvora
