#pragma once
// Output naming and placement: the output path for a name base and a target
// (extension, naming rule, collision numbering, overwrite rule), the
// sanitising of track titles used as file names, and the output folder.
#include "catalogue/taudioitem.h"
#include "settings/settings.h"

#include <filesystem>
#include <functional>
#include <string>

namespace kelvora {

// ".wav" ... ".m4b" for a target; empty for an unknown target or an MPC/AAC
// format choice outside its list.
std::string TargetExtension(const Settings& settings, int targetFormat);

struct OutputPathResult {
    std::string path;  // empty when no path can be made (see error)
    std::string error; // "Cannot create " + folder when the folder cannot be made
    bool ok() const { return error.empty() && !path.empty(); }
};

// Where under the output folder an output goes, and how its name base reads.
struct OutputPlace {
    // Folders under the output folder, "/" between them, none "." or ".."
    // (a mirrored source folder, the folders a pattern names).
    std::string Subfolder;
    // The name base is a bare name (a pattern's): none of its dots starts
    // an extension, and it is no path to compare with the output.
    bool BareName = false;
};

// settings.efolder is the output folder (given a trailing "/" here);
// doneCount is the running track number of naming rule 1. The name base is a
// file path or a bare title; sourceFile, when given, is the file the output
// is made from (a CUE track's image, a split file), which the path must not
// be either. A path `taken` says yes to is stepped around like the source,
// whatever the overwrite setting says (the run's other sources and the
// outputs it has named, see RunPaths). A name longer than a file name may be
// is shortened, keeping its numbering and extension. Creates the folder with
// every missing level, the place's subfolder included.
OutputPathResult OutputPathFor(const std::string& nameBase, int targetFormat, Settings& settings, int doneCount,
                               const std::string& sourceFile = {},
                               const std::function<bool(const std::string& path)>& taken = {},
                               const OutputPlace& place = {});

// The longest file name the file systems take, in bytes.
constexpr size_t kMaxFileNameBytes = 255;
// The text cut to at most `bytes` bytes without splitting a UTF-8 character.
std::string ShortenUtf8(std::string text, size_t bytes);

// Why the name of a joined image ("Out name for CUE:") cannot be used, empty
// when it can. The image is a file of its own in the output folder, named by
// the text before its extension and the image format's extension: a name
// that is empty, only dots and spaces, holds a "/", or becomes longer than a
// file name may be is refused (the join would write a hidden ".ape", another
// folder's file, or a shortened name).
std::string CueImageNameError(const Settings& settings);

// Replaces NUL ' \ / : * ? " < > | and the full stop with "_".
std::string SanitizeFileName(std::string text);

// The name base of an entry's output: a whole file's path, or a CUE track's
// sanitised caption; with naming rule 2 a CUE track's sheet number in front
// ("03 - Title"), so that the files keep the album's order. An untitled
// track is "Track NN".
std::string EntryNameBase(const TAudioItem& entry, const std::string& caption, const Settings& settings);

// Creates every missing level of a folder; true when it exists afterwards.
bool ForceFolders(const std::filesystem::path& folder);
// The folder with a trailing "/".
std::string IncludeTrailingSlash(std::string folder);

} // namespace kelvora
