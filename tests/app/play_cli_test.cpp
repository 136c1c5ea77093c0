// kelvora-cli play through SDL's disk driver: the frames that reach the
// device, the play mode from the settings, Ctrl-C, and the failures.
#include "support/testsupport.h"
#include "support/tonewav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TempDir;

extern char** environ;

namespace {

constexpr int Rate = testsupport::ToneRate;
using Frame = testsupport::StereoFrame;
using testsupport::WriteWav;

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }

std::vector<Frame> Tone(int64_t frames) { return testsupport::Tone(double(frames) / Rate, 440); }

// The frames that are not silence of what the device played.
std::vector<Frame> Heard(const std::filesystem::path& raw) {
    const std::string bytes = testsupport::ReadFile(raw);
    std::vector<Frame> out;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        Frame f;
        std::memcpy(&f, bytes.data() + i, 4);
        if (f) out.push_back(f);
    }
    return out;
}

// Waits until `done` holds, looking again whenever the file is written to
// (or at most after 30 s without a write).
template <class F>
bool WaitForWrites(const std::filesystem::path& file, F&& done) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    inotify_add_watch(watch, file.c_str(), IN_MODIFY);
    bool ok = done();
    char events[4096];
    for (pollfd p{watch, POLLIN, 0}; !ok && poll(&p, 1, 30000) > 0; ok = done())
        if (read(watch, events, sizeof events) <= 0) break;
    close(watch);
    return ok;
}

// The disk driver for the commands run while it lives.
struct DiskDevice {
    explicit DiskDevice(const std::filesystem::path& file) : file(file) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    ~DiskDevice() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    std::filesystem::path file;
};

std::filesystem::path Settings(const TempDir& dir, int playMode) {
    const auto path = dir / ("kelv" + std::to_string(playMode) + ".ini");
    testsupport::WriteFile(path, "[misc]\nplaymode=" + std::to_string(playMode) + "\n[dsp]\nnormalize=0\n");
    return path;
}

} // namespace

// "Just stop": a file, and track 2 of a sheet (1.4 s to 2.2 s), exactly.
TEST(PlayCli, PlaysExactlyTheFileOrTheTrack) {
    TempDir dir;
    const auto tone = Tone(3 * Rate);
    WriteWav(dir / "tone.wav", tone);
    testsupport::WriteFile(dir / "tone.cue", "FILE \"tone.wav\" WAVE\n"
                                             "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                             "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:30\n"
                                             "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 00:02:15\n");
    struct Case {
        std::vector<std::string> args;
        std::string printed;
        int64_t from, to;
    };
    const Case cases[] = {
        {{(dir / "tone.wav").string()}, "tone.wav", 0, 3 * Rate},
        {{"--track", "2", (dir / "tone.cue").string()}, "Two", Rate * 14 / 10, Rate * 22 / 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        const auto raw = dir / (c.printed + ".raw");
        DiskDevice device(raw);
        std::vector<std::string> args{Cli(), "play", "--settings", Settings(dir, 0).string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = testsupport::Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.printed + "\n");
        const std::vector<Frame> expected(tone.begin() + c.from, tone.begin() + c.to);
        EXPECT_TRUE(Heard(raw) == expected) << Heard(raw).size() << " frames against " << expected.size();
    }
}

// "RePlay" never ends by itself: Ctrl-C stops it, and what was heard is the
// file over and over.
TEST(PlayCli, CtrlCStopsAReplay) {
    TempDir dir;
    const auto tone = Tone(Rate / 5);
    WriteWav(dir / "tone.wav", tone);
    DiskDevice device(dir / "out.raw");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string cli = Cli(), settings = Settings(dir, 1).string(), file = (dir / "tone.wav").string();
    std::vector<char*> argv{const_cast<char*>(cli.c_str()), const_cast<char*>("play"), const_cast<char*>("--settings"),
                            const_cast<char*>(settings.c_str()), const_cast<char*>(file.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The entry's name comes out once it plays.
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    EXPECT_EQ(line, "tone.wav");
    // A replay prints nothing more; wait until a few passes have been heard.
    EXPECT_TRUE(WaitForWrites(dir / "out.raw", [&] { return Heard(dir / "out.raw").size() > tone.size() * 3; }));
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(out[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto heard = Heard(dir / "out.raw");
    ASSERT_GT(heard.size(), tone.size() * 3);
    for (size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], tone[i % tone.size()]) << "frame " << i;
}

TEST(PlayCli, FailuresGiveTheirMessages) {
    TempDir dir;
    WriteWav(dir / "tone.wav", Tone(Rate / 10));
    testsupport::WriteFile(dir / "broken.wav", "RIFF" + std::string(4000, 'x'));
    const std::string settings = Settings(dir, 0).string();
    struct Case {
        const char* driver;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"dummy", {(dir / "gone.wav").string()}, 1, "gone.wav: not found"},
        {"dummy", {(dir / "broken.wav").string()}, 1, "broken.wav: not supported"},
        {"dummy", {"--track", "3", (dir / "tone.wav").string()}, 1, "there is no entry 3 (1 in all)"},
        {"no-such-driver", {(dir / "tone.wav").string()}, 1, "Cannot"},
        {"dummy", {"--track", "0", (dir / "tone.wav").string()}, 2, "usage:"},
        {"dummy", {}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        std::vector<std::string> args{Cli(), "play", "--settings", settings};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = testsupport::Run(args);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
