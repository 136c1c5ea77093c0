// kelvora-cli end to end on what a run must never lose: outputs that share a
// name, outputs named like a source, outputs of failing encoders.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <cstring>
#include <grp.h>
#include <dirent.h>
#include <unistd.h>
#include <sys/wait.h>
#include <csignal>

using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Cli() { return testsupport::CliProgram(); }

std::vector<std::string> Lines(const std::string& text) { return testsupport::OutputLines(text); }

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

} // namespace

// Every output gets a name of its own, none lands on a source of the run,
// with and without overwriting; overwriting replaces only older files.
TEST(OutputSafety, NameClashesAreNumberedAroundSourcesAndEachOther) {
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite on" : "overwrite off");
        TempDir dir;
        const fs::path out = dir / "out";
        fs::create_directories(dir / "cd1");
        fs::create_directories(dir / "cd2");
        fs::create_directories(out);
        testsupport::MakeSignal(dir / "cd1/01.wav", 0.2, 44100, 1);
        testsupport::MakeSignal(dir / "cd2/01.flac", 0.3, 44100, 1);
        testsupport::MakeSignal(dir / "x.ogg", 0.2, 44100, 2);
        testsupport::RunOk({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.2",
                            "-ac", "2", "-c:a", "wmav2", (dir / "x.wma").string()});
        // A source in the output folder named like another source's output.
        testsupport::MakeSignal(out / "song.flac", 0.4, 44100, 2);
        testsupport::MakeSignal(out / "song.wav", 0.5, 44100, 2);
        const std::string songWav = testsupport::ReadFile(out / "song.wav");
        testsupport::MakeSignal(dir / "image.wav", 4.0, 44100, 2);
        testsupport::WriteFile(dir / "album.cue", "FILE \"image.wav\" WAVE\n"
                                                  "  TRACK 01 AUDIO\n    TITLE \"Intro\"\n    INDEX 01 00:00:00\n"
                                                  "  TRACK 02 AUDIO\n    TITLE \"Intro\"\n    INDEX 01 00:01:00\n"
                                                  "  TRACK 03 AUDIO\n    TITLE \"\"\n    INDEX 01 00:02:00\n"
                                                  "  TRACK 04 AUDIO\n    INDEX 01 00:03:00\n");
        // An older file that is neither a source nor an output of the run.
        testsupport::WriteFile(out / "x.wav", "old");
        const fs::path settings = dir / "kelv.ini";
        testsupport::WriteFile(settings, std::string("[output]\noverwrite=") + (overwrite ? "1" : "0") + "\n");
        auto r = testsupport::Run({Cli(), "convert", "--to", "wav", "--out", out.string(), "--settings",
                                   settings.string(), (dir / "cd1/01.wav").string(), (dir / "cd2/01.flac").string(),
                                   (dir / "x.ogg").string(), (dir / "x.wma").string(), (out / "song.flac").string(),
                                   (out / "song.wav").string(), (dir / "album.cue").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string x = overwrite ? "x" : "x_1";
        const std::string x1 = overwrite ? "x_1" : "x_2";
        const std::vector<std::string> expected = {
            "01.wav", "01_1.wav", x + ".wav", x1 + ".wav", "song_1.wav", "song_2.wav",
            "Intro.wav", "Intro_1.wav", "Track 03.wav", "Track 04.wav"};
        std::vector<std::string> printed;
        for (const std::string& line : Lines(r.out)) printed.push_back(fs::path(line).filename().string());
        EXPECT_EQ(printed, expected) << r.out;
        std::set<std::string> want(expected.begin(), expected.end());
        want.insert({"song.flac", "song.wav"});
        if (!overwrite) want.insert("x.wav");
        EXPECT_EQ(FilesIn(out), want);
        EXPECT_EQ(testsupport::ReadFile(out / "song.wav"), songWav); // the source is untouched
        // Each output is its own source's audio, not another entry's.
        EXPECT_EQ(testsupport::FfProbe(out / "01_1.wav").durationTs, 13230);
        EXPECT_EQ(testsupport::FfProbe(out / "song_2.wav").durationTs, 22050);
        EXPECT_EQ(testsupport::FfProbe(out / "Track 04.wav").durationTs, 44100);
    }
}

// A title longer than a file name may be keeps its extension and numbering.
TEST(OutputSafety, OverlongNamesAreShortened) {
    TempDir dir;
    std::string longName;
    longName += "x"; // the cut falls inside an é at first: it goes whole
    for (int i = 0; i < 130; ++i) longName += "\xC3\xA9";
    testsupport::MakeSignal(dir / "image.wav", 2.0, 44100, 1);
    testsupport::WriteFile(dir / "album.cue", "FILE \"image.wav\" WAVE\n"
                                              "  TRACK 01 AUDIO\n    TITLE \"" + longName + "\"\n    INDEX 01 00:00:00\n"
                                              "  TRACK 02 AUDIO\n    TITLE \"" + longName + "\"\n    INDEX 01 00:01:00\n");
    auto r = testsupport::Run({Cli(), "convert", "--to", "flac", "--out", (dir / "out").string(),
                               (dir / "album.cue").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto printed = Lines(r.out);
    ASSERT_EQ(printed.size(), 2u) << r.out;
    const std::string first = fs::path(printed[0]).filename().string();
    const std::string second = fs::path(printed[1]).filename().string();
    EXPECT_EQ(first, longName.substr(0, 249) + ".flac");
    EXPECT_EQ(second, longName.substr(0, 247) + "_1.flac");
    EXPECT_TRUE(fs::exists(printed[0]) && fs::exists(printed[1]));
}

// Source names at the edges: a name of 240 bytes before its extension
// (the encoders add their own temporary suffixes to the work name), and a
// file named only ".wav", whose output is not a hidden file.
TEST(OutputSafety, LongAndStemlessSourceNamesConvertToEveryProgramTarget) {
    TempDir dir;
    std::string accents;
    for (int i = 0; i < 120; ++i) accents += "\xC3\xA9";
    testsupport::MakeSignal(dir / (accents + ".wav"), 1.0, 44100, 2);
    testsupport::MakeSignal(dir / ".wav", 1.0, 44100, 2);
    for (const auto& [target, ext] : std::vector<std::pair<std::string, std::string>>{
             {"ape", ".ape"}, {"aac", ".aac"}, {"mp3", ".mp3"}, {"flac", ".flac"}, {"ogg", ".ogg"},
             {"mpc", ".mpc"}, {"wavpack", ".wv"}, {"wma", ".wma"}, {"wav", ".wav"}}) {
        SCOPED_TRACE(target);
        const fs::path out = dir / ("out-" + target);
        const auto r = testsupport::Run({Cli(), "convert", "--to", target, "--out", out.string(),
                                         (dir / (accents + ".wav")).string(), (dir / ".wav").string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(FilesIn(out), (std::set<std::string>{accents + ext, "wav" + ext}));
    }
}

// Another local user who can write to the output folder watches it and
// plants links to a file of ours wherever an encoder is about to create its
// file: at every name beside a run's temporary names and inside its work
// folders. The runs' files are made where that user cannot reach; the file
// linked to stays as it was. (Tests run as root: the other user is nobody.)
TEST(OutputSafety, AnotherUserCannotPlantLinksWhereEncodersWrite) {
    if (geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const fs::path out = dir / "shared";
    fs::create_directories(out);
    fs::permissions(out, fs::perms::all | fs::perms::sticky_bit); // as /tmp is
    testsupport::WriteFile(dir / "victim", "precious");
    testsupport::MakeSignal(dir / "song.wav", 20.0, 44100, 2);
    const pid_t watcher = fork();
    ASSERT_GE(watcher, 0);
    if (watcher == 0) {
        // nobody, planting as fast as the system lets it
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        const char* const exts[] = {".flac", ".mp3", ".ogg", ".mpc", ".wma", ".ape", ".aac", ".wv", ".wav"};
        const std::string victim = (dir / "victim").string();
        while (access((dir / "stop").c_str(), F_OK) != 0) {
            DIR* folder = opendir(out.c_str());
            if (!folder) _exit(1);
            while (const dirent* e = readdir(folder)) {
                // A run's temporary names: folders and files, never the links planted.
                if (!std::strstr(e->d_name, "kelvora-") || (e->d_type != DT_DIR && e->d_type != DT_REG)) continue;
                const std::string at = (out / e->d_name).string();
                for (const char* x : exts) {
                    (void)symlink(victim.c_str(), (at + x).c_str());
                    (void)symlink(victim.c_str(), (at + "/song" + x).c_str());
                }
            }
            closedir(folder);
        }
        _exit(0);
    }
    for (const auto& [target, ext] : std::vector<std::pair<std::string, std::string>>{
             {"flac", ".flac"}, {"mp3", ".mp3"}, {"ogg", ".ogg"}, {"mpc", ".mpc"}, {"wma", ".wma"},
             {"ape", ".ape"}, {"aac", ".aac"}, {"wavpack", ".wv"}, {"wav", ".wav"}}) {
        SCOPED_TRACE(target);
        const auto r = testsupport::Run({Cli(), "convert", "--to", target, "--out", out.string(),
                                         (dir / "song.wav").string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / ("song" + ext))));
        EXPECT_TRUE(testsupport::ReadFile(dir / "victim") == "precious") << "written through a planted link";
    }
    testsupport::WriteFile(dir / "stop", "");
    int status = 0;
    waitpid(watcher, &status, 0);
}

namespace {

// A stand-in for flac on PATH that fails the way real encoders do on a full
// disk or a bug, while exiting as if all was well.
const char kFakeFlac[] = R"(#!/bin/sh
out=""; prev=""
for a in "$@"; do [ "$prev" = "-o" ] && out="$a"; prev="$a"; done
case "$KELVORA_FAKE" in
half) /usr/bin/flac "$@" || exit 1; size=$(stat -c %s "$out"); truncate -s $((size / 2)) "$out" ;;
none) cat > /dev/null ;;
gone) /usr/bin/flac "$@" || exit 1; rm -f "$out" ;;
crash) head -c 20000 > /dev/null; kill -SEGV $$ ;;
alter) /usr/bin/flac "$@" || exit 1; /usr/bin/flac -s -d -f -o "$out.wav" "$out" &&
       sox "$out.wav" "$out.2.wav" vol 0.5 && /usr/bin/flac -s -f -o "$out" "$out.2.wav"; rm -f "$out.wav" "$out.2.wav" ;;
badname) case "$out" in *bad*) head -c 20000 > /dev/null; kill -SEGV $$ ;; *) exec /usr/bin/flac "$@" ;; esac ;;
esac
exit 0
)";

