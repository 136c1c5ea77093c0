#pragma once
// The ReplayGain tags of one run. Each output's track values come from its
// measurement. Without albums they go in with its other tags, before it gets
// its name. With albums (entries grouped by their folder, the tracks of a CUE
// image by their image, or the whole run as one) a converted output waits
// under its hidden name until the last entry of its album is over; then the
// album values, measured over the audio of the album's waiting outputs as one
// stream, and each one's track values go into it in one write, and it is
// checked and named. Shared by the batch's workers.
#include "audio_backend/loudnessmeter.h"
#include "catalogue/taudioitem.h"
#include "tags/replaygaintags.h"

#include <filesystem>
#include <functional>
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
    // Starts a run of these entries (the album counts come from them). An
    // output still waiting from the run before is dropped.
    void Begin(ReplayGainGrouping grouping, const std::vector<TAudioItem>& entries);

    // The track values of an entry's output from its measurement, which is
    // kept (moved from) for its album.
    ReplayGainValues Track(const TAudioItem& entry, LoudnessMeter& meter);
    // Whether the output named `final` waits for its album's values (and so
    // gets its track values only with them).
    bool Holds(const std::filesystem::path& final) const;

    // Gets the values an output is to be given and places it.
    using Place = std::function<void(const ReplayGainValues& values)>;
    // A converted entry's output (Holds) waits for its album: `place` is
    // called with its track and album values once the album's last entry is
    // over, on the thread that ends it (this one when that is this entry).
    // The entry's end is then place's business: it does not come to Ended.
    void Hold(const TAudioItem& entry, Place place);
    // An entry is over without an output waiting for its album (it failed,
    // was cancelled, skipped or never started, or its output was named at
    // once). When it was its album's last, the album's outputs are placed.
    void Ended(const TAudioItem& entry);

    // The album an entry belongs to ("" for the whole run).
    static std::string AlbumKey(ReplayGainGrouping grouping, const TAudioItem& entry);

    // What tells one entry from another: its file and its track's bounds.
    static std::string EntryId(const TAudioItem& entry);

private:
    struct Measured {
        std::unique_ptr<LoudnessMeter> meter;
        ReplayGainValues track;
    };
    struct Waiting {
        Measured measured;
        Place place;
    };
    struct Album {
        int remaining = 0;
        std::vector<Waiting> waiting;
    };
    // Takes an entry's measurement (empty when it has none).
    Measured TakeMeasured(const TAudioItem& entry);
    // With lock_ held: one more entry of `album` is over; its outputs when
    // that was the last.
    std::vector<Waiting> CountDown(std::map<std::string, Album>::iterator album);
    // Gives each output its values and places it, in the order they came.
    static void PlaceAlbum(std::vector<Waiting> outputs);

    mutable std::mutex lock_;
    ReplayGainGrouping grouping_ = ReplayGainGrouping::TrackOnly;
    std::map<std::string, Album> albums_;
    // Measurements by the entry they belong to until its output waits.
    std::multimap<std::string, Measured> pending_;
};

} // namespace kelvora
