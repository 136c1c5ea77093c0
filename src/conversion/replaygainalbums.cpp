#include "conversion/replaygainalbums.h"

namespace kelvora {

namespace fs = std::filesystem;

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
    const std::lock_guard guard(lock_);
    grouping_ = grouping;
    albums_.clear();
    pending_.clear();
    if (grouping == ReplayGainGrouping::TrackOnly) return;
    for (const TAudioItem& entry : entries) ++albums_[AlbumKey(grouping, entry)].remaining;
}

ReplayGainValues ReplayGainAlbums::Track(const TAudioItem& entry, LoudnessMeter& meter) {
    ReplayGainValues values;
    SetTrackValues(values, meter.Result());
    const std::lock_guard guard(lock_);
    if (grouping_ != ReplayGainGrouping::TrackOnly)
        pending_[EntryId(entry)] = std::make_unique<LoudnessMeter>(std::move(meter));
    return values;
}

std::vector<std::string> ReplayGainAlbums::Ended(const TAudioItem& entry, const fs::path& placed) {
    std::vector<std::unique_ptr<LoudnessMeter>> meters;
    std::vector<fs::path> outputs;
    {
        const std::lock_guard guard(lock_);
        if (grouping_ == ReplayGainGrouping::TrackOnly) return {};
        std::unique_ptr<LoudnessMeter> meter;
        if (auto it = pending_.find(EntryId(entry)); it != pending_.end()) {
            meter = std::move(it->second);
            pending_.erase(it);
        }
        auto album = albums_.find(AlbumKey(grouping_, entry));
        if (album == albums_.end()) return {};
        if (meter && !placed.empty() && TakesReplayGain(placed)) {
            album->second.meters.push_back(std::move(meter));
            album->second.outputs.push_back(placed);
        }
        if (--album->second.remaining > 0) return {};
        meters = std::move(album->second.meters);
        outputs = std::move(album->second.outputs);
        albums_.erase(album);
    }
    // The album's last entry: its values go into every output it made.
    std::vector<const LoudnessMeter*> all;
    for (const auto& meter : meters) all.push_back(meter.get());
    ReplayGainValues values;
    SetAlbumValues(values, LoudnessMeter::Combined(all));
    std::vector<std::string> failures;
    if (values.Empty()) return failures;
    for (const fs::path& output : outputs)
        if (std::string error; !WriteReplayGain(output, values, &error))
            failures.push_back("Cannot write the album's ReplayGain tags into \"" + output.string() + "\"" +
                               (error.empty() ? "" : "\n" + error));
    return failures;
}

} // namespace kelvora
