#include "catalogue/folderscan.h"

#include "catalogue/cuereader.h"
#include "catalogue/cuesheettable.h"
#include "catalogue/decoderkind.h"
#include "catalogue/scanqueue.h"
#include "tags/tapetag.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// A list with the CUE import wired as the session wires it.
struct ImportingList {
    CueSheetTable sheets;
    FileList list;
    std::vector<std::string> messages;
    CueReader reader{sheets, ListImportHooks(
                                 list, [this](const std::string& t) { messages.push_back(t); },
                                 [this](const std::string& t) { messages.push_back(t); })};
    int commandUpdates = 0;
    ImportingList() {
        ConnectCueImport(list.Hooks(), reader);
        list.Hooks().ApplyCommands = [this](const CommandStates&) { ++commandUpdates; };
    }
    // File name and caption of every row, in order.
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < list.Count(); ++i)
            out.push_back(list.Row(i).Item->FileName + " | " + list.Row(i).Caption);
        return out;
    }
};

// 2,000 tiny WAVs over a tree, with a CUE sheet and a file carrying its own
// sheet among them, files the scan skips, and a link back up the tree:
//   top/ 600 files, album.cue (two tracks of top/image.wav), image.wav
//   top/a/ 500 files, sheet.wav (embedded sheet)   top/a/deep/ 400 files
//   top/b/ 500 files, notes.txt, loop -> top        top/Live.2020/x.wav
class FolderScanTest : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        const fs::path top = Top();
        fs::create_directories(top / "a/deep");
        fs::create_directories(top / "b");
        fs::create_directories(top / "Live.2020");
        const fs::path tiny = dir_->path() / "tiny.wav";
        testsupport::MakeSignal(tiny, 0.01, 8000, 1);
        const std::pair<const char*, int> folders[] = {{"", 600}, {"a", 500}, {"a/deep", 400}, {"b", 500}};
        for (const auto& [sub, count] : folders)
            for (int i = 0; i < count; ++i) fs::copy_file(tiny, top / sub / ("f" + std::to_string(i) + ".wav"));
        testsupport::MakeSignal(top / "image.wav", 2.0, 44100, 2);
        testsupport::WriteFile(top / "album.cue", "FILE \"image.wav\" WAVE\n"
                                                  "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                                  "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n");
        fs::copy_file(tiny, top / "a/sheet.wav");
        TAPETag tag;
        tag.SetValue("Cuesheet", "FILE \"sheet.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Inside\"\n"
                                 "    INDEX 01 00:00:00\n");
        ASSERT_TRUE(tag.SaveToFile(top / "a/sheet.wav"));
        testsupport::WriteFile(top / "b/notes.txt", "not audio");
        fs::create_directory_symlink(top, top / "b/loop");
        fs::copy_file(tiny, top / "Live.2020/x.wav");
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static fs::path Top() { return dir_->path() / "top"; }

    static std::unique_ptr<TempDir> dir_;
};

std::unique_ptr<TempDir> FolderScanTest::dir_;

// Stands in for the probe: holds back one file until released.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    std::atomic<int> waiting{0};

    FolderScan::Preparer HoldBack(std::string held) {
        return [this, held](const std::string& path, FileProbe& probe) {
            if (fs::path(path).filename() == held) {
                ++waiting;
                std::unique_lock guard(lock);
                changed.wait(guard, [this] { return open; });
            }
            return PrepareFile(path, probe);
        };
    }
    void Open() {
        std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }
};

} // namespace