std::string PathWith(const fs::path& folder) {
    const char* path = std::getenv("PATH");
    return "PATH=" + folder.string() + ":" + (path ? path : "/usr/bin:/bin");
}

} // namespace

// Whatever goes wrong with an output, the run says so, exits non-zero and
// leaves nothing in the output folder: neither the final name nor a
// temporary.
TEST(OutputSafety, FailedOutputsLeaveNothingAndSayWhy) {
    TempDir dir;
    const fs::path fake = dir / "fake";
    fs::create_directories(fake);
    testsupport::WriteFile(fake / "flac", kFakeFlac);
    fs::permissions(fake / "flac", fs::perms::owner_all);
    testsupport::MakeSignal(dir / "song.wav", 6.0, 44100, 2);
    const struct {
        const char* name;
        std::vector<std::string> prefix; // what runs kelvora-cli
        const char* target;
        const char* reason;               // in the message
    } cases[] = {
        {"encoder writes half and exits 0", {"env", PathWith(fake), "KELVORA_FAKE=half"}, "flac", " of the 6.00 s given"},
        {"encoder exits 0 without writing", {"env", PathWith(fake), "KELVORA_FAKE=none"}, "flac", "wrote no file"},
        {"output removed before it is placed", {"env", PathWith(fake), "KELVORA_FAKE=gone"}, "flac", "wrote no file"},
        {"encoder crashes", {"env", PathWith(fake), "KELVORA_FAKE=crash"}, "flac", "Segmentation fault"},
        // Of the right length, but other audio: only the decode check sees it.
        {"encoder alters the audio", {"env", PathWith(fake), "KELVORA_FAKE=alter"}, "flac",
         "does not decode to the audio given to the encoder"},
        {"file-size limit, WAV writer", {"prlimit", "--fsize=300000"}, "wav", "File too large"},
        {"file-size limit, WMA writer", {"prlimit", "--fsize=30000"}, "wma", "File too large"},
        {"file-size limit, mpcenc", {"prlimit", "--fsize=30000"}, "mpc", "Encoder Write Data Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / "out";
        fs::remove_all(out);
        std::vector<std::string> args = c.prefix;
        for (const std::string& a : {Cli(), std::string("convert"), std::string("--to"), std::string(c.target),
                                    std::string("--out"), out.string(), (dir / "song.wav").string()})
            args.push_back(a);
        const auto r = testsupport::Run(args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find((out / "song.").string()), std::string::npos) << r.err; // names the file
        EXPECT_TRUE(FilesIn(out).empty()) << testing::PrintToString(FilesIn(out));
        EXPECT_TRUE(r.out.empty()) << r.out; // nothing listed as converted
    }
}

namespace {

// A stand-in for flac or wavpack (named by its own file name) that runs the
// real program, then replaces its output by a valid file of other samples:
// one sample changed, the last 4608 frames gone, or other audio; or by the
// right file with its last 100 bytes cut off (its stored length and MD5
// still right), or with one byte changed in its middle. It notes its
// arguments, so that the test sees which check was asked for.
const char kWrongLossless[] = R"(#!/bin/sh
prog=$(basename "$0"); out=""; prev=""
for a in "$@"; do [ "$prev" = "-o" ] && out="$a"; prev="$a"; done
echo "$@" >> "$KELVORA_ARGS"
/usr/bin/$prog "$@" || exit 1
ffmpeg -v error -y -i "$out" -f wav "$out.a.wav" || exit 1
case "$KELVORA_FAKE" in
flip) python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[-3001] ^= 1; open(sys.argv[1], "wb").write(b)' "$out.a.wav"
      cp "$out.a.wav" "$out.b.wav" ;;
droplast) sox "$out.a.wav" "$out.b.wav" reverse trim 4608s reverse ;;
other) sox "$out.a.wav" "$out.b.wav" vol 0.99 ;;
*) cp "$out.a.wav" "$out.b.wav" ;;
esac
rm -f "$out"
case $prog in
flac) /usr/bin/flac -s -f -o "$out" "$out.b.wav" ;;
wavpack) /usr/bin/wavpack -q -y -m "$out.b.wav" -o "$out" ;;
esac
case "$KELVORA_FAKE" in
cut) truncate -s -100 "$out" ;;
byte) python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[len(b) // 2] ^= 0x10; open(sys.argv[1], "wb").write(b)' "$out" ;;
esac
rm -f "$out.a.wav" "$out.b.wav"
exit 0
)";

} // namespace

