#pragma once
// The file list behind the main window: one row per audio file or CUE
// track, each owning its TAudioItem, with the check marks that choose what a
// batch converts, the highlighted rows that Delete removes, and the focused
// row that the reordering commands move. The list is the one owner of this
// state: a view draws the rows, forwards its user's clicks here, and follows
// the row events (insert, remove, move, change) one to one; what it must
// show besides (the count text, the enabled state of its commands) comes
// back through the hooks.
#include "catalogue/commandstates.h"
#include "catalogue/editmodes.h"
#include "catalogue/fileprobe.h"
#include "catalogue/taudioitem.h"
#include "encoding/uitext.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelvora {

struct AddSource;

struct FileRow {
    enum Column { Length, Size, Type, Information };

    std::string Caption;               // file name without its folder, or the track title
    std::array<std::string, 4> Columns; // by Column
    std::string IconKey;
    bool Checked = true;
    bool Highlighted = false;
    bool Focused = false;
    // Owned by the row; a moved row keeps the same object, so a pointer to
    // it (the player's, a mode's) stays valid until the row is deleted. Its
    // FileName stays as added: the list looks rows up by it.
    std::unique_ptr<TAudioItem> Item;
};

struct FileListHooks {
    // Status-bar panel 1: "Total selected:" and the count.
    std::function<void(const std::string& text)> ShowCount;
    // The enabled states of UpdateCommands, for the window to apply.
    std::function<void(const CommandStates& states)> ApplyCommands;
    // Whether the player holds a channel (Pause and Stop).
    std::function<bool()> PlayerHasChannel;
    // A ".cue" file added to the list: read it and add its tracks.
    std::function<void(const std::filesystem::path& sheet)> ImportCueSheet;
    // A file whose APE tag holds a "Cuesheet" item: add the sheet's tracks
    // instead of the file. Without this hook such a file adds nothing.
    std::function<void(const std::filesystem::path& audio)> ImportEmbeddedCue;
    // True while a conversion reads the rows' entries: Delete, Clear and the
    // moves then do nothing, so no entry a run holds can go away under it.
    std::function<bool()> RowsLocked;
};

// What changed in the rows of a RowsChanged event (a bit set).
enum RowChange : unsigned {
    RowCheck = 1,       // the check mark
    RowCaption = 2,     // the caption (file name or track title)
    RowColumns = 4,     // the sub-items
    RowHighlight = 8,   // the selection
    RowFocus = 16,      // the focused row
};

// The list's row events, in the shape a Qt item model forwards one to one
// (beginInsertRows/endInsertRows and so on). Indexes are inclusive ranges.
struct FileListEvents {
    std::function<void(size_t first, size_t last)> RowsAboutToBeInserted;
    std::function<void(size_t first, size_t last)> RowsInserted;
    std::function<void(size_t first, size_t last)> RowsAboutToBeRemoved;
    std::function<void(size_t first, size_t last)> RowsRemoved;
    // The row at `from` is about to land in front of the row now at
    // `before` (Count() for the end), as beginMoveRows takes it.
    std::function<void(size_t from, size_t before)> RowAboutToBeMoved;
    // The row has moved: it is now at `to`.
    std::function<void(size_t from, size_t to)> RowMoved;
    std::function<void(size_t first, size_t last, unsigned changes)> RowsChanged;
};

// What AddAudioFile did with a path.
enum class AddOutcome { Added, Missing, AlreadyInList, Refused, CueSheet, EmbeddedCue };

// True when the file's APE tag is an APEv2 tag with a non-empty "Cuesheet" item.
bool HasEmbeddedCueSheet(const std::filesystem::path& audio);

// What adding a file needs to know of it that the list does not: whether it
// exists, is a CUE sheet or carries one, and otherwise its probed row.
// Made without the list (on any thread, one probe per thread), applied by
// FileList::AddPrepared.
struct PreparedFile {
    std::string Path;
    std::string BaseFolder; // the folder it was found through (TAudioItem::BaseFolder)
    AddOutcome Outcome = AddOutcome::Missing; // Added: Row holds the row to add
    FileRow Row;
};
PreparedFile PrepareFile(const std::string& path, FileProbe& probe);

class FileList {
public:
    struct ColumnSpec {
        const char* Caption;
        int Width; // pixels; 0 for the list view's default
    };
    static constexpr std::array<ColumnSpec, 5> ColumnSpecs{{
        {"File Name", 200}, {"Length", 60}, {"Size", 60}, {"Type", 50}, {"File Information", 275}}};
    static constexpr const char* EmptyHint = KV_TRANSLATE_NOOP("Engine", "Drag Audio files Here");
    static constexpr const char* InitialCountText = KV_TRANSLATE_NOOP("Engine", "Total Selected:0");
    static constexpr const char* AddFolderCaption = KV_TRANSLATE_NOOP("Engine", "Select a folder to add audio files");