// The scan adds what the synchronous command adds, row for row: the
// folder's own files before its subfolders', the CUE sheet's tracks and the
// embedded sheet's track where the files stand, every file once, for Add
// Folder and for a drop of the folder, a dotted folder and a file.
TEST_F(FolderScanTest, AddsWhatTheSynchronousCommandsAddInTheirOrder) {
    const std::vector<std::string> dropped{Top().string(), (Top() / "Live.2020").string(),
                                           (Top() / "Live.2020/x.wav").string()};
    struct Case {
        const char* name;
        std::vector<AddSource> sources;
        std::function<void(FileList&)> command;
    };
    const Case cases[] = {
        {"folder", FolderSources(Top().string()), [](FileList& l) { l.AddFolderCommand(Top().string()); }},
        {"drop", DropSources(dropped), [&](FileList& l) { l.Drop(dropped); }},
    };
    for (const Case& c : cases) {
        ImportingList reference;
        c.command(reference.list);
        // 2,001 copies (x.wav too: the drop's own x.wav is then in the list),
        // the sheets' three tracks, and the image unless its sheet came first.
        EXPECT_GE(reference.list.Count(), 2004u) << c.name;
        EXPECT_EQ(reference.messages, std::vector<std::string>{}) << c.name;
        const auto rows = reference.Rows();
        for (const char* track : {"One", "Two", "Inside"})
            EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                    [&](const std::string& r) { return r.ends_with(std::string(" | ") + track); }),
                      1)
                << track;

        ImportingList scanned;
        FolderScan scan(c.sources, 2);
        // The owner's loop: small batches, its own work in between.
        size_t loops = 0, drains = 0;
        while (!scan.Finished()) {
            ++loops;
            const size_t before = scanned.list.Count();
            if (scan.Drain(scanned.list, 25) > 0) ++drains;
            EXPECT_LE(scanned.list.Count() - before, 25u + 2u) << c.name; // a sheet adds its tracks at once
            if (!scan.Finished()) scan.WaitReady(50ms);
        }
        EXPECT_EQ(scanned.Rows(), reference.Rows()) << c.name;
        EXPECT_EQ(scan.Added(), reference.list.Count()) << c.name;
        EXPECT_EQ(scan.Found(), scan.Applied()) << c.name;
        EXPECT_GE(drains, 2003u / 25) << c.name;
        EXPECT_GE(loops, drains) << c.name;
        EXPECT_EQ(scanned.list.CheckedCount(), static_cast<int32_t>(reference.list.Count())) << c.name;
        EXPECT_GT(scanned.commandUpdates, 0) << c.name;
        // Scanning again adds nothing: every file is in the list by now.
        FolderScan again(FolderSources((Top() / "a/deep").string()));
        again.RunToEnd(scanned.list);
        EXPECT_EQ(again.Applied(), 400u);
        EXPECT_EQ(again.Added(), 0u);
    }
}

// A file whose probe is slow holds back the rows after it, not the owner:
// Drain returns at once with nothing while the files before it are in, and
// once it is through every row follows in order.
TEST_F(FolderScanTest, ASlowFileHoldsBackLaterRowsButNeverTheOwner) {
    const fs::path deep = Top() / "a/deep";
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) files.push_back((deep / ("f" + std::to_string(i) + ".wav")).string());
    Gate gate;
    ImportingList scanned;
    FolderScan scan(FileSources(files), 3, gate.HoldBack("f10.wav"));
    // The owner keeps turning while the tenth file is stuck.
    int turns = 0;
    while (scanned.list.Count() < 10 || gate.waiting == 0) {
        scan.Drain(scanned.list, 100);
        scan.WaitReady(10ms);
        ASSERT_LT(++turns, 1000);
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(scan.Drain(scanned.list, 100), 0u);
        scan.WaitReady(1ms);
    }
    EXPECT_EQ(scanned.list.Count(), 10u);
    EXPECT_FALSE(scan.Finished());
    EXPECT_EQ(scan.StatusText(), "Adding files: 10 of 40");
    gate.Open();
    scan.RunToEnd(scanned.list);
    ASSERT_EQ(scanned.list.Count(), 40u);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(scanned.list.Row(i).Item->FileName, files[i]);
}

