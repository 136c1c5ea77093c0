#include "catalogue/filelist.h"

#include "catalogue/addorder.h"
#include "catalogue/cuereader.h"
#include "catalogue/decoderkind.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <system_error>

namespace kelvora {

namespace fs = std::filesystem;

bool HasEmbeddedCueSheet(const fs::path& audio) { return !EmbeddedSheetText(audio).empty(); }

FileList::FileList(FileListHooks hooks, EditModes* modes) : hooks_(std::move(hooks)), modes_(modes) {}

PreparedFile PrepareFile(const std::string& path, FileProbe& probe) {
    PreparedFile out;
    out.Path = path;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return out; // Missing
    const std::string ext = ExtensionOf(path);
    if (UpperCase(ext) == ".CUE") {
        out.Outcome = AddOutcome::CueSheet;
        return out;
    }
    // A file that carries its own sheet stands for its tracks, never for
    // itself, even when the sheet yields no rows.
    if (HasEmbeddedCueSheet(path)) {
        out.Outcome = AddOutcome::EmbeddedCue;
        return out;
    }
    ProbeResult probed;
    if (!probe.ProbeFile(ext, path, probed)) {
        out.Outcome = AddOutcome::Refused;
        return out;
    }
    FileRow& row = out.Row;
    row.IconKey = IconKey(ext);
    row.Caption = fs::path(path).filename().string();
    row.Columns[FileRow::Length] = LengthText(probed.Duration);
    row.Columns[FileRow::Size] = SizeTextFor(probed.Kind, probed.Duration, path);
    row.Columns[FileRow::Type] = TypeText(ext);
    row.Columns[FileRow::Information] = InfoText(probed.SampleRate, probed.Channels, probed.Bits, probed.Codec);
    row.Item = std::make_unique<TAudioItem>(WholeFileItem(path, probed));
    out.Outcome = AddOutcome::Added;
    return out;
}

AddOutcome FileList::AddAudioFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return AddOutcome::Missing;
    if (IsInList(path)) return AddOutcome::AlreadyInList;
    return Apply(PrepareFile(path, probe_));
}

AddOutcome FileList::AddPrepared(PreparedFile prepared) {
    if (prepared.Outcome != AddOutcome::Missing && IsInList(prepared.Path)) return AddOutcome::AlreadyInList;
    return Apply(std::move(prepared));
}

AddOutcome FileList::Apply(PreparedFile prepared) {
    const size_t before = rows_.size();
    switch (prepared.Outcome) {
    case AddOutcome::CueSheet:
        if (hooks_.ImportCueSheet) hooks_.ImportCueSheet(prepared.Path);
        break;
    case AddOutcome::EmbeddedCue:
        if (hooks_.ImportEmbeddedCue) hooks_.ImportEmbeddedCue(prepared.Path);
        break;
    case AddOutcome::Added: AddRow(std::move(prepared.Row)); break;
    default: break;
    }
    MarkBaseFolder(before, prepared.BaseFolder);
    return prepared.Outcome;
}

void FileList::AddRow(FileRow row) {
    row.Checked = true;
    row.Highlighted = false;
    row.Focused = false;
    if (!row.Item) row.Item = std::make_unique<TAudioItem>();
    const size_t at = rows_.size();
    if (events_.RowsAboutToBeInserted) events_.RowsAboutToBeInserted(at, at);
    ++names_[row.Item->FileName];
    rows_.push_back(std::move(row));
    if (events_.RowsInserted) events_.RowsInserted(at, at);
    checkedCount_ += 1;
    ShowCount();
}

bool FileList::RemoveWholeFile(const std::string& path) {
    if (Locked() || !IsInList(path)) return false;
    bool removed = false;
    for (size_t i = rows_.size(); i-- > 0;) {
        const TAudioItem& item = *rows_[i].Item;
        if (item.EntryKind != EntryWholeFile || item.FileName != path) continue;
        LeaveModesFor(&item);
        ForgetName(rows_[i]);
        if (events_.RowsAboutToBeRemoved) events_.RowsAboutToBeRemoved(i, i);
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
        if (events_.RowsRemoved) events_.RowsRemoved(i, i);
        removed = true;
    }
    if (removed) {
        Recount();
        ShowCount();
    }
    return removed;
}

void FileList::AddFolder(const std::string& folder, bool recursive) {
    WalkFolder(folder, recursive, [this, &folder](const std::string& path) {
        const size_t before = rows_.size();
        AddAudioFile(path);
        MarkBaseFolder(before, folder);
        return true;
    });
}

