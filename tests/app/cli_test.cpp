// kelvora-cli end to end: real files, the real encoder programs.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>


namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string field;
    while (std::getline(s, field, '\t')) out.push_back(field);
    return out;
}

bool HaveTool(const char* name) { return std::filesystem::exists(testsupport::BuildDir() / "bin" / name); }

} // namespace

TEST(Cli, ProbePrintsOneLinePerFileAndFlagsRefusedOnes) {
    TempDir dir;
    testsupport::MakeSignal(dir / "tone.flac", 2.5, 48000, 1, 24);
    testsupport::WriteFile(dir / "bad.mp3", std::string(3000, '\x01'));
    auto r = testsupport::Run({Cli(), "probe", (dir / "tone.flac").string(), (dir / "bad.mp3").string()});
    EXPECT_EQ(r.exitCode, 1);
    std::stringstream lines(r.out);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    const auto f = Fields(first);
    ASSERT_EQ(f.size(), 8u) << first;
    EXPECT_EQ(f[0], "3");
    EXPECT_EQ(f[1], "2.500");
    EXPECT_EQ(f[2], "48000");
    EXPECT_EQ(f[3], "1");
    EXPECT_EQ(f[4], "24");
    EXPECT_EQ(f[5], "00:00:02");
    EXPECT_EQ(f[7], "Sampele Rate:48000 Hz,Channel:1,BPS:24bit");
    EXPECT_EQ(second, (dir / "bad.mp3").string() + "\tnot supported");
    EXPECT_EQ(testsupport::Run({Cli(), "probe", (dir / "tone.flac").string()}).exitCode, 0);
}

