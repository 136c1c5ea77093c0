#pragma once
// ReplayGain tags for files in place: each file is decoded and measured, and
// its values (and, by album, the album's) go into its own tag through the
// safe tag saving. Only the tag changes; the audio stays byte for byte.
#include "conversion/replaygainalbums.h"
#include "tags/replaygaintags.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelvora {

struct ReplayGainFileOutcome {
    std::filesystem::path File;
    bool Ok = false;
    std::string Message; // why not, when not Ok; a note (silence) otherwise
    ReplayGainValues Values;
};

struct ReplayGainFileHooks {
    // Called often while a file is measured: its index, the count, its percent.
    std::function<void(size_t index, size_t count, int percent)> Progress;
    // True stops the work before the next file's tags (files done keep theirs).
    std::function<bool()> Cancelled;
};

// Albums: TrackOnly none, FolderOrImage the files of one folder, WholeRun all.
std::vector<ReplayGainFileOutcome> CalculateReplayGain(const std::vector<std::filesystem::path>& files,
                                                       ReplayGainGrouping grouping,
                                                       const ReplayGainFileHooks& hooks = {});

} // namespace kelvora