void FileList::MarkBaseFolder(size_t from, const std::string& base) {
    // Every row a file added (a sheet's tracks too) was found through the folder.
    if (base.empty()) return;
    for (size_t i = from; i < rows_.size(); ++i)
        if (rows_[i].Item) rows_[i].Item->BaseFolder = base;
}

void FileList::AddFiles(const std::vector<std::string>& paths) { AddSources(FileSources(paths)); }

void FileList::AddSources(const std::vector<AddSource>& sources) {
    WalkSources(sources, [this](const std::string& path, const std::string& base) {
        const size_t before = rows_.size();
        AddAudioFile(path);
        MarkBaseFolder(before, base);
        return true;
    });
    UpdateCommands();
}

void FileList::AddFolderCommand(const std::string& folder) { AddSources(FolderSources(folder)); }

void FileList::Drop(const std::vector<std::string>& names) { AddSources(DropSources(names)); }

bool FileList::IsInList(const std::string& path) const { return names_.contains(path); }

void FileList::ForgetName(const FileRow& row) {
    const auto it = names_.find(row.Item->FileName);
    if (it != names_.end() && --it->second == 0) names_.erase(it);
}

int32_t FileList::RecountChecked() const {
    return static_cast<int32_t>(std::count_if(rows_.begin(), rows_.end(), [](const FileRow& r) { return r.Checked; }));
}

std::string FileList::CountText() const { return UiText("Engine", "Total selected:") + std::to_string(checkedCount_); }

void FileList::Recount() { checkedCount_ = RecountChecked(); }

void FileList::ShowCount() {
    if (hooks_.ShowCount) hooks_.ShowCount(CountText());
}

void FileList::LeaveModesFor(const TAudioItem* item) {
    if (!modes_) return;
    if (modes_->CutModeOn() && modes_->CutEntry() == item) modes_->LeaveCutMode();
    if (modes_->SplitModeOn() && modes_->SplitEntry() == item) modes_->LeaveSplitMode();
}

void FileList::Delete() {
    if (Locked()) return;
    if (!rows_.empty()) {
        // From the end, one run of adjacent highlighted rows at a time.
        for (size_t end = rows_.size(); end-- > 0;) {
            if (!rows_[end].Highlighted) continue;
            size_t first = end;
            while (first > 0 && rows_[first - 1].Highlighted) --first;
            for (size_t i = first; i <= end; ++i) {
                LeaveModesFor(rows_[i].Item.get());
                ForgetName(rows_[i]);
            }
            if (events_.RowsAboutToBeRemoved) events_.RowsAboutToBeRemoved(first, end);
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                        rows_.begin() + static_cast<std::ptrdiff_t>(end) + 1);
            if (events_.RowsRemoved) events_.RowsRemoved(first, end);
            end = first;
        }
        Recount();
        ShowCount();
    }
    UpdateCommands();
}

void FileList::ClearFileList() {
    if (Locked()) return;
    // The modes let go of their entries before the rows that own them go.
    if (modes_) {
        if (modes_->CutModeOn() && modes_->CutEntry()) modes_->LeaveCutMode();
        if (modes_->SplitModeOn() && modes_->SplitEntry()) modes_->LeaveSplitMode();
    }
    if (!rows_.empty()) {
        const size_t last = rows_.size() - 1;
        if (events_.RowsAboutToBeRemoved) events_.RowsAboutToBeRemoved(0, last);
        rows_.clear();
        names_.clear();
        if (events_.RowsRemoved) events_.RowsRemoved(0, last);
    }
    checkedCount_ = 0;
    ShowCount();
    UpdateCommands();
}

// The three selection commands also refresh the commands: checking every row
// must enable Convert at once, not only after the next click in the list.
void FileList::SelectAll() {
    if (rows_.empty()) return;
    for (FileRow& r : rows_) r.Checked = r.Highlighted = true;
    ChangedAll(RowCheck | RowHighlight);
    checkedCount_ = static_cast<int32_t>(rows_.size());
    ShowCount();
    UpdateCommands();
}

void FileList::SelectNone() {
    if (rows_.empty()) return;
    for (FileRow& r : rows_) r.Checked = r.Highlighted = false;
    ChangedAll(RowCheck | RowHighlight);
    checkedCount_ = 0;
    ShowCount();
    UpdateCommands();
}

void FileList::InvertSelection() {
    if (rows_.empty()) return;
    for (FileRow& r : rows_) r.Highlighted = r.Checked = !r.Checked;
    ChangedAll(RowCheck | RowHighlight);
    Recount();
    ShowCount();
    UpdateCommands();
}

void FileList::ListClicked() {
    if (!rows_.empty()) {
        Recount();
        ShowCount();
    }
    UpdateCommands();
}

