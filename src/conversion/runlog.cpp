#include "conversion/runlog.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "run-";
constexpr const char* kSuffix = ".log";

std::string TimeText(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// Tabs and line ends inside a field would break the line apart.
std::string Field(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

} // namespace

std::vector<fs::path> RunLog::Logs(const fs::path& folder) {
    std::vector<fs::path> logs;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPrefix, 0) == 0 && name.size() > 8 && name.ends_with(kSuffix)) logs.push_back(it->path());
    }
    // The names are the local time with a running number: their order is the runs'.
    std::sort(logs.begin(), logs.end());
    return logs;
}

RunLog::RunLog(const fs::path& folder, const std::string& heading) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string stamp = TimeText("%Y%m%d-%H%M%S");
    for (int n = 1; n < 1000 && !file_; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "-%03d", n);
        const fs::path path = folder / (kPrefix + stamp + number + kSuffix);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno != EEXIST) return;
            continue;
        }
        file_ = ::fdopen(fd, "w");
        if (!file_) {
            ::close(fd);
            return;
        }
        path_ = path;
    }
    if (!file_) return;
    Line(heading + ", started " + TimeText("%Y-%m-%d %H:%M:%S"));
    Line("result\tsource\toutput\treason\tseconds");
    std::vector<fs::path> logs = Logs(folder);
    for (size_t i = 0; i + KeptLogs < logs.size(); ++i) fs::remove(logs[i], ec);
}

RunLog::~RunLog() {
    if (file_) std::fclose(file_);
}

void RunLog::Line(const std::string& text) {
    if (!file_) return;
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void RunLog::Entry(const std::string& result, const std::string& source, const std::string& output,
                   const std::string& reason, double seconds) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", seconds);
    Line(Field(result) + "\t" + Field(source) + "\t" + Field(output) + "\t" + Field(reason) + "\t" + time);
}

} // namespace kelvora