// A folder argument stands for its files as Add Folder adds them: the
// folder's own first, a CUE sheet's tracks in its place, each row's file
// name last; convert takes them all.
// A file the user may not read is refused with the system's reason and a
// failing exit status by every command. The tests run as root, whom a mode
// of 000 does not stop: kelvora-cli runs as nobody here.
TEST(Cli, AnUnreadableFileSaysWhyAndFails) {
    if (geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const auto song = dir / "song.wav";
    testsupport::MakeSignal(song, 0.5, 44100, 2);
    std::filesystem::permissions(song, std::filesystem::perms::none);
    const std::vector<std::string> asNobody{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                            "env",     "HOME=" + dir.path().string()};
    const std::vector<std::vector<std::string>> commands{
        {"probe", song.string()},
        {"convert", "--to", "mp3", "--out", (dir / "out").string(), song.string()},
        {"tags", song.string()},
        {"tags", "--title", "T", song.string()},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(testing::PrintToString(command));
        std::vector<std::string> args = asNobody;
        args.push_back(Cli());
        args.insert(args.end(), command.begin(), command.end());
        const auto r = testsupport::Run(args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("Cannot open " + song.string() + ": Permission denied"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("not supported"), std::string::npos) << r.out;
    }
}

TEST(Cli, FolderArgumentsAreScannedAsAddFolderDoes) {
    TempDir dir;
    std::filesystem::create_directories(dir / "in/sub");
    testsupport::MakeSignal(dir / "in/sub/deep.wav", 0.2, 44100, 1);
    testsupport::MakeSignal(dir / "in/top.flac", 0.3, 44100, 2);
    testsupport::MakeSignal(dir / "image.wav", 2.0, 44100, 2); // outside: only its sheet adds it
    testsupport::WriteFile(dir / "in/notes.txt", "not audio");
    testsupport::WriteFile(dir / "in/album.cue", "FILE \"" + (dir / "image.wav").string() +
                                                     "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                     "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n");
    auto r = testsupport::Run({Cli(), "probe", (dir / "in").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> names;
    std::stringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto f = Fields(line);
        ASSERT_GE(f.size(), 9u) << line; // the caption last, empty for a track without TITLE
        names.push_back(std::filesystem::path(f[8]).lexically_relative(dir / "in").string());
    }
    // The top folder's files in name order, then the subfolder.
    ASSERT_EQ(names.size(), 4u) << r.out;
    EXPECT_EQ(names.back(), "sub/deep.wav");
    EXPECT_EQ(std::count(names.begin(), names.end(), "../image.wav"), 2) << r.out; // the two tracks
    EXPECT_EQ(std::count(names.begin(), names.end(), "top.flac"), 1) << r.out;

    auto out = dir / "out";
    auto converted = testsupport::Run({Cli(), "convert", "--to", "wav", "--out", out.string(), (dir / "in/sub").string()});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_TRUE(std::filesystem::exists(out / "deep.wav")) << converted.out;
}

TEST(Cli, ConvertsAFlacToEveryTarget) {
    TempDir dir;
    auto source = dir / "in put.flac";
    testsupport::MakeSignal(source, 2.0, 44100, 2);
    const auto reference = testsupport::DecodeS16(source);
    auto settings = dir / "kelv.ini"; // every default but the normaliser, so outputs keep the samples
    testsupport::WriteFile(settings, "[dsp]\nnormalize=0\n");
    struct Case {
        const char* target;
        const char* ext;
        const char* codec;
        bool lossless;
        double tolerance; // seconds of codec padding allowed
    };
    const Case cases[] = {
        {"wav", ".wav", "pcm_s16le", true, 0},     {"flac", ".flac", "flac", true, 0},
        {"wavpack", ".wv", "wavpack", true, 0},    {"ape", ".ape", "ape", true, 0},
        {"mp3", ".mp3", "mp3", false, 0.06},       {"ogg", ".ogg", "vorbis", false, 0.03},
        {"wma", ".wma", "wmav2", false, 0.1},      {"mpc", ".mpc", "musepack8", false, 0.06},
        {"aac", ".aac", "aac", false, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        if (std::string(c.target) == "ape" && !HaveTool("mac")) continue;
        auto r = testsupport::Run({Cli(), "convert", "--to", c.target, "--out", (dir / "out").string(), "--settings",
                      settings.string(), source.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto out = dir / "out" / (std::string("in put") + c.ext);
        ASSERT_TRUE(std::filesystem::exists(out));
        auto facts = testsupport::FfProbe(out);
        EXPECT_EQ(facts.codec, c.codec);
        EXPECT_EQ(facts.sampleRate, 44100);
        EXPECT_EQ(facts.channels, 2);
        const auto decoded = testsupport::DecodeS16(out);
        // The probe's length is what a decoder really delivers.
        auto probed = testsupport::Run({Cli(), "probe", out.string()});
        ASSERT_EQ(probed.exitCode, 0);
        EXPECT_NEAR(std::stod(Fields(probed.out)[1]), double(decoded.size()) / 2 / 44100, std::max(0.03, c.tolerance)) << probed.out;
        if (c.lossless) {
            EXPECT_EQ(decoded, reference);
        } else {
            EXPECT_NEAR(double(decoded.size()) / 2 / 44100, 2.0, c.tolerance);
        }
    }
}

TEST(Cli, ConvertsSelectionsAndReportsFailures) {
    TempDir dir;
    auto source = dir / "src.wav";
    testsupport::MakeSignal(source, 3.0, 44100, 2);
    auto settings = dir / "kelv.ini";
    testsupport::WriteFile(settings, "[dsp]\nnormalize=0\n");
    auto all = testsupport::DecodeS16(source);
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{Cli(), "convert", "--to", "flac", "--out", (dir / "o").string(), "--settings",
                                      settings.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return testsupport::Run(args);
    };
    ASSERT_EQ(run({"--start", "0.5", "--end", "1.5", source.string()}).exitCode, 0);
    EXPECT_EQ(testsupport::DecodeS16(dir / "o" / "src.flac"),
              std::vector<int16_t>(all.begin() + 22050 * 2, all.begin() + 66150 * 2));
    ASSERT_EQ(run({"--start", "0.5", "--end", "1.5", "--invert", source.string()}).exitCode, 0);
    EXPECT_EQ(testsupport::DecodeS16(dir / "o" / "src.flac").size(), size_t((132300 - 44100) * 2));

    // A refused file makes the status 1 but the others still convert; the
    // files, probed side by side, are told of and converted in their order.
    testsupport::WriteFile(dir / "junk.ogg", "OggS but not really");
    std::filesystem::copy_file(source, dir / "again.wav");
    auto r = run({(dir / "junk.ogg").string(), source.string(), (dir / "gone.flac").string(),
                  (dir / "again.wav").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find((dir / "junk.ogg").string() + ": not supported\n" + (dir / "gone.flac").string() +
                         ": not found\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, (dir / "o" / "src.flac").string() + "\n" + (dir / "o" / "again.flac").string() + "\n") << r.err;

    // The source is never its own output: converted into its own folder and
    // format it gets a numbered name.
    r = testsupport::Run({Cli(), "convert", "--to", "wav", "--out", dir.path().string(), "--settings", settings.string(),
             source.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testsupport::DecodeS16(source), all);
    EXPECT_EQ(testsupport::DecodeS16(dir / "src_1.wav"), all);

    EXPECT_EQ(testsupport::Run({Cli(), "convert", "--to", "xyz", source.string()}).exitCode, 2);
}

// A source with a damaged stretch, or cut off short of what its header
// promises, fails with the time lost, and converts with a warning once the
// settings allow damaged input.
TEST(Cli, DamagedSourceFailsUnlessAllowed) {
    TempDir dir;
    const auto wav = dir / "src.wav";
    testsupport::MakeSignal(wav, 10.0, 44100, 2);
    testsupport::RunOk({"flac", "-s", "-o", (dir / "src.flac").string(), wav.string()});
    testsupport::RunOk({"mpcenc", "--silent", wav.string(), (dir / "src.mpc").string()});
    testsupport::DamageMiddle(dir / "src.flac", 300000);
    {
        // Noise over 30 to 40 % of the Musepack file.
        std::string mpc = testsupport::ReadFile(dir / "src.mpc");
        for (size_t i = mpc.size() * 3 / 10; i < mpc.size() * 4 / 10; ++i) mpc[i] = static_cast<char>(i * 7919 >> 3);
        testsupport::WriteFile(dir / "src.mpc", mpc);
    }
    // A WAV whose header says 10 s, holding 5 s.
    fs::copy_file(wav, dir / "short.wav");
    fs::resize_file(dir / "short.wav", 44 + fs::file_size(wav) / 2);
    testsupport::WriteFile(dir / "kelv.ini", "[misc]\nallowdamaged=1\n");
    for (const char* name : {"src.flac", "src.mpc", "short.wav"}) {
        SCOPED_TRACE(name);
        const auto out = dir / "o" / (fs::path(name).stem().string() + ".ogg");
        auto r = testsupport::Run({Cli(), "convert", "--to", "ogg", "--out", (dir / "o").string(), (dir / name).string()});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(" s of damaged audio were skipped; the output was not kept"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));

        r = testsupport::Run({Cli(), "convert", "--to", "ogg", "--out", (dir / "o").string(), "--settings",
                              (dir / "kelv.ini").string(), (dir / name).string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("\"" + std::string(name) + "\": "), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(out));
        fs::remove(out);
    }
}

// The command line behaves like a Unix tool: help on stdout, errors that
// name the argument with status 2, missing files said on stderr, folders
// standing for their files.
TEST(Cli, ArgumentsAndErrorsAsAUnixTool) {
    TempDir dir;
    std::filesystem::create_directories(dir / "music/sub");
    testsupport::MakeSignal(dir / "music/a.flac", 0.5, 44100, 2);
    testsupport::MakeSignal(dir / "music/sub/b.flac", 0.5, 44100, 2);
    const std::string ini = (dir / "kelv.ini").string();
    testsupport::WriteFile(ini, "[dsp]\nnormalize=0\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out; // a piece of standard output
        const char* err; // a piece of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: kelvora-cli", ""},
        {{"--version"}, 0, "kelvora-cli " KELVORA_VERSION "\n", ""},
        {{"convert", "--to", "mp3", "--bogus", "x.wav"}, 2, "", "unknown option '--bogus'"},
        {{"convert", "--to"}, 2, "", "--to needs a value"},
        {{"convert", "--to", "mp4", "x.wav"}, 2, "", "invalid value for --to: 'mp4'"},
        {{"convert", "--to", "flac", "--settings", (dir / "no.ini").string(), "x.wav"}, 2, "",
         "cannot read settings file"},
        {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
        {{"probe", (dir / "gone.wav").string()}, 1, "", "gone.wav: not found"},
        {{"probe", (dir / "music").string()}, 0, "Sampele Rate:44100", ""},
        {{"convert", "--to", "wav", "--settings", ini, "--out", (dir / "out").string(), (dir / "music").string()},
         0, "b.wav", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{Cli()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = testsupport::Run(args);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "out/a.wav"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out/b.wav"));
}

// The usage as a whole, byte for byte: any change to it shows here. The
// three spellings of help print it on standard output; no arguments print it
// on standard error with status 2.
TEST(Cli, HelpPrintsTheWholeUsage) {
    const std::string usage = R"(usage: kelvora-cli probe FILE|FOLDER...
       kelvora-cli convert --to wav|mp3|wma|ogg|ape|flac|wavpack|mpc|aac|opus|alac [--out DIR]
                   [--settings FILE] [--start SEC --end SEC [--invert]] [--join IMAGE] FILE...
       kelvora-cli convert --to FORMAT [--out DIR] [--settings FILE] --split SEC,SEC,... FILE
       kelvora-cli convert --to FORMAT [--out DIR] [--settings FILE]
                   --replaygain track|album [--album] FILE...
       kelvora-cli convert --to FORMAT ... [--copy-companions] [--trash-sources] FILE...
       kelvora-cli convert --to FORMAT ... [--name-pattern PATTERN] [--keep-folders]
                   [--skip-existing] FILE...
       kelvora-cli convert --to FORMAT ... [--dither none|triangular|shaped]
                   [--loudness-target LUFS [--loudness-gain track|album [--album]]] FILE...
       kelvora-cli replaygain [--album] FILE|FOLDER...
       kelvora-cli play [--settings FILE] [--track N] FILE...
       kelvora-cli tags [--title T] [--artist A] [--album B] [--year Y] [--genre G]
                   [--comment C] [--track N[/T]] [--disc N[/T]] [--album-artist A]
                   [--composer C] [--cover FILE] FILE...
       kelvora-cli --help | --version
A FOLDER stands for its supported files and those of its subfolders, a CUE sheet
for its tracks. --name-pattern names outputs by fields such as %artist%, %album%,
%track% and %title%, "/" making folders and [ ] leaving out a part whose field is
empty; --keep-folders puts a FOLDER's files into the same subfolders of --out;
--skip-existing leaves an output that is newer than its source and as long as it.
)";
    for (const char* spelling : {"--help", "-h", "help"}) {
        SCOPED_TRACE(spelling);
        const auto r = testsupport::Run({Cli(), spelling});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, usage);
        EXPECT_EQ(r.err, "");
    }
    const auto bare = testsupport::Run({Cli()});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_EQ(bare.err, usage);
}

// The lossless targets keep a 24-bit/96 kHz mono source as it is with their
// default output formats (the normaliser, which alters audio by design, off).
TEST(Cli, LosslessTargetsKeepTheSourceFormat) {
    TempDir dir;
    testsupport::MakeSignal(dir / "hires.flac", 1.0, 96000, 1, 24);
    const std::string ini = (dir / "kelv.ini").string();
    testsupport::WriteFile(ini, "[dsp]\nnormalize=0\n");
    const auto source = testsupport::DecodeS32(dir / "hires.flac");
    for (const auto& [target, ext] : std::vector<std::pair<std::string, std::string>>{
             {"flac", ".flac"}, {"ape", ".ape"}, {"wavpack", ".wv"}, {"wav", ".wav"}}) {
        SCOPED_TRACE(target);
        if (target == "ape" && !HaveTool("mac")) continue;
        const auto r = testsupport::Run({Cli(), "convert", "--to", target, "--settings", ini, "--out",
                                         (dir / "out").string(), (dir / "hires.flac").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto out = dir / "out" / ("hires" + ext);
        const auto facts = testsupport::FfProbe(out);
        EXPECT_EQ(facts.sampleRate, 96000);
        EXPECT_EQ(facts.channels, 1);
        EXPECT_TRUE(testsupport::DecodeS32(out) == source);
    }
}

// A new user's settings: no kelv.ini anywhere and none named. A song with a
// quiet and a loud half comes back sample for sample from every lossless
// target (nothing reshapes its dynamics on the way).
TEST(Cli, FirstRunSettingsKeepTheSamplesOfALosslessConversion) {
    TempDir dir;
    const auto home = dir / "home";
    std::filesystem::create_directories(home);
    const auto quiet = dir / "quiet.wav", loud = dir / "loud.wav", source = dir / "song.flac";
    testsupport::MakeSignal(loud, 100, 44100, 2);
    testsupport::RunOk({"sox", loud.string(), quiet.string(), "vol", "0.01"});
    testsupport::RunOk({"sox", quiet.string(), loud.string(), source.string()});
    auto checksum = [](const std::filesystem::path& file) {
        return testsupport::RunOk({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:a", "-c:a", "pcm_s16le",
                                   "-f", "md5", "-"})
            .out;
    };
    const std::string expected = checksum(source);
    ASSERT_EQ(expected.rfind("MD5=", 0), 0u) << expected;
    for (const auto& [target, ext] : std::vector<std::pair<std::string, std::string>>{
             {"flac", ".flac"}, {"wavpack", ".wv"}, {"wav", ".wav"}, {"ape", ".ape"}}) {
        SCOPED_TRACE(target);
        if (target == "ape" && !HaveTool("mac")) continue;
        const auto r = testsupport::Run({"env", "-u", "XDG_DOCUMENTS_DIR", "-u", "XDG_MUSIC_DIR", "HOME=" + home.string(),
                                         "XDG_CONFIG_HOME=" + (home / ".config").string(), Cli(), "convert", "--to",
                                         target, "--out", (dir / "out").string(), source.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(checksum(dir / "out" / ("song" + ext)), expected);
    }
    EXPECT_FALSE(std::filesystem::exists(home / "kvd" / "kelv.ini"));
}

// A mono source stays mono on the lossy targets' default (stereo) settings.
TEST(Cli, LossyTargetsDoNotUpmixAMonoSource) {
    TempDir dir;
    testsupport::MakeSignal(dir / "mono.flac", 1.0, 44100, 1);
    const std::string ini = (dir / "kelv.ini").string();
    testsupport::WriteFile(ini, "[dsp]\nnormalize=0\n");
    for (const auto& [target, ext] : std::vector<std::pair<std::string, std::string>>{
             {"mp3", ".mp3"}, {"ogg", ".ogg"}, {"aac", ".aac"}, {"mpc", ".mpc"}}) {
        SCOPED_TRACE(target);
        const auto r = testsupport::Run({Cli(), "convert", "--to", target, "--settings", ini, "--out",
                                         (dir / "out").string(), (dir / "mono.flac").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(testsupport::FfProbe(dir / "out" / ("mono" + ext)).channels, 1);
    }
}
