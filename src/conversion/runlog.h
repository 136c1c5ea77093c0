#pragma once
// The plain-text log of one conversion run, in the working folder's logs/:
// a heading line, one line per entry (result, source, output, reason and the
// seconds it took, separated by tabs), and the counts at the end. Each line
// is on disk once it is written, so a run that dies still leaves its log.
// Only the newest logs are kept.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kelvora {

class RunLog {
public:
    static constexpr int KeptLogs = 20;
    // The words of the result column.
    static constexpr const char* Converted = "converted";
    static constexpr const char* Skipped = "skipped";
    static constexpr const char* Failed = "failed";
    static constexpr const char* Cancelled = "cancelled";
    // A source moved to the trash (output: where it is now), or kept since it could not be.
    static constexpr const char* Trashed = "trashed";
    static constexpr const char* Kept = "kept";

    // Creates a new log in folder (and the folder), named after the local
    // time, and removes the oldest logs beyond KeptLogs. A log that cannot be
    // made leaves the run without one (Path() empty).
    RunLog(const std::filesystem::path& folder, const std::string& heading);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    void Entry(const std::string& result, const std::string& source, const std::string& output,
               const std::string& reason, double seconds);
    // A line of its own (the end of the run, why it stopped).
    void Line(const std::string& text);

    // The log files of a folder, oldest first.
    static std::vector<std::filesystem::path> Logs(const std::filesystem::path& folder);

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

} // namespace kelvora
