// kelvora-cli stopped in the middle of a run: by a signal it handles (the
// Cancel of the command line) and by kill -9, with the real encoders.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }

bool HaveTool(const char* name) { return fs::exists(testsupport::BuildDir() / "bin" / name); }

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

// A run started as a shell starts a job: in a process group of its own,
// its standard error kept in a file.
struct Job {
    pid_t pid = -1;
    fs::path err;
    int Wait() const {
        int status = 0;
        return waitpid(pid, &status, 0) == pid ? status : -1;
    }
};

Job Start(const std::vector<std::string>& args, const fs::path& err) {
    Job job;
    job.err = err;
    job.pid = fork();
    if (job.pid == 0) {
        setpgid(0, 0);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int null = open("/dev/null", O_WRONLY);
        const int log = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return job;
}

// The run's work folder in `out` once its encoder has made its file there
// (a folder besides `except` holding more than its lock); empty after a minute.
fs::path WorkFolderWithFile(const fs::path& out, const std::set<std::string>& except = {}) {
    for (int i = 0; i < 60000; ++i) {
        for (const std::string& name : FilesIn(out)) {
            if (except.count(name) || name.rfind(".kelvora-", 0) != 0) continue;
            if (FilesIn(out / name).size() >= 2) return out / name;
        }
        usleep(1000);
    }
    return {};
}

// A three-minute song, made once.
const fs::path& LongSource() {
    static TempDir shared;
    static const fs::path made = [] {
        testsupport::MakeSignal(shared / "long.flac", 180.0, 44100, 2);
        return shared / "long.flac";
    }();
    return made;
}

// The processes a run has started (its encoders).
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::istringstream in(testsupport::ReadFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                                                "/children"));
    for (pid_t child; in >> child;) children.push_back(child);
    return children;
}

bool Running(pid_t pid) {
    std::error_code ec;
    const fs::path stat = "/proc/" + std::to_string(pid) + "/stat";
    if (!fs::exists(stat, ec)) return false;
    const std::string text = testsupport::ReadFile(stat);
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

} // namespace

// Ctrl-C at the terminal (SIGINT to the whole job) and SIGTERM to the
// program in the middle of every target: the run ends as a Cancel does,
// says nothing but that, and leaves nothing in the output folder, neither
// the output nor an encoder's temporary.
TEST(Interruption, ASignalCancelsEveryTargetCleanly) {
    TempDir dir;
    for (const char* target : {"wav", "mp3", "wma", "ogg", "ape", "flac", "wavpack", "mpc", "aac"}) {
        if (std::string(target) == "ape" && !HaveTool("mac")) continue;
        if (std::string(target) == "aac" && !HaveTool("faac")) continue;
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(target) + (signal == SIGINT ? ", Ctrl-C" : ", SIGTERM"));
            const fs::path out = dir / (std::string("out-") + target + std::to_string(signal));
            const Job job = Start({Cli(), "convert", "--to", target, "--out", out.string(), LongSource().string()},
                                  dir / "err.txt");
            ASSERT_FALSE(WorkFolderWithFile(out).empty());
            if (signal == SIGINT) killpg(job.pid, SIGINT);
            else kill(job.pid, SIGTERM);
            const int status = job.Wait();
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
            EXPECT_TRUE(FilesIn(out).empty()) << testing::PrintToString(FilesIn(out));
            const std::string err = testsupport::ReadFile(job.err);
            EXPECT_NE(err.find("User Cancel Converting"), std::string::npos) << err;
            for (const char* word : {"Error", "error", "stopped", "signal", "Cannot"})
                EXPECT_EQ(err.find(word), std::string::npos) << err;
        }
    }
}

// A run killed outright leaves its work folder; the next run into that
// folder removes it, and leaves alone the work folder of a run still going
// and every file that is not a leftover of a run.
TEST(Interruption, AKilledRunsLeftoversGoWithTheNextRun) {
    TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out);
    // Not ours to remove: a folder of that name without a run's lock, and a
    // tag editor's temporary.
    fs::create_directories(out / ".kelvora-Other1");
    testsupport::WriteFile(out / ".kelvora-Other1/keep.mp3", "keep");
    testsupport::WriteFile(out / ".song.mp3.kelvora-abc123", "keep");
    const std::set<std::string> planted = {".kelvora-Other1", ".song.mp3.kelvora-abc123"};
    testsupport::MakeSignal(dir / "short.wav", 1.0, 44100, 2);

    const Job live = Start({Cli(), "convert", "--to", "mp3", "--out", out.string(), LongSource().string()},
                           dir / "live.txt");
    const fs::path liveWork = WorkFolderWithFile(out, planted);
    ASSERT_FALSE(liveWork.empty());
    std::set<std::string> seen = planted;
    seen.insert(liveWork.filename().string());
    const Job killed = Start({Cli(), "convert", "--to", "ape", "--out", out.string(), LongSource().string()},
                             dir / "killed.txt");
    const fs::path killedWork = WorkFolderWithFile(out, seen);
    ASSERT_FALSE(killedWork.empty());
    const std::vector<pid_t> encoders = ChildrenOf(killed.pid);
    kill(killed.pid, SIGKILL);
    killed.Wait();
    // Its encoder sees its input end and exits on its own.
    for (int i = 0; i < 1000 && std::any_of(encoders.begin(), encoders.end(), Running); ++i) usleep(10000);
    ASSERT_TRUE(fs::exists(killedWork));

    const auto r = testsupport::Run({Cli(), "convert", "--to", "mp3", "--out", out.string(), (dir / "short.wav").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(killedWork));
    EXPECT_TRUE(fs::exists(liveWork));
    std::set<std::string> want = planted;
    want.insert({liveWork.filename().string(), "short.mp3"});
    EXPECT_EQ(FilesIn(out), want);
    EXPECT_EQ(testsupport::ReadFile(out / ".kelvora-Other1/keep.mp3"), "keep");

    kill(live.pid, SIGTERM);
    live.Wait();
    EXPECT_FALSE(fs::exists(liveWork));
}
