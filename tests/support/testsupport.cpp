#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "kelvora-test-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

RunResult Run(const std::vector<std::string>& args, const std::string& stdinData) {
    RunResult result;
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC)) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    // Feed stdin and drain both outputs together so that no side blocks.
    size_t written = 0;
    int inFd = inPipe[1];
    if (stdinData.empty()) {
        close(inFd);
        inFd = -1;
    }
    struct sigaction ignore{}, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    bool outOpen = true, errOpen = true;
    char buf[65536];
    while (outOpen || errOpen || inFd >= 0) {
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (outOpen) { outIdx = n; fds[n++] = {outPipe[0], POLLIN, 0}; }
        if (errOpen) { errIdx = n; fds[n++] = {errPipe[0], POLLIN, 0}; }
        if (inFd >= 0) { inIdx = n; fds[n++] = {inFd, POLLOUT, 0}; }
        if (poll(fds, n, -1) < 0) break;
        if (outIdx >= 0 && fds[outIdx].revents) {
            ssize_t got = read(outPipe[0], buf, sizeof buf);
            if (got <= 0) outOpen = false; else result.out.append(buf, got);
        }
        if (errIdx >= 0 && fds[errIdx].revents) {
            ssize_t got = read(errPipe[0], buf, sizeof buf);
            if (got <= 0) errOpen = false; else result.err.append(buf, got);
        }
        if (inIdx >= 0 && fds[inIdx].revents) {
            ssize_t put = write(inFd, stdinData.data() + written, std::min<size_t>(65536, stdinData.size() - written));
            if (put <= 0) { close(inFd); inFd = -1; }
            else {
                written += put;
                if (written == stdinData.size()) { close(inFd); inFd = -1; }
            }
        }
    }
    sigaction(SIGPIPE, &old, nullptr);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

RunResult RunOk(const std::vector<std::string>& args) {
    RunResult r = Run(args);
    if (r.exitCode != 0) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        ADD_FAILURE() << "command failed (" << r.exitCode << "): " << line << "\n" << r.err;
    }
    return r;
}

fs::path BuildDir() {
    if (const char* dir = std::getenv("KELVORA_BUILD_DIR")) return dir;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        return fs::path(self).parent_path();
    }
    return fs::current_path();
}

std::string CliProgram() { return (BuildDir() / "kelvora-cli").string(); }

std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

std::string EncodedByPython(const std::string& utf8, const std::string& codec) {
    const auto r = Run({"/usr/bin/python3", "-c",
                        "import sys\nsys.stdout.buffer.write(sys.stdin.buffer.read().decode('utf-8').encode(sys.argv[1]))",
                        codec},
                       utf8);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

template <typename T>
static std::vector<T> DecodeAs(const fs::path& file, const std::string& fmt,
                               const std::vector<std::string>& extra) {
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-i", file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-f", fmt, "-"});
    RunResult r = RunOk(args);
    std::vector<T> samples(r.out.size() / sizeof(T));
    std::memcpy(samples.data(), r.out.data(), samples.size() * sizeof(T));
    return samples;
}

std::vector<int16_t> DecodeS16(const fs::path& file, int channels, int rate) {
    std::vector<std::string> extra;
    if (channels) extra.insert(extra.end(), {"-ac", std::to_string(channels)});
    if (rate) extra.insert(extra.end(), {"-ar", std::to_string(rate)});
    return DecodeAs<int16_t>(file, "s16le", extra);
}

std::vector<int32_t> DecodeS32(const fs::path& file) { return DecodeAs<int32_t>(file, "s32le", {}); }

std::vector<float> DecodeF32(const fs::path& file) { return DecodeAs<float>(file, "f32le", {}); }

FfLoudness FfmpegLoudness(const fs::path& file) {
    RunResult r = RunOk({"ffmpeg", "-nostats", "-hide_banner", "-i", file.string(), "-map", "0:a:0", "-af",
                         "ebur128=peak=true", "-f", "null", "-"});
    FfLoudness result;
    // The summary comes last: "I:  -20.3 LUFS" and, under "True peak:", "Peak:  -0.5 dBFS".
    const size_t summary = r.err.rfind("Summary:");
    EXPECT_NE(summary, std::string::npos) << r.err;
    if (summary == std::string::npos) return result;
    std::istringstream lines(r.err.substr(summary));
    std::string word;
    while (lines >> word) {
        if (word == "I:") lines >> result.integratedLufs;
        else if (word == "Peak:") lines >> result.truePeakDb;
    }
    return result;
}

ProbeFacts FfProbe(const fs::path& file) {
    RunResult r = RunOk({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                         "stream=duration,sample_rate,channels,channel_layout,codec_name,sample_fmt,bits_per_raw_sample,duration_ts:format=duration",
                         "-of", "default=noprint_wrappers=1", file.string()});
    ProbeFacts facts;
    std::istringstream lines(r.out);
    std::string line;
    double formatDuration = 0;
    bool streamDuration = false;
    while (std::getline(lines, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (value == "N/A") continue;
        if (key == "duration") {
            // stream duration comes first, format duration after it
            if (!streamDuration) { facts.duration = std::stod(value); streamDuration = true; }
            else formatDuration = std::stod(value);
        } else if (key == "sample_rate") facts.sampleRate = std::stoi(value);
        else if (key == "channels") facts.channels = std::stoi(value);
        else if (key == "channel_layout") facts.channelLayout = value;
        else if (key == "codec_name") facts.codec = value;
        else if (key == "sample_fmt") facts.sampleFmt = value;
        else if (key == "bits_per_raw_sample") facts.bitsPerRawSample = std::stoi(value);
        else if (key == "duration_ts") facts.durationTs = std::stoll(value);
    }
    if (facts.duration == 0) facts.duration = formatDuration;
    return facts;
}

void MakeSignal(const fs::path& file, double seconds, int rate, int channels, int bits,
                const std::vector<std::string>& extraOutputOptions) {
    std::vector<std::string> args{"sox", "-n", "-R", "-r", std::to_string(rate), "-c", std::to_string(channels),
                                  "-b", std::to_string(bits)};
    args.insert(args.end(), extraOutputOptions.begin(), extraOutputOptions.end());
    std::ostringstream len;
    len << seconds;
    args.insert(args.end(), {file.string(), "synth", len.str(), "sine", "200-8000", "whitenoise", "vol", "0.5"});
    // sox mixes the two generators in sequence per channel; -R keeps it repeatable
    RunOk(args);
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string DesktopEntryKey(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            inEntry = line == "[Desktop Entry]";
        else if (inEntry && line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}

void DamageMiddle(const fs::path& file, size_t bytes) {
    std::string data = ReadFile(file);
    ASSERT_GT(data.size(), bytes) << file;
    std::mt19937 noise(13);
    const size_t from = (data.size() - bytes) / 2;
    for (size_t i = from; i < from + bytes; ++i) data[i] = static_cast<char>(noise() & 0xFF);
    WriteFile(file, data);
}

} // namespace testsupport
