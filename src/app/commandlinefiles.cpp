#include "app/commandlinefiles.h"

#include "catalogue/decoderkind.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace kelvora {

namespace fs = std::filesystem;

bool AddCommandLineFiles(ConverterSession& session, const std::vector<std::string>& files) {
    const bool midi = std::any_of(files.begin(), files.end(), [](const std::string& file) {
        const std::string ext = ExtensionOf(file);
        return KindOfExtension(ext) == kinds::Midi || UpperCase(ext) == ".CUE";
    });
    if (midi) session.LoadSoundFont();

    bool added = true;
    std::error_code ec;
    for (const auto& file : files) {
        switch (session.List().AddAudioFile(fs::absolute(file, ec).lexically_normal().string())) {
        case AddOutcome::Missing: std::fprintf(stderr, "%s: not found\n", file.c_str()), added = false; break;
        case AddOutcome::Refused: std::fprintf(stderr, "%s: not supported\n", file.c_str()), added = false; break;
        default: break;
        }
    }
    return added;
}

} // namespace kelvora