    explicit FileList(FileListHooks hooks = {}, EditModes* modes = nullptr);

    void SetHooks(FileListHooks hooks) { hooks_ = std::move(hooks); }
    FileListHooks& Hooks() { return hooks_; }
    void SetEvents(FileListEvents events) { events_ = std::move(events); }
    void SetEditModes(EditModes* modes) { modes_ = modes; }

    // One file, or the tracks of a CUE sheet; does not call UpdateCommands.
    AddOutcome AddAudioFile(const std::string& path);
    // AddAudioFile for a file prepared elsewhere: skipped when its path is
    // in the list by now, else its sheet imported or its row added.
    AddOutcome AddPrepared(PreparedFile prepared);
    // Every supported file of a folder, the folder's own files first, then
    // (recursive) those of its subfolders. A folder reached again through a
    // link is not scanned twice.
    void AddFolder(const std::string& folder, bool recursive);
    // A row made by the CUE import: appended checked, counted.
    void AddRow(FileRow row);
    // Removes the rows that stand for the whole of the file (an image whose
    // sheet's tracks come in now stands for its tracks only). False when
    // there were none, or when a conversion holds the rows.
    bool RemoveWholeFile(const std::string& path);

    // The Add command (the dialog's files in its order), Add Folder, and a
    // drop from the file manager; each ends with UpdateCommands.
    void AddFiles(const std::vector<std::string>& paths);
    void AddFolderCommand(const std::string& folder);
    void Drop(const std::vector<std::string>& names);
    // The files of the sources (addorder.h) one after another, then UpdateCommands.
    void AddSources(const std::vector<AddSource>& sources);

    bool IsInList(const std::string& path) const;
    int32_t RecountChecked() const;
    int32_t CheckedCount() const { return checkedCount_; }
    std::string CountText() const;

    void Delete();
    void ClearFileList();
    void SelectAll();
    void SelectNone();
    void InvertSelection();
    // A click in the list, check boxes included, after the window has set
    // the marks and states the click changed.
    void ListClicked();
    // Clears every check mark (the progress dialog's Cancel).
    void UncheckAll();

    void ItemUp();
    void ItemDown();
    // A drag inside the list dropped over row `target`, or below the last
    // row (target -1): the focused row moves there.
    void DragDrop(int target);

    // Computes the enabled states and hands them to ApplyCommands.
    CommandStates UpdateCommands();
    // The states of the list's context menu entries when it opens.
    CommandStates ContextMenuStates() const;

    size_t Count() const { return rows_.size(); }
    bool Empty() const { return rows_.empty(); }
    const FileRow& Row(size_t index) const { return rows_[index]; }
    // A view's clicks change the rows through these (each announces its
    // change); ListClicked then recounts.
    void SetChecked(size_t index, bool checked);
    void SetHighlighted(size_t index, bool highlighted);
    // Highlights exactly the rows whose flags are set (a view's new selection).
    void SetHighlightedRows(const std::vector<bool>& highlighted);
    void SetFocused(int index); // -1: no row
    void SetCaption(size_t index, std::string caption);
    void SetColumns(size_t index, std::array<std::string, 4> columns);
    int FocusedIndex() const;
    // The first highlighted row (the one Play and Property act on), -1 when none.
    int SelectedIndex() const;

private:
    AddOutcome Apply(PreparedFile prepared);
    // The rows from `from` on were added through the folder `base`.
    void MarkBaseFolder(size_t from, const std::string& base);
    void ForgetName(const FileRow& row);
    void Recount();
    void ShowCount();
    // Moves the focused row from `from` so that it lands in front of the row
    // that was at `before` (rows_.size() for the end).
    void MoveRow(size_t from, size_t before);
    void LeaveModesFor(const TAudioItem* item);
    bool Locked() const { return hooks_.RowsLocked && hooks_.RowsLocked(); }
    void Changed(size_t first, size_t last, unsigned changes) {
        if (events_.RowsChanged && first <= last && last < rows_.size()) events_.RowsChanged(first, last, changes);
    }
    void ChangedAll(unsigned changes) {
        if (!rows_.empty()) Changed(0, rows_.size() - 1, changes);
    }

    FileListHooks hooks_;
    FileListEvents events_;
    EditModes* modes_;
    std::vector<FileRow> rows_;
    // How many rows have each FileName: IsInList without a walk of the rows,
    // which would make adding n files cost n * n / 2 comparisons.
    std::unordered_map<std::string, int> names_;
    int32_t checkedCount_ = 0;
    FileProbe probe_;
};

} // namespace kelvora
