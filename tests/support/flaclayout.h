#pragma once
// What metaflac lists of a FLAC file's seek table and padding, to hold an
// output against the file flac makes of the same audio.
#include "support/testsupport.h"

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct FlacLayout {
    std::vector<std::string> points; // "sample_number=..., stream_offset=..., frame_samples=..."
    int64_t seekTableBytes = 0;      // block bodies
    int64_t paddingBytes = 0;
    int64_t totalSamples = 0;
};

inline FlacLayout ReadFlacLayout(const std::filesystem::path& file) {
    FlacLayout layout;
    const std::string listing = RunOk({"metaflac", "--list", "--block-type=SEEKTABLE,PADDING", file.string()}).out;
    std::istringstream lines(listing);
    bool padding = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("type: ") != std::string::npos) padding = line.find("PADDING") != std::string::npos;
        if (const auto at = line.find("  length: "); at != std::string::npos)
            (padding ? layout.paddingBytes : layout.seekTableBytes) += std::stoll(line.substr(at + 10));
        if (const auto at = line.find("sample_number="); at != std::string::npos)
            layout.points.push_back(line.substr(at));
    }
    layout.totalSamples = std::stoll(RunOk({"metaflac", "--show-total-samples", file.string()}).out);
    return layout;
}

// The file flac makes at `level` (e.g. "-5") of the audio `file` decodes to:
// the same samples under a header that gives their length.
inline std::filesystem::path FlacReference(const std::filesystem::path& file, const std::string& level) {
    const std::filesystem::path ref = file.parent_path() / (file.stem().string() + "-ref.flac");
    const std::string wav = RunOk({"flac", "-s", "-dc", file.string()}).out;
    Run({"flac", "-s", "-f", level, "-o", ref.string(), "-"}, wav);
    return ref;
}

} // namespace testsupport
