// The check of a finished output, on real outputs of every target made with
// the settings a new user starts with: what percussive, filtered, silent,
// one-sample, sub-block and song-length sources give is kept, and the length
// the check counts is the length FFmpeg decodes from the file.
#include "audio_backend/outputprobe.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace fs = std::filesystem;
using kelvora::OutputLength;
using kelvora::ProbeOutputLength;
using testsupport::TempDir;

namespace {

struct Target {
    const char* name; // --to
    const char* ext;
    const char* settings; // over a new user's settings
    bool lossless;
    bool tenMinutes; // the 10-minute source too (the quicker encoders)
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name << t.ext; }

const Target kTargets[] = {
    {"wav", ".wav", "", true, true},       {"mp3", ".mp3", "", false, false},
    {"wma", ".wma", "", false, true},      {"ogg", ".ogg", "", false, true},
    {"ape", ".ape", "", true, false},      {"flac", ".flac", "", true, true},
    {"wavpack", ".wv", "", true, false},   {"mpc", ".mpc", "", false, false},
    {"aac", ".aac", "", false, false},     {"aac", ".m4a", "[aac]\nformat=2\n", false, false},
};

// The sources, made once per test program, the 10-minute one when first asked for.
class Sources {
public:
    static Sources& Get() {
        static Sources sources;
        return sources;
    }
    fs::path Make(const std::string& name) {
        std::lock_guard lock(mutex_);
        const fs::path file = dir_ / (name + ".wav");
        if (fs::exists(file)) return file;
        auto sox = [&](std::vector<std::string> effects) {
            std::vector<std::string> args{"sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", file.string()};
            args.insert(args.end(), effects.begin(), effects.end());
            testsupport::RunOk(args);
        };
        if (name == "drums") // clicks of noise, half a second apart
            sox({"synth", "0.05", "noise", "fade", "0", "0.05", "0.04", "pad", "0", "0.45", "repeat", "20"});
        else if (name == "square") sox({"synth", "5", "square", "8", "vol", "0.5"});
        else if (name == "silence") sox({"trim", "0", "20"});
        else if (name == "one") sox({"synth", "1s", "sine", "440"});
        else if (name == "sub-block") sox({"synth", "300s", "sine", "440"});
        else if (name == "song3") testsupport::MakeSignal(file, 180, 44100, 2);
        else if (name == "song10") testsupport::MakeSignal(file, 600, 44100, 2);
        return file;
    }
    fs::path Dir() const { return dir_.path(); }

private:
    TempDir dir_;
    std::mutex mutex_;
};

// Frames FFmpeg decodes from the file, counted from a mono 8-bit decode.
// Raw AAC is named by its extension, as a player does: a file of two frames
// is too short for FFmpeg's content probe.
int64_t DecodedFrames(const fs::path& file, const fs::path& scratch) {
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-y"};
    if (file.extension() == ".aac") args.insert(args.end(), {"-f", "aac"});
    args.insert(args.end(), {"-i", file.string(), "-ac", "1", "-f", "u8", scratch.string()});
    fs::remove(scratch);
    testsupport::RunOk(args);
    return static_cast<int64_t>(fs::file_size(scratch));
}

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }

class OutputCheck : public ::testing::TestWithParam<Target> {};

} // namespace

TEST_P(OutputCheck, KeepsEveryOutputAndCountsWhatFfmpegDecodes) {
    const Target& t = GetParam();
    if (std::string(t.name) == "ape" && !fs::exists(testsupport::BuildDir() / "bin" / "mac")) GTEST_SKIP();
    TempDir dir;
    Sources& sources = Sources::Get();
    std::vector<std::string> names{"drums", "square", "silence", "one", "sub-block", "song3"};
    if (t.tenMinutes) names.push_back("song10");
    // Each filter on its own over the percussive source, as an Ogg output
    // with one on used to be refused.
    const std::map<std::string, std::string> runs{
        {"plain", ""}, {"lowpass", "[dsp]\nlowpass=1\n"}, {"highpass", "[dsp]\nhighpass=1\n"},
        {"bandpass", "[dsp]\nbandpass=1\n"}};
    for (const auto& [run, dsp] : runs) {
        SCOPED_TRACE(run);
        const fs::path ini = dir / (run + ".ini");
        testsupport::WriteFile(ini, t.settings + dsp);
        std::vector<std::string> args{Cli(), "convert", "--to", t.name, "--out", (dir / run).string(), "--settings",
                                      ini.string()};
        const std::vector<std::string> inputs = run == "plain" ? names : std::vector<std::string>{"drums"};
        for (const std::string& name : inputs) args.push_back(sources.Make(name).string());
        const auto r = testsupport::Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        for (const std::string& name : inputs) {
            SCOPED_TRACE(name);
            const fs::path out = dir / run / (name + t.ext);
            ASSERT_TRUE(fs::exists(out)) << r.err;
            const OutputLength counted = ProbeOutputLength(out, 44100);
            ASSERT_TRUE(counted.ok()) << counted.error;
            const int64_t decoded = DecodedFrames(out, dir / "decoded.u8");
            EXPECT_EQ(counted.frames, decoded);
            if (t.lossless) {
                EXPECT_EQ(decoded, DecodedFrames(sources.Make(name), dir / "decoded.u8"));
            }
        }
    }
    // An output cut short, as by an encoder that stopped half way, counts
    // short (or cannot be read at all).
    const fs::path song = dir / "plain" / (std::string("song3") + t.ext);
    const fs::path cut = dir / (std::string("cut") + t.ext);
    fs::copy_file(song, cut);
    fs::resize_file(cut, fs::file_size(song) / 2);
    const OutputLength whole = ProbeOutputLength(song, 44100), half = ProbeOutputLength(cut, 44100);
    EXPECT_TRUE(!half.ok() || half.frames < whole.frames * 6 / 10) << half.frames << " of " << whole.frames;
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, OutputCheck, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             std::string name = std::string(info.param.name) + "_" + (info.param.ext + 1);
                             return name;
                         });