void FileList::UncheckAll() {
    for (FileRow& r : rows_) r.Checked = false;
    ChangedAll(RowCheck);
    checkedCount_ = 0;
    ShowCount();
    UpdateCommands();
}

void FileList::SetChecked(size_t index, bool checked) {
    if (index >= rows_.size() || rows_[index].Checked == checked) return;
    rows_[index].Checked = checked;
    Changed(index, index, RowCheck);
}

void FileList::SetHighlighted(size_t index, bool highlighted) {
    if (index >= rows_.size() || rows_[index].Highlighted == highlighted) return;
    rows_[index].Highlighted = highlighted;
    Changed(index, index, RowHighlight);
}

void FileList::SetHighlightedRows(const std::vector<bool>& highlighted) {
    for (size_t i = 0; i < rows_.size(); ++i) SetHighlighted(i, i < highlighted.size() && highlighted[i]);
}

void FileList::SetFocused(int index) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        const bool focused = static_cast<int>(i) == index;
        if (rows_[i].Focused == focused) continue;
        rows_[i].Focused = focused;
        Changed(i, i, RowFocus);
    }
}

void FileList::SetCaption(size_t index, std::string caption) {
    if (index >= rows_.size()) return;
    rows_[index].Caption = std::move(caption);
    Changed(index, index, RowCaption);
}

void FileList::SetColumns(size_t index, std::array<std::string, 4> columns) {
    if (index >= rows_.size()) return;
    rows_[index].Columns = std::move(columns);
    Changed(index, index, RowColumns);
}

int FileList::FocusedIndex() const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Focused) return static_cast<int>(i);
    return -1;
}

int FileList::SelectedIndex() const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Highlighted) return static_cast<int>(i);
    return -1;
}

void FileList::MoveRow(size_t from, size_t before) {
    before = std::min(before, rows_.size());
    const size_t to = before > from ? before - 1 : before;
    if (to == from || Locked()) return;
    if (events_.RowAboutToBeMoved) events_.RowAboutToBeMoved(from, before);
    FileRow moving = std::move(rows_[from]);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
    if (events_.RowMoved) events_.RowMoved(from, to);
    SetFocused(static_cast<int>(to));
}

void FileList::ItemUp() {
    const int i = FocusedIndex();
    if (i <= 0) return;
    MoveRow(static_cast<size_t>(i), static_cast<size_t>(i - 1));
}

void FileList::ItemDown() {
    const int i = FocusedIndex();
    if (i < 0 || static_cast<size_t>(i) + 1 >= rows_.size()) return;
    MoveRow(static_cast<size_t>(i), static_cast<size_t>(i) + 2);
}

void FileList::DragDrop(int target) {
    const int i = FocusedIndex();
    if (i < 0) return;
    const size_t before = target < 0 ? rows_.size() : static_cast<size_t>(target);
    MoveRow(static_cast<size_t>(i), before);
}

CommandStates FileList::UpdateCommands() {
    const bool checked = checkedCount_ != 0;
    const bool selected = SelectedIndex() >= 0;
    const bool playing = hooks_.PlayerHasChannel && hooks_.PlayerHasChannel();
    CommandStates states;
    for (Command c : {Command::ToolbarConvert, Command::ConvertToWave, Command::ConvertToMp3, Command::ConvertToOgg,
                      Command::ConvertToWma, Command::ConvertToApe, Command::ConvertToFlac, Command::ConvertToWavPack,
                      Command::ConvertToMpc, Command::ConvertToAac, Command::ConvertToOpus, Command::ConvertToAlac,
                      Command::ConvertToCue})
        states.push_back({c, checked});
    for (Command c : {Command::ToolbarDelete, Command::ToolbarPlay, Command::ToolbarProperty, Command::ItemUp,
                      Command::ItemDown, Command::EditProperty, Command::DeleteFile, Command::CutAudio,
                      Command::SplitAudio})
        states.push_back({c, selected});
    states.push_back({Command::ToolbarPause, playing});
    states.push_back({Command::ToolbarStop, playing});
    if (hooks_.ApplyCommands) hooks_.ApplyCommands(states);
    return states;
}

CommandStates FileList::ContextMenuStates() const {
    const bool selected = SelectedIndex() >= 0;
    CommandStates states;
    for (Command c : {Command::MenuCutAudio, Command::MenuSplitAudio, Command::MenuPlayAudioFile,
                      Command::MenuProperty, Command::MenuDeleteFile})
        states.push_back({c, selected});
    states.push_back({Command::MenuConvert, checkedCount_ != 0});
    return states;
}

} // namespace kelvora
