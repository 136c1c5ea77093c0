#include "conversion/cutdriver.h"

#include "conversion/batchdriver.h"
#include "conversion/outputnaming.h"
#include "conversion/runpaths.h"
#include "encoding/uitext.h"

#include <filesystem>

namespace kelvora {

namespace fs = std::filesystem;

std::string SelectionCaption(int targetFormat) {
    const OutputFormat* format = FindOutputFormat(targetFormat);
    return format ? Fill(UiText("Engine", "Convert Audio Files to %1 Files"), {format->SelectionName}) : std::string();
}

CutDriver::CutDriver(ConversionState& state, ConversionUi& ui, PipelineHooks hooks, Settings& settings,
                     int barWidth)
    : state_(state), ui_(ui), pipeline_(state, ui, std::move(hooks)), settings_(settings), view_(barWidth) {
    // Cleared once for the run: a Cancel between two entries ends it.
    pipeline_.SetCancelClearedByCaller();
}

CutDriver::~CutDriver() { EndCutMode(); }

std::string CutDriver::CutAudio(const TAudioItem& entry, const std::string& caption, ScanHandOver& handOver) {
    EndCutMode();
    ui_.Host().StopPlayer();
    std::string error = view_.Open(entry);
    if (!error.empty()) return error;
    waveEntry_ = &entry;
    caption_ = caption;
    scan_ = std::make_unique<TScanThread>(view_, handOver);
    return {};
}

void CutDriver::EndCutMode() {
    scan_.reset();
    view_.Close();
    waveEntry_ = nullptr;
    caption_.clear();
    SelectionStart = SelectionEnd = 0;
    SelectionReady = false;
}

void CutDriver::SetSelection(int64_t anchorColumn, int64_t column) {
    SelectionStart = std::min(anchorColumn, column);
    SelectionEnd = std::max(anchorColumn, column);
    SelectionReady = true;
}

std::optional<SelectionRequest> CutDriver::Selection(int targetFormat) const {
    if (!(SelectionStart < SelectionEnd) || !waveEntry_) return std::nullopt;
    SelectionRequest request;
    request.TargetFormat = targetFormat;
    request.Entries.push_back({*waveEntry_, caption_});
    // Columns become seconds through the stream they were measured in.
    request.Start = view_.ColumnSeconds(SelectionStart);
    request.End = view_.ColumnSeconds(SelectionEnd);
    request.SelectedPart = settings_.CutConvertsSelection();
    return request;
}

bool CutDriver::ConvertSelectionCommand(int targetFormat) {
    const std::optional<SelectionRequest> request = Selection(targetFormat);
    if (!request) return false;
    const BatchResult result = ConvertSelections(*request);
    return result.Ended == BatchResult::End::RanOut && !result.Entries.empty() &&
           result.Entries.front().Outcome == EntryOutcome::Finished;
}

BatchResult CutDriver::ConvertSelections(const SelectionRequest& request) {
    BatchResult result;
    const RunGuard run(ui_);
    if (!run.Held() || request.Entries.empty()) return result;
    const int targetFormat = request.TargetFormat;
    result.Ended = BatchResult::End::RanOut;
    // No output may land on a file still to be read.
    RunPaths paths;
    for (const SheetEntry& e : request.Entries) paths.AddSource(e.Item.FileName);
    state_.DoneCount = 0;
    state_.ProgressBase = 0;
    state_.CancelRequested = false;
    bool shown = false;
    for (size_t i = 0; i < request.Entries.size(); ++i) {
        if (state_.CancelRequested) break;
        const TAudioItem& entry = request.Entries[i].Item;
        std::error_code ec;
        if (!fs::exists(fs::path(entry.FileName), ec)) {
            ui_.Host().ShowError(Fill(UiText("Engine", "Not Find %1"), {entry.FileName}));
            result.Ended = BatchResult::End::MissingFile;
            break;
        }
        ui_.Host().SetStatus(UiText("Engine", "Converting"));
        ui_.SetFileCaption(FileCaption(fs::path(entry.FileName).filename().string()));
        const std::string nameBase = EntryNameBase(entry, request.Entries[i].Caption, settings_);
        const OutputPathResult output =
            OutputPathFor(nameBase, targetFormat, settings_, static_cast<int>(i), entry.FileName,
                          [&paths](const std::string& path) { return paths.Taken(path); });
        if (!output.ok()) {
            if (!output.error.empty()) ui_.Host().ShowError(output.error);
            result.Ended = BatchResult::End::NoFolder;
            break;
        }
        paths.AddOutput(output.path);
        if (!shown) {
            ui_.SetCaption(SelectionCaption(targetFormat));
            ui_.SetTotalMax(100);
            ui_.SetOneBar(0);
            ui_.SetTotalBar(0);
            ui_.ShowDialog();
            ui_.Host().StopPlayer();
            shown = true;
        }
        ui_.EntryStarted(static_cast<int>(i), entry.FileName);
        const EntryOutcome outcome = pipeline_.ConvertSelection(entry, fs::path(output.path), request.SelectedPart,
                                                                targetFormat, request.Start, request.End);
        const std::string placed = outcome == EntryOutcome::Finished ? pipeline_.PlacedPath().string() : "";
        ui_.EntryEnded(static_cast<int>(i), outcome, placed);
        result.Entries.push_back({entry.FileName, placed.empty() ? output.path : placed, outcome, {}});
        if (outcome == EntryOutcome::Cancelled) break;
    }
    return result;
}

} // namespace kelvora