// The check of a lossless output refuses an output of other samples, and
// nothing gets the final name: from the checksums and length flac and
// wavpack store, and the walk over the file's frames or blocks. FLAC's
// frames pass their CRCs: a byte changed in one is seen without a decode
// (WavPack's block checksums are of the samples wavpack packed: with its
// length they speak for what wavpack was given, not for a byte changed
// afterwards).
TEST(OutputSafety, TheStoredChecksumRefusesAWrongLosslessOutput) {
    TempDir dir;
    const fs::path fake = dir / "fake";
    fs::create_directories(fake);
    for (const char* prog : {"flac", "wavpack"}) {
        testsupport::WriteFile(fake / prog, kWrongLossless);
        fs::permissions(fake / prog, fs::perms::owner_all);
    }
    testsupport::MakeSignal(dir / "song.wav", 4.0, 44100, 2);
    testsupport::MakeSignal(dir / "song24.wav", 4.0, 48000, 2, 24);
    const fs::path args = dir / "args";
    const struct {
        std::string target;
        std::vector<std::string> faults;
    } targets[] = {{"flac", {"flip", "droplast", "other", "cut", "byte"}},
                   {"wavpack", {"flip", "droplast", "other", "cut"}}};
    const std::map<std::string, std::string> reasons{{"flip", "does not decode to the audio given"},
                                                     {"droplast", " of the 4.00 s given"},
                                                     {"other", "does not decode to the audio given"},
                                                     {"cut", " of the 4.00 s given"},
                                                     {"byte", " is damaged: frame "}};
    for (const auto& [target, faults] : targets)
        for (const char* source : {"song.wav", "song24.wav"})
            for (const std::string& fault : faults) {
                SCOPED_TRACE(target + " " + source + " " + fault);
                const fs::path out = dir / "out";
                fs::remove_all(out);
                fs::remove(args);
                const auto r = testsupport::Run({"env", PathWith(fake), "KELVORA_FAKE=" + fault,
                                                 "KELVORA_ARGS=" + args.string(), Cli(), "convert", "--to", target,
                                                 "--out", out.string(), (dir / source).string()});
                EXPECT_NE(r.exitCode, 0);
                EXPECT_NE(r.err.find(reasons.at(fault)), std::string::npos) << r.err;
                EXPECT_TRUE(FilesIn(out).empty()) << testing::PrintToString(FilesIn(out));
                // Neither is asked for a checksum over all of it (WavPack's
                // blocks carry theirs) nor to decode its frames again.
                const std::string given = testsupport::ReadFile(args);
                EXPECT_EQ(given.find("-m "), std::string::npos) << given;
                EXPECT_EQ(given.find("--verify"), std::string::npos) << given;
            }
}