// While a conversion holds the rows the scan adds none, and goes on after.
TEST_F(FolderScanTest, WaitsWhileAConversionHoldsTheRows) {
    ImportingList scanned;
    bool running = true;
    scanned.list.Hooks().RowsLocked = [&] { return running; };
    FolderScan scan(FolderSources((Top() / "a/deep").string()), 2);
    // Results are ready early on, so this loop spins until all are listed.
    for (long turns = 0; scan.Found() < 400; ++turns) {
        ASSERT_EQ(scan.Drain(scanned.list, 1000), 0u);
        std::this_thread::yield();
        ASSERT_LT(turns, 100000000L);
    }
    scan.WaitReady(10s); // the first result is ready
    EXPECT_EQ(scan.Drain(scanned.list, 1000), 0u);
    EXPECT_EQ(scanned.list.Count(), 0u);
    EXPECT_FALSE(scan.Finished());
    running = false;
    scan.RunToEnd(scanned.list);
    EXPECT_EQ(scanned.list.Count(), 400u);
}

// Commands given while a scan runs apply after it, in their order.
TEST_F(FolderScanTest, QueuedScansApplyInTheOrderOfTheirCommands) {
    ImportingList scanned;
    ScanQueue queue(2);
    queue.Start(FolderSources((Top() / "a/deep").string()));
    queue.Start(FileSources({(Top() / "f1.wav").string(), (Top() / "a/deep/f3.wav").string()}));
    queue.Start(DropSources({(Top() / "b/f1.wav").string(), (Top() / "b/notes.txt").string(),
                             (Top() / "b/f2.wav").string()}));
    EXPECT_TRUE(queue.Running());
    while (queue.Running()) {
        EXPECT_EQ(queue.StatusText().rfind("Adding files: ", 0), 0u);
        queue.Drain(scanned.list, 7);
    }
    EXPECT_EQ(queue.StatusText(), "");
    ASSERT_EQ(scanned.list.Count(), 400u + 1u + 2u); // deep/f3.wav once, no notes.txt
    const auto rows = scanned.Rows();
    for (size_t i = 0; i < 400; ++i) EXPECT_NE(rows[i].find("/a/deep/"), std::string::npos) << i;
    EXPECT_EQ(scanned.list.Row(400).Item->FileName, (Top() / "f1.wav").string());
    for (size_t i = 401; i < rows.size(); ++i) EXPECT_NE(rows[i].find("/b/"), std::string::npos) << i;
    queue.Start(FolderSources(Top().string()));
    queue.Cancel();
    EXPECT_FALSE(queue.Running());
}

// Cancel stops the scan where it is: nothing more is applied, and the
// threads stop (also when the scan is dropped while it lists and probes).
TEST_F(FolderScanTest, CancelStopsAndDestructionJoins) {
    Gate gate;
    ImportingList scanned;
    {
        FolderScan scan(FolderSources(Top().string()), 2, gate.HoldBack("f5.wav"));
        while (gate.waiting == 0) scan.WaitReady(10ms);
        scan.Drain(scanned.list, 100000);
        const size_t before = scanned.list.Count();
        EXPECT_LT(before, 2003u);
        scan.Cancel();
        gate.Open();
        EXPECT_TRUE(scan.Finished());
        EXPECT_TRUE(scan.Cancelled());
        scan.WaitReady(10s); // returns at once
        EXPECT_EQ(scan.Drain(scanned.list, 100000), 0u);
        EXPECT_EQ(scanned.list.Count(), before);
    }
    for (int i = 0; i < 3; ++i) FolderScan dropped(FolderSources(Top().string()), 2);
}

// The probe opens regular files only: a FIFO (which would wait for a writer
// for ever), a device and a folder named like audio are refused at once.
TEST(FileProbeRefusal, OnlyRegularFilesAreOpened) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.flac");
    FileProbe probe;
    for (const fs::path& path : {dir / "pipe.wav", fs::path("/dev/zero"), dir / "folder.flac"}) {
        ProbeResult result;
        EXPECT_FALSE(probe.ProbeFile(ExtensionOf(path), path, result)) << path;
        EXPECT_EQ(PrepareFile(path.string(), probe).Outcome, AddOutcome::Missing) << path;
    }
    // A drop of the FIFO's name is skipped the same way.
    ImportingList list;
    FolderScan scan(FileSources({(dir / "pipe.wav").string()}));
    scan.RunToEnd(list.list);
    EXPECT_EQ(list.list.Count(), 0u);
}
