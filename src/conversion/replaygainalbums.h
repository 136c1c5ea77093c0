#pragma once
// The ReplayGain tags of one run: each output gets its track values when it
// is measured (before it gets its name), and once the last entry of an
// album is over, every finished output of the album gets the album values,
// measured over all of the album's audio as one stream. Entries are grouped
// into albums by their folder (the tracks of a CUE image by their image), or
// the whole run is one album. Shared by the batch's workers.
#include "audio_backend/loudnessmeter.h"
#include "catalogue/taudioitem.h"
#include "tags/replaygaintags.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kelvora {

// The order of items::replaygainalbum.
enum class ReplayGainGrouping { TrackOnly = 0, FolderOrImage = 1, WholeRun = 2 };

class ReplayGainAlbums {
public:
    // Starts a run of these entries (the album counts come from them).
    void Begin(ReplayGainGrouping grouping, const std::vector<TAudioItem>& entries);

    // The track values of an entry's output from its measurement, which is
    // kept (moved from) for its album.
    ReplayGainValues Track(const TAudioItem& entry, LoudnessMeter& meter);
    // An entry is over; `placed`: its finished output, else empty. When it
    // was its album's last, the album values go into the album's outputs;
    // the messages of the saves that failed are returned.
    std::vector<std::string> Ended(const TAudioItem& entry, const std::filesystem::path& placed);

    // The album an entry belongs to ("" for the whole run).
    static std::string AlbumKey(ReplayGainGrouping grouping, const TAudioItem& entry);

    // What tells one entry from another: its file and its track's bounds.
    static std::string EntryId(const TAudioItem& entry);

private:
    struct Album {
        int remaining = 0;
        std::vector<std::unique_ptr<LoudnessMeter>> meters;
        std::vector<std::filesystem::path> outputs;
    };
    std::mutex lock_;
    ReplayGainGrouping grouping_ = ReplayGainGrouping::TrackOnly;
    std::map<std::string, Album> albums_;
    // Measurements by the entry they belong to until its end is known.
    std::map<std::string, std::unique_ptr<LoudnessMeter>> pending_;
};

} // namespace kelvora