// Entries converted side by side: the message of the one that fails names
// it, not an entry still running beside it.
TEST(OutputSafety, AParallelEntrysMessageNamesThatEntry) {
    TempDir dir;
    const fs::path fake = dir / "fake";
    fs::create_directories(fake);
    testsupport::WriteFile(fake / "flac", kFakeFlac);
    fs::permissions(fake / "flac", fs::perms::owner_all);
    testsupport::MakeSignal(dir / "bad.wav", 6.0, 44100, 2);
    testsupport::MakeSignal(dir / "long.wav", 120.0, 44100, 2);
    testsupport::WriteFile(dir / "kelv.ini", "[output]\nparallel=2\n");
    const auto r = testsupport::Run({"env", PathWith(fake), "KELVORA_FAKE=badname", Cli(), "convert", "--to", "flac",
                                     "--settings", (dir / "kelv.ini").string(), "--out", (dir / "out").string(),
                                     (dir / "bad.wav").string(), (dir / "long.wav").string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("bad.wav: Encoder Write Data Error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("long.wav"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("more"), std::string::npos) << r.err;
    EXPECT_EQ(FilesIn(dir / "out"), std::set<std::string>{"long.flac"});
}

// Two runs writing the same names into one folder at once: every output
// whole and decodable, none lost (without overwriting, both runs' files
// are kept).
TEST(OutputSafety, TwoProcessesIntoOneFolderLoseNothing) {
    TempDir dir;
    for (const char* name : {"a", "b"}) testsupport::MakeSignal(dir / (std::string(name) + ".wav"), 1.0, 44100, 2);
    // Overwrite off: both runs keep their files; on: the last one replaces the
    // other's, and what is there is whole either way.
    const fs::path keep = dir / "keep.ini", replace = dir / "replace.ini";
    testsupport::WriteFile(keep, "[output]\noverwrite=0\n");
    testsupport::WriteFile(replace, "[output]\noverwrite=1\n");
    for (int round = 0; round < 20; ++round) {
        const bool overwrite = round % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round) + (overwrite ? ", overwrite" : ""));
        const fs::path out = dir / ("out" + std::to_string(round));
        const fs::path& settings = overwrite ? replace : keep;
        // Started together through one shell, waited for together.
        std::string line;
        for (int k = 0; k < 2; ++k)
            line += "'" + Cli() + "' convert --to ogg --out '" + out.string() + "' --settings '" + settings.string() +
                    "' '" + (dir / "a.wav").string() + "' '" + (dir / "b.wav").string() + "' >/dev/null & ";
        line += "wait %1 || exit 1; wait %2";
        ASSERT_EQ(testsupport::Run({"sh", "-c", line}).exitCode, 0);
        const std::set<std::string> want =
            overwrite ? std::set<std::string>{"a.ogg", "b.ogg"} : std::set<std::string>{"a.ogg", "a_1.ogg", "b.ogg", "b_1.ogg"};
        ASSERT_EQ(FilesIn(out), want);
        for (const std::string& name : want)
            EXPECT_EQ(testsupport::DecodeS16(out / name, 2, 44100).size(), 88200u) << name;
    }
}

namespace {

// Starts kelvora-cli with its standard output on a pipe, waits `delayMs`
// (-1: until it prints its first line, the first output it reports done),
// kills it outright and waits for it.
void KillRunAfter(const std::vector<std::string>& args, int delayMs) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (delayMs < 0) {
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
        }
    } else {
        usleep(static_cast<useconds_t>(delayMs) * 1000);
    }
    kill(child, SIGKILL);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
}

} // namespace

