#include "conversion/cutdriver.h"

#include "conversion/batchdriver.h"
#include "conversion/forwardingui.h"
#include "conversion/outputnaming.h"

#include <filesystem>

namespace kelvora {

namespace fs = std::filesystem;

std::string SelectionCaption(int targetFormat) {
    const OutputFormat* format = FindOutputFormat(targetFormat);
    return format ? std::string("Convert Audio Files to ") + format->SelectionName + " Files" : std::string();
}

CutDriver::CutDriver(ConversionState& state, ConversionUi& ui, PipelineHooks hooks, Settings& settings,
                     int barWidth)
    : state_(state), ui_(ui), pipeline_(state, ui, std::move(hooks)), settings_(settings), view_(barWidth) {}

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

bool CutDriver::ConvertSelectionCommand(int targetFormat) {
    if (!(SelectionStart < SelectionEnd) || !waveEntry_) return false;
    const RunGuard run(ui_);
    if (!run.Held()) return false;
    const TAudioItem& entry = *waveEntry_;
    std::error_code ec;
    if (!fs::exists(fs::path(entry.FileName), ec)) {
        ui_.Host().ShowError("Not Find " + entry.FileName);
        return false;
    }
    ui_.Host().SetStatus("Converting");
    ui_.SetFileCaption("Convert File:" + fs::path(entry.FileName).filename().string());
    state_.DoneCount = 0;
    state_.ProgressBase = 0;

    const std::string nameBase = EntryNameBase(entry, caption_, settings_);
    const OutputPathResult output = OutputPathFor(nameBase, targetFormat, settings_, state_.DoneCount, entry.FileName);
    if (!output.ok()) {
        if (!output.error.empty()) ui_.Host().ShowError(output.error);
        return false;
    }
    ui_.SetCaption(SelectionCaption(targetFormat));
    ui_.SetTotalMax(100);
    ui_.SetOneBar(0);
    ui_.SetTotalBar(0);
    ui_.ShowDialog();

    // Columns become seconds through the stream they were measured in.
    const double start = view_.ColumnSeconds(SelectionStart);
    const double end = view_.ColumnSeconds(SelectionEnd);
    const bool selectedPart = settings_.CutConvertsSelection();
    const EntryOutcome outcome = ConvertOffThread(pipeline_, [&](Pipeline& worker) {
        return worker.ConvertSelection(entry, fs::path(output.path), selectedPart, targetFormat, start, end);
    });
    return outcome == EntryOutcome::Finished;
}

} // namespace kelvora
