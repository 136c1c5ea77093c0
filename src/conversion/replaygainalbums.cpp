#include "conversion/replaygainalbums.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <sys/resource.h>

namespace kelvora {

namespace fs = std::filesystem;

namespace {
// The most outputs of an album checked and placed at once.
constexpr size_t kPlacingThreads = 4;
} // namespace

std::string ReplayGainAlbums::AlbumKey(ReplayGainGrouping grouping, const TAudioItem& entry) {
    if (grouping == ReplayGainGrouping::WholeRun) return {};
    // A CUE track's album is its image; a file's, its folder.
    if (entry.EntryKind == EntryCueTrack) return "image:" + entry.FileName;
    return "folder:" + fs::path(entry.FileName).parent_path().string();
}

std::string ReplayGainAlbums::EntryId(const TAudioItem& entry) {
    return entry.FileName + '\n' + std::to_string(entry.TrackStartFrames) + '\n' +
           std::to_string(entry.TrackLengthFrames);
}

void ReplayGainAlbums::Begin(ReplayGainGrouping grouping, const std::vector<TAudioItem>& entries) {
    std::map<std::string, Album> dropped;
    const std::lock_guard guard(lock_);
    grouping_ = grouping;
    dropped.swap(albums_);
    pending_.clear();
    if (grouping == ReplayGainGrouping::TrackOnly) return;
    int largest = 0;
    for (const TAudioItem& entry : entries) largest = std::max(largest, ++albums_[AlbumKey(grouping, entry)].remaining);
    // Each waiting output keeps its work folder's lock open: room for an
    // album's worth of them beside what the run has open anyway.
    rlimit files{};
    const auto wanted = static_cast<rlim_t>(largest) + 512;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < wanted) {
        files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

ReplayGainValues ReplayGainAlbums::Track(const TAudioItem& entry, LoudnessMeter& meter) {
    ReplayGainValues values;
    SetTrackValues(values, meter.Result());
    const std::lock_guard guard(lock_);
    if (grouping_ != ReplayGainGrouping::TrackOnly)
        pending_.emplace(EntryId(entry), Measured{std::make_unique<LoudnessMeter>(std::move(meter)), values});
    return values;
}

bool ReplayGainAlbums::Holds(const fs::path& final) const {
    const std::lock_guard guard(lock_);
    return grouping_ != ReplayGainGrouping::TrackOnly && TakesReplayGain(final);
}

ReplayGainAlbums::Measured ReplayGainAlbums::TakeMeasured(const TAudioItem& entry) {
    Measured measured;
    // Entries of one file and range measure alike: any of their measurements will do.
    if (auto it = pending_.find(EntryId(entry)); it != pending_.end()) {
        measured = std::move(it->second);
        pending_.erase(it);
    }
    return measured;
}

std::vector<ReplayGainAlbums::Waiting> ReplayGainAlbums::CountDown(std::map<std::string, Album>::iterator album) {
    if (--album->second.remaining > 0) return {};
    std::vector<Waiting> outputs = std::move(album->second.waiting);
    albums_.erase(album);
    return outputs;
}

void ReplayGainAlbums::Hold(const TAudioItem& entry, Place place) {
    std::vector<Waiting> outputs;
    {
        const std::lock_guard guard(lock_);
        Waiting waiting{TakeMeasured(entry), std::move(place)};
        auto album = albums_.find(AlbumKey(grouping_, entry));
        if (album == albums_.end()) {
            // Not one of the run's entries: an album of its own.
            outputs.push_back(std::move(waiting));
        } else {
            album->second.waiting.push_back(std::move(waiting));
            outputs = CountDown(album);
        }
    }
    PlaceAlbum(std::move(outputs));
}

void ReplayGainAlbums::Ended(const TAudioItem& entry) {
    std::vector<Waiting> outputs;
    {
        const std::lock_guard guard(lock_);
        if (grouping_ == ReplayGainGrouping::TrackOnly) return;
        TakeMeasured(entry);
        auto album = albums_.find(AlbumKey(grouping_, entry));
        if (album == albums_.end()) return;
        outputs = CountDown(album);
    }
    PlaceAlbum(std::move(outputs));
}

void ReplayGainAlbums::PlaceAlbum(std::vector<Waiting> outputs) {
    if (outputs.empty()) return;
    // The album is the audio of the outputs that came this far.
    std::vector<const LoudnessMeter*> all;
    for (const Waiting& output : outputs) all.push_back(output.measured.meter.get());
    ReplayGainValues album;
    SetAlbumValues(album, LoudnessMeter::Combined(all));
    // Each output is checked and flushed as it would be on its own
    // finishing thread: a few at once.
    std::atomic<size_t> next{0};
    auto placeRest = [&] {
        for (size_t i; (i = next.fetch_add(1)) < outputs.size();) {
            ReplayGainValues values = outputs[i].measured.track;
            values.AlbumGain = album.AlbumGain;
            values.AlbumPeak = album.AlbumPeak;
            outputs[i].place(values);
        }
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < std::min(outputs.size(), kPlacingThreads); ++i) helpers.emplace_back(placeRest);
    placeRest();
    for (std::thread& helper : helpers) helper.join();
}

} // namespace kelvora