// A run killed at any moment, also right after it reported its outputs
// done: every final name holds either the older file of that name or the
// whole new output, never a part of either.
TEST(OutputSafety, AKilledRunLeavesTheOldOrTheWholeFileUnderEveryName) {
    TempDir dir;
    std::vector<std::string> sources;
    for (int i = 0; i < 6; ++i) {
        sources.push_back((dir / ("song" + std::to_string(i) + ".wav")).string());
        testsupport::MakeSignal(sources.back(), 15.0 + i, 44100, 2);
    }
    testsupport::WriteFile(dir / "kelv.ini", "[output]\noverwrite=1\nparallel=2\n");
    for (const auto& [target, ext] : std::vector<std::pair<std::string, std::string>>{{"wav", ".wav"}, {"flac", ".flac"}}) {
        auto args = [&](const fs::path& out) {
            std::vector<std::string> a{Cli(), "convert", "--to", target, "--settings", (dir / "kelv.ini").string(),
                                       "--out", out.string()};
            a.insert(a.end(), sources.begin(), sources.end());
            return a;
        };
        const fs::path whole = dir / ("whole-" + target);
        ASSERT_EQ(testsupport::Run(args(whole)).exitCode, 0);
        for (const int delayMs : {-1, 60, 250, 600, 1200}) {
            SCOPED_TRACE(target + ", killed after " + (delayMs < 0 ? "the first output line" : std::to_string(delayMs) + " ms"));
            const fs::path out = dir / "out";
            fs::remove_all(out);
            fs::create_directories(out);
            for (int i = 0; i < 6; ++i)
                testsupport::WriteFile(out / ("song" + std::to_string(i) + ext), "older file " + std::to_string(i));
            KillRunAfter(args(out), delayMs);
            int replaced = 0;
            for (int i = 0; i < 6; ++i) {
                const std::string name = "song" + std::to_string(i) + ext;
                const std::string now = testsupport::ReadFile(out / name);
                const bool old = now == "older file " + std::to_string(i);
                EXPECT_TRUE(old || now == testsupport::ReadFile(whole / name)) << name << ": " << now.size() << " bytes";
                replaced += old ? 0 : 1;
            }
            // Reported done: everything is in place.
            if (delayMs < 0) { EXPECT_EQ(replaced, 6); }
        }
    }
}
