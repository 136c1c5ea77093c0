#include "catalogue/filelist.h"

#include "catalogue/cuereader.h"
#include "catalogue/fileprobe.h"
#include "tags/tapetag.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// One folder of small files shared by every test:
//   a.wav A.wav b.wav c.wav junk.mp3 notes.txt
//   tree/t1.wav tree/sub/s1.flac tree/sub/deep/d1.wav tree/loop -> tree
//   Live.2020/x.wav (a dotted folder)  folder.wav/y.wav (a folder with an audio extension)
class FileListTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        const fs::path& d = dir_->path();
        testsupport::MakeSignal(d / "a.wav", 0.2, 44100, 2);
        for (const char* name : {"A.wav", "b.wav", "c.wav"}) fs::copy_file(d / "a.wav", d / name);
        testsupport::WriteFile(d / "junk.mp3", std::string(3000, '\x01'));
        testsupport::WriteFile(d / "notes.txt", "not audio");
        fs::create_directories(d / "tree/sub/deep");
        fs::copy_file(d / "a.wav", d / "tree/t1.wav");
        testsupport::MakeSignal(d / "tree/sub/s1.flac", 0.2, 48000, 1);
        fs::copy_file(d / "a.wav", d / "tree/sub/deep/d1.wav");
        fs::create_directory_symlink(d / "tree", d / "tree/loop");
        fs::create_directories(d / "Live.2020");
        fs::copy_file(d / "a.wav", d / "Live.2020/x.wav");
        fs::create_directories(d / "folder.wav");
        fs::copy_file(d / "a.wav", d / "folder.wav/y.wav");
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::string P(const std::string& name) { return (dir_->path() / name).string(); }

    void SetUp() override {
        FileListHooks hooks;
        hooks.ShowCount = [this](const std::string& text) { countText = text; };
        hooks.ApplyCommands = [this](const CommandStates& states) { applied = states; };
        hooks.PlayerHasChannel = [this] { return playing; };
        list.SetHooks(hooks);
    }

    // The window's part of a click on a check box.
    void Uncheck(size_t row) {
        list.SetChecked(row, false);
        list.ListClicked();
    }

    void AddAbc() {
        for (const char* name : {"a.wav", "b.wav", "c.wav"}) ASSERT_EQ(list.AddAudioFile(P(name)), AddOutcome::Added);
    }

    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < list.Count(); ++i) out.push_back(list.Row(i).Caption);
        return out;
    }
    std::string Marks() const {
        std::string out;
        for (size_t i = 0; i < list.Count(); ++i) out += list.Row(i).Checked ? '1' : '0';
        return out;
    }

    static std::unique_ptr<TempDir> dir_;
    FileList list;
    std::string countText;
    CommandStates applied;
    bool playing = false;
};

std::unique_ptr<TempDir> FileListTest::dir_;

} // namespace

TEST_F(FileListTest, AddedRowCarriesTheProbedEntryAndItsColumns) {
    ASSERT_EQ(list.AddAudioFile(P("tree/sub/s1.flac")), AddOutcome::Added);
    ASSERT_EQ(list.Count(), 1u);
    const FileRow& row = list.Row(0);
    EXPECT_EQ(row.Caption, "s1.flac");
    EXPECT_EQ(row.IconKey, "flac");
    EXPECT_TRUE(row.Checked);
    EXPECT_EQ(row.Columns[FileRow::Length], "00:00:00");
    EXPECT_EQ(row.Columns[FileRow::Size], FileSizeText(P("tree/sub/s1.flac")));
    EXPECT_EQ(row.Columns[FileRow::Type], "FLAC");
    EXPECT_EQ(row.Columns[FileRow::Information], "Sampele Rate:48000 Hz,Channel:1,BPS:16bit");
    ASSERT_TRUE(row.Item);
    EXPECT_EQ(row.Item->EntryKind, EntryWholeFile);
    EXPECT_EQ(row.Item->Kind, 3);
    EXPECT_EQ(row.Item->FileName, P("tree/sub/s1.flac"));
    EXPECT_NEAR(row.Item->Duration, 0.2, 1e-6);
    EXPECT_EQ(row.Item->SampleRate, 48000);
    EXPECT_EQ(row.Item->Channels, 1);
    EXPECT_EQ(row.Item->SheetIndex, -1);
    EXPECT_EQ(list.CheckedCount(), 1);
    EXPECT_EQ(countText, "Total selected:1");
}

