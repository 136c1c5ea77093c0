#include "app/commandlinefiles.h"

#include "catalogue/decoderkind.h"
#include "catalogue/folderscan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace kelvora {

namespace fs = std::filesystem;

bool AddCommandLineFiles(ConverterSession& session, const std::vector<std::string>& files) {
    // The sound font serves MIDI files only, and loading it takes a moment
    // (and every core for a while): a batch without them goes without it. A
    // CUE sheet may name MIDI files, and a folder may hold them.
    const bool midi = std::any_of(files.begin(), files.end(), [](const std::string& file) {
        const std::string ext = ExtensionOf(file);
        std::error_code e;
        return KindOfExtension(ext) == kinds::Midi || UpperCase(ext) == ".CUE" || fs::is_directory(file, e);
    });
    if (midi) session.LoadSoundFont();

    bool added = true;
    std::error_code ec;
    for (const auto& file : files) {
        const std::string path = fs::absolute(file, ec).lexically_normal().string();
        if (fs::is_directory(path, ec)) {
            FolderScan(FolderSources(path)).RunToEnd(session.List()); // as Add Folder
            continue;
        }
        switch (session.List().AddAudioFile(path)) {
        case AddOutcome::Missing: std::fprintf(stderr, "%s: not found\n", file.c_str()), added = false; break;
        case AddOutcome::Refused: std::fprintf(stderr, "%s: not supported\n", file.c_str()), added = false; break;
        default: break;
        }
    }
    return added;
}

} // namespace kelvora
