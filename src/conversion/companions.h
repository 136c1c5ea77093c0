#pragma once
// The files that go with a folder of music into the folder its outputs land
// in: the cover pictures (folder.jpg or .png, cover.* and front.* in any
// case), and the CUE sheets and rip logs (.cue, .log) when the outputs keep
// their sources' names, since a sheet or a log names the files it describes.
// Each output folder of a run gets them once, from the folder of the first
// source whose output lands there; a file of that name already there is
// left alone.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kelvora {

// A cover picture by its name.
bool IsCoverCompanion(const std::filesystem::path& file);
// A sheet or log by its name.
bool IsSheetCompanion(const std::filesystem::path& file);

// The companions in a folder, in name order; sheets only when asked for.
std::vector<std::filesystem::path> CompanionFiles(const std::filesystem::path& folder, bool withSheets);

class CompanionCopier {
public:
    // An output was placed: the first one into its folder takes the
    // companions of its source's folder along (the sheets when the output
    // kept the source's name). The messages of the copies that failed.
    std::vector<std::string> OutputPlaced(const std::filesystem::path& source, const std::filesystem::path& output);

private:
    std::set<std::filesystem::path> served_; // output folders that have theirs
};

} // namespace kelvora