// Each case acts on a fresh list and gives the captions, the check marks and
// the count that must follow.
TEST_F(FileListTest, ListOperations) {
    struct Case {
        const char* name;
        std::function<void(FileListTest&)> act;
        std::vector<std::string> captions;
        std::string marks;
    };
    const Case cases[] = {
        {"same path twice", [](FileListTest& t) { t.list.AddAudioFile(P("a.wav")), t.list.AddAudioFile(P("a.wav")); },
         {"a.wav"}, "1"},
        {"same path in another letter case",
         [](FileListTest& t) { t.list.AddAudioFile(P("a.wav")), t.list.AddAudioFile(P("A.wav")); },
         {"a.wav", "A.wav"}, "11"},
        {"missing, refused and folder paths add nothing",
         [](FileListTest& t) {
             for (const char* name : {"missing.wav", "junk.mp3", "folder.wav"}) t.list.AddAudioFile(P(name));
         },
         {}, ""},
        // The loop link leads back into the tree and is not scanned again.
        {"folder with subfolders, own files first",
         [](FileListTest& t) { t.list.AddFolder(P("tree"), true); }, {"t1.wav", "s1.flac", "d1.wav"}, "111"},
        {"folder without its subfolders", [](FileListTest& t) { t.list.AddFolder(P("tree"), false); }, {"t1.wav"},
         "1"},
        {"drop: a dotless folder is scanned, a dotted one and other names are not",
         [](FileListTest& t) {
             t.list.Drop({P("tree"), P("Live.2020"), P("folder.wav"), P("notes.txt"), P("b.wav")});
         },
         {"t1.wav", "s1.flac", "d1.wav", "b.wav"}, "1111"},
        {"delete of highlighted rows, one of them unchecked",
         [](FileListTest& t) {
             t.AddAbc();
             t.Uncheck(1);
             t.list.SetHighlighted(1, true);
             t.list.SetHighlighted(2, true);
             t.list.Delete();
         },
         {"a.wav"}, "1"},
        {"item up on the first row",
         [](FileListTest& t) { t.AddAbc(), t.list.SetFocused(0), t.list.ItemUp(); }, {"a.wav", "b.wav", "c.wav"},
         "111"},
        {"item down on the last row",
         [](FileListTest& t) { t.AddAbc(), t.list.SetFocused(2), t.list.ItemDown(); }, {"a.wav", "b.wav", "c.wav"},
         "111"},
        {"item up keeps the check mark",
         [](FileListTest& t) { t.AddAbc(), t.Uncheck(1), t.list.SetFocused(1), t.list.ItemUp(); },
         {"b.wav", "a.wav", "c.wav"}, "011"},
        {"item down", [](FileListTest& t) { t.AddAbc(), t.list.SetFocused(0), t.list.ItemDown(); },
         {"b.wav", "a.wav", "c.wav"}, "111"},
        {"drag onto a row lands in front of it",
         [](FileListTest& t) { t.AddAbc(), t.list.SetFocused(0), t.list.DragDrop(2); }, {"b.wav", "a.wav", "c.wav"},
         "111"},
        {"drag below the last row", [](FileListTest& t) { t.AddAbc(), t.list.SetFocused(0), t.list.DragDrop(-1); },
         {"b.wav", "c.wav", "a.wav"}, "111"},
        {"drag up", [](FileListTest& t) { t.AddAbc(), t.list.SetFocused(2), t.list.DragDrop(0); },
         {"c.wav", "a.wav", "b.wav"}, "111"},
        {"invert selection",
         [](FileListTest& t) { t.AddAbc(), t.list.SetChecked(1, false), t.list.InvertSelection(); },
         {"a.wav", "b.wav", "c.wav"}, "010"},
        {"select none", [](FileListTest& t) { t.AddAbc(), t.list.SelectNone(); }, {"a.wav", "b.wav", "c.wav"}, "000"},
        {"select all",
         [](FileListTest& t) { t.AddAbc(), t.list.SetChecked(0, false), t.list.SelectAll(); },
         {"a.wav", "b.wav", "c.wav"}, "111"},
        {"click on a check box",
         [](FileListTest& t) { t.AddAbc(), t.list.SetChecked(2, false), t.list.ListClicked(); },
         {"a.wav", "b.wav", "c.wav"}, "110"},
        {"clear", [](FileListTest& t) { t.AddAbc(), t.list.ClearFileList(); }, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.ClearFileList();
        countText.clear();
        c.act(*this);
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(Marks(), c.marks);
        const auto checked = static_cast<int32_t>(std::count(c.marks.begin(), c.marks.end(), '1'));
        EXPECT_EQ(list.CheckedCount(), checked);
        if (!countText.empty() || checked > 0) {
            EXPECT_EQ(countText, "Total selected:" + std::to_string(checked));
        }
    }
}

TEST_F(FileListTest, MovingKeepsTheEntryAndFocus) {
    AddAbc();
    const TAudioItem* b = list.Row(1).Item.get();
    list.SetHighlighted(1, true);
    list.SetFocused(1);
    list.ItemDown();
    EXPECT_EQ(list.Row(2).Item.get(), b);
    EXPECT_EQ(list.FocusedIndex(), 2);
    EXPECT_EQ(list.SelectedIndex(), 2);
    list.DragDrop(0);
    EXPECT_EQ(list.Row(0).Item.get(), b);
    EXPECT_EQ(list.FocusedIndex(), 0);
    EXPECT_EQ(list.CheckedCount(), 3);
    // Moving is not deleting: nothing to leave, nothing recounted.
    list.SetFocused(-1);
    list.ItemUp();
    list.ItemDown();
    EXPECT_EQ(list.Row(0).Item.get(), b);
}

TEST_F(FileListTest, CommandStatesFollowChecksSelectionAndPlayer) {
    const CommandStates empty = list.UpdateCommands();
    EXPECT_EQ(applied.size(), empty.size());
    for (Command c : {Command::ToolbarConvert, Command::ConvertToWave, Command::ConvertToAac, Command::ConvertToCue,
                      Command::ToolbarDelete, Command::ItemUp, Command::CutAudio, Command::ToolbarPause})
        EXPECT_FALSE(IsEnabled(empty, c));
    EXPECT_TRUE(list.Empty());
    EXPECT_STREQ(FileList::EmptyHint, "Drag Audio files Here");

    AddAbc();
    list.SelectNone();
    EXPECT_FALSE(IsEnabled(applied, Command::ConvertToMp3));
    EXPECT_FALSE(IsEnabled(applied, Command::ToolbarPlay));
    // Select All checks and highlights every row; Convert is enabled at once.
    list.SelectAll();
    EXPECT_TRUE(IsEnabled(applied, Command::ConvertToMp3));
    EXPECT_TRUE(IsEnabled(applied, Command::ToolbarPlay));
    EXPECT_FALSE(IsEnabled(applied, Command::ToolbarStop));
    playing = true;
    list.SetChecked(0, false);
    list.SetChecked(1, false);
    list.SetChecked(2, false);
    list.SetHighlighted(0, false);
    list.ListClicked();
    EXPECT_FALSE(IsEnabled(applied, Command::ToolbarConvert));
    EXPECT_TRUE(IsEnabled(applied, Command::SplitAudio));
    EXPECT_TRUE(IsEnabled(applied, Command::ToolbarStop));
    const CommandStates menu = list.ContextMenuStates();
    EXPECT_TRUE(IsEnabled(menu, Command::MenuPlayAudioFile));
    EXPECT_FALSE(IsEnabled(menu, Command::MenuConvert));
}

namespace {

class FakeModes : public EditModes {
public:
    bool CutModeOn() const override { return cut != nullptr; }
    const TAudioItem* CutEntry() const override { return cut; }
    bool HasSelection() const override { return false; }
    void LeaveCutMode() override { cut = nullptr, ++cutLeft; }
    bool SplitModeOn() const override { return split != nullptr; }
    const TAudioItem* SplitEntry() const override { return split; }
    void LeaveSplitMode() override { split = nullptr, ++splitLeft; }
    void ConvertSelection(int) override {}
    void ConvertSplit(int) override {}
    const TAudioItem* cut = nullptr;
    const TAudioItem* split = nullptr;
    int cutLeft = 0, splitLeft = 0;
};

} // namespace

TEST_F(FileListTest, DeletingTheRowOfCutOrSplitModeLeavesThatMode) {
    FakeModes modes;
    list.SetEditModes(&modes);
    AddAbc();
    modes.cut = list.Row(0).Item.get();
    modes.split = list.Row(2).Item.get();
    list.SetHighlighted(1, true);
    list.Delete();
    EXPECT_EQ(modes.cutLeft + modes.splitLeft, 0);
    list.SetHighlighted(1, true); // c.wav, the split row
    list.Delete();
    EXPECT_EQ(modes.splitLeft, 1);
    EXPECT_EQ(modes.cutLeft, 0);
    list.ClearFileList();
    EXPECT_EQ(modes.cutLeft, 1);
}

TEST_F(FileListTest, CueSheetsGoToTheirImport) {
    TempDir dir;
    testsupport::WriteFile(dir / "Album.CUE", "FILE \"a.wav\" WAVE\n");
    fs::copy_file(P("a.wav"), dir / "embedded.wav");
    fs::copy_file(P("a.wav"), dir / "emptysheet.wav");
    for (auto [name, sheet] : {std::pair{"embedded.wav", "TRACK 01 AUDIO"}, std::pair{"emptysheet.wav", ""}}) {
        TAPETag tag;
        tag.SetValue("Cuesheet", sheet);
        ASSERT_TRUE(tag.SaveToFile(dir / name));
    }
    std::vector<std::string> sheets, embedded;
    FileListHooks hooks;
    hooks.ImportCueSheet = [&](const fs::path& p) { sheets.push_back(p.string()); };
    hooks.ImportEmbeddedCue = [&](const fs::path& p) { embedded.push_back(p.string()); };
    list.SetHooks(hooks);

    EXPECT_EQ(list.AddAudioFile((dir / "Album.CUE").string()), AddOutcome::CueSheet);
    EXPECT_EQ(list.AddAudioFile((dir / "Album.CUE").string()), AddOutcome::CueSheet); // again: its tracks again
    EXPECT_EQ(list.AddAudioFile((dir / "embedded.wav").string()), AddOutcome::EmbeddedCue);
    EXPECT_EQ(list.AddAudioFile((dir / "emptysheet.wav").string()), AddOutcome::Added);
    EXPECT_EQ(sheets, (std::vector<std::string>{(dir / "Album.CUE").string(), (dir / "Album.CUE").string()}));
    EXPECT_EQ(embedded, std::vector<std::string>{(dir / "embedded.wav").string()});
    EXPECT_EQ(Captions(), std::vector<std::string>{"emptysheet.wav"});

    // Without an import a file with a sheet is still never added whole.
    list.SetHooks({});
    EXPECT_EQ(list.AddAudioFile((dir / "embedded.wav").string()), AddOutcome::EmbeddedCue);
    EXPECT_EQ(list.Count(), 1u);

    // A track row made by the import is checked and counted; the file it
    // names is then in the list.
    FileRow track;
    track.Caption = "Intro";
    track.Item = std::make_unique<TAudioItem>();
    track.Item->EntryKind = EntryCueTrack;
    track.Item->FileName = P("b.wav");
    list.AddRow(std::move(track));
    EXPECT_EQ(list.CheckedCount(), 2);
    EXPECT_EQ(list.AddAudioFile(P("b.wav")), AddOutcome::AlreadyInList);
}

// A view's model follows the list one event to one: what each command
// announces, in order.
TEST_F(FileListTest, RowEventsOfEveryCommand) {
    std::vector<std::string> events;
    auto range = [&](const char* what) {
        return [&events, what](size_t first, size_t last) {
            events.push_back(std::string(what) + " " + std::to_string(first) + "-" + std::to_string(last));
        };
    };
    FileListEvents e;
    e.RowsAboutToBeInserted = range("insert?");
    e.RowsInserted = range("insert");
    e.RowsAboutToBeRemoved = range("remove?");
    e.RowsRemoved = range("remove");
    e.RowAboutToBeMoved = range("move?");
    e.RowMoved = range("move");
    e.RowsChanged = [&](size_t first, size_t last, unsigned changes) {
        events.push_back("change " + std::to_string(first) + "-" + std::to_string(last) + " " +
                         std::to_string(changes));
    };
    list.SetEvents(e);
    CueSheetTable sheets;
    CueReader reader(sheets, ListImportHooks(list, nullptr, nullptr));
    ConnectCueImport(list.Hooks(), reader);
    TempDir own;
    testsupport::MakeSignal(own / "image.wav", 3.0, 44100, 2);
    testsupport::WriteFile(own / "image.cue", "FILE \"image.wav\" WAVE\r\n"
                                              "  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                                              "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:00\r\n");
    const std::string checkAndSelect = std::to_string(RowCheck | RowHighlight);
    const std::string focus = std::to_string(RowFocus);
    struct Step {
        const char* name;
        std::function<void()> command;
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {"Add", [&] { list.AddFiles({P("a.wav"), P("b.wav")}); }, {"insert? 0-0", "insert 0-0", "insert? 1-1", "insert 1-1"}},
        {"Add Folder", [&] { list.AddFolderCommand(P("tree/sub")); }, {"insert? 2-2", "insert 2-2", "insert? 3-3", "insert 3-3"}},
        {"CUE sheet", [&] { list.AddFiles({(own / "image.cue").string()}); },
         {"insert? 4-4", "insert 4-4", "insert? 5-5", "insert 5-5"}},
        {"Select All", [&] { list.SelectAll(); }, {"change 0-5 " + checkAndSelect}},
        {"Select None", [&] { list.SelectNone(); }, {"change 0-5 " + checkAndSelect}},
        {"Invert", [&] { list.InvertSelection(); }, {"change 0-5 " + checkAndSelect}},
        {"focus", [&] { list.SetFocused(1); }, {"change 1-1 " + focus}},
        // The focus travels with the moved row: no change to announce.
        {"Item Up", [&] { list.ItemUp(); }, {"move? 1-0", "move 1-0"}},
        {"Item Down", [&] { list.ItemDown(); }, {"move? 0-2", "move 0-1"}},
        {"drag to the end", [&] { list.DragDrop(-1); }, {"move? 1-6", "move 1-5"}},
        {"Item Up at the top does nothing", [&] { list.SetFocused(0), events.clear(), list.ItemUp(); }, {}},
        {"Delete two runs", [&] {
             list.SelectNone();
             for (size_t i : {1, 2, 4}) list.SetHighlighted(i, true);
             events.clear();
             list.Delete();
         }, {"remove? 4-4", "remove 4-4", "remove? 1-2", "remove 1-2"}},
        {"Clear", [&] { list.ClearFileList(); }, {"remove? 0-2", "remove 0-2"}},
        {"Clear an empty list", [&] { list.ClearFileList(); }, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        events.clear();
        s.command();
        EXPECT_EQ(events, s.expected);
    }
}

// While a run reads the rows, nothing removes or moves them.
TEST_F(FileListTest, LockedRowsStay) {
    AddAbc();
    bool locked = true;
    list.Hooks().RowsLocked = [&] { return locked; };
    list.SelectAll();
    list.SetFocused(1);
    list.Delete();
    list.ClearFileList();
    list.ItemUp();
    list.DragDrop(-1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
    locked = false;
    list.ClearFileList();
    EXPECT_TRUE(list.Empty());
}
