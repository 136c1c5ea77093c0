#include "catalogue/folderscan.h"

#include "catalogue/decoderkind.h"
#include "encoding/uitext.h"

#include <sched.h>

namespace kelvora {

namespace {

// Results held ahead of the owner, and paths listed ahead of the workers:
// a folder of a million files costs bounded memory while the owner is busy.
constexpr size_t kAheadResults = 4096;
constexpr size_t kAheadPaths = 1 << 16;

// MIDI files open through the shared sound fonts and CD tracks through the
// one drive or image: their probes take turns.
bool SharedOpener(const std::string& path) {
    const DecoderKind kind = KindOfExtension(ExtensionOf(path));
    return kind == kinds::Midi || kind == kinds::CdTrack;
}

std::mutex& SharedOpenerLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

FolderScan::FolderScan(std::vector<AddSource> sources, unsigned workers, Preparer prepare,
                       std::function<void()> ready)
    : sources_(std::move(sources)), prepare_(prepare ? std::move(prepare) : Preparer(PrepareFile)),
      readyHook_(std::move(ready)) {
    if (workers == 0) workers = UsableCores();
    threads_.reserve(workers + 1);
    threads_.emplace_back([this] { List(); });
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Probe(); });
}

FolderScan::~FolderScan() { Cancel(); }

void FolderScan::List() {
    WalkSources(sources_, [this](const std::string& path, const std::string& base) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return cancelled_ || slots_.size() < kAheadPaths; });
        if (cancelled_) return false;
        slots_.push_back(Slot{path, base, false, {}});
        work_.notify_one();
        return true;
    });
    std::lock_guard lock(mutex_);
    listed_ = true;
    work_.notify_all();
    ready_.notify_all();
    if (readyHook_) readyHook_();
}

void FolderScan::Probe() {
    FileProbe probe;
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] {
            const size_t found = base_ + slots_.size();
            return cancelled_ || (nextProbe_ < found && nextProbe_ - base_ < kAheadResults) ||
                   (listed_ && nextProbe_ >= found);
        });
        if (cancelled_ || nextProbe_ >= base_ + slots_.size()) return;
        const size_t index = nextProbe_++;
        const std::string path = slots_[index - base_].Path;
        lock.unlock();
        PreparedFile result;
        if (SharedOpener(path)) {
            std::lock_guard shared(SharedOpenerLock());
            result = prepare_(path, probe);
        } else {
            result = prepare_(path, probe);
        }
        lock.lock();
        // The slot is still there: the owner takes only ready slots.
        Slot& slot = slots_[index - base_];
        slot.Result = std::move(result);
        slot.Ready = true;
        if (index == base_) {
            ready_.notify_all();
            if (readyHook_) readyHook_();
        }
    }
}

size_t FolderScan::Drain(FileList& list, size_t maxFiles) {
    // While a conversion reads the rows, the list takes none: the scan
    // waits and goes on after the run.
    const FileListHooks& hooks = list.Hooks();
    if (hooks.RowsLocked && hooks.RowsLocked()) return 0;
    size_t done = 0;
    while (done < maxFiles) {
        PreparedFile next;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_ || slots_.empty() || !slots_.front().Ready) break;
            next = std::move(slots_.front().Result);
            next.BaseFolder = std::move(slots_.front().BaseFolder);
            slots_.pop_front();
            ++base_;
        }
        const size_t before = list.Count();
        const AddOutcome outcome = list.AddPrepared(std::move(next));
        if (list.Count() > before) added_ += list.Count() - before;
        if (onApplied_) onApplied_(outcome);
        ++applied_;
        ++done;
    }
    if (done > 0) {
        std::lock_guard lock(mutex_);
        work_.notify_all();
        room_.notify_one();
    }
    bool ended = false;
    if (!endReported_ && Finished()) ended = endReported_ = true;
    if (done > 0 || ended) list.UpdateCommands();
    return done;
}

void FolderScan::WaitReady(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [this] {
        return cancelled_ || (listed_ && slots_.empty()) || (!slots_.empty() && slots_.front().Ready);
    });
}

void FolderScan::RunToEnd(FileList& list) {
    while (!Finished()) {
        WaitReady(std::chrono::milliseconds(100));
        Drain(list, kAheadResults);
    }
    Drain(list, 0); // the closing UpdateCommands, if not given yet
}

void FolderScan::Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    work_.notify_all();
    room_.notify_all();
    ready_.notify_all();
}

bool FolderScan::Finished() const {
    std::lock_guard lock(mutex_);
    return cancelled_ || (listed_ && slots_.empty());
}

bool FolderScan::Cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

size_t FolderScan::Found() const {
    std::lock_guard lock(mutex_);
    return base_ + slots_.size();
}

std::string AddingText(size_t applied, size_t found) {
    return Fill(UiText("Engine", "Adding files: %1 of %2"), {std::to_string(applied), std::to_string(found)});
}

std::string FolderScan::StatusText() const { return AddingText(Applied(), Found()); }

} // namespace kelvora
