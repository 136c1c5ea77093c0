#include "app/commandlinefiles.h"

#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"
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

    // Runs of files are probed on every core and added in their order, as
    // one by one; a folder is scanned as Add Folder scans it.
    bool added = true;
    std::vector<std::string> run;   // absolute paths of the files in a row
    std::vector<std::string> named; // the same as given, for the messages
    const auto addRun = [&] {
        if (run.empty()) return;
        // A thread costs about as much to start as a few probes take: a
        // short run of files goes to fewer of them.
        const auto workers = static_cast<unsigned>(std::clamp<size_t>((run.size() + 7) / 8, 1, UsableCores()));
        FolderScan scan(FileSources(run), workers);
        size_t at = 0;
        scan.OnApplied([&](AddOutcome outcome) {
            const std::string& file = named[at++];
            if (outcome == AddOutcome::Missing) std::fprintf(stderr, "%s: not found\n", file.c_str()), added = false;
            if (outcome != AddOutcome::Refused) return;
            added = false;
            // A file it cannot read is not refused for its kind: the system says why.
            if (const std::string unreadable = UnreadableReason(file); !unreadable.empty())
                std::fprintf(stderr, "%s\n", unreadable.c_str());
            else
                std::fprintf(stderr, "%s: not supported\n", file.c_str());
        });
        scan.RunToEnd(session.List());
        run.clear();
        named.clear();
    };
    std::error_code ec;
    for (const auto& file : files) {
        const std::string path = fs::absolute(file, ec).lexically_normal().string();
        if (fs::is_directory(path, ec)) {
            addRun();
            FolderScan(FolderSources(path)).RunToEnd(session.List()); // as Add Folder
            continue;
        }
        run.push_back(path);
        named.push_back(file);
    }
    addRun();
    return added;
}

} // namespace kelvora
