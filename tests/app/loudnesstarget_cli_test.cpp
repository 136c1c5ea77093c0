// The normaliser's loudness-target mode: outputs measured by FFmpeg's
// ebur128 filter reach the target within 0.3 LU and never pass -1 dBTP; a
// gain the true peak does not allow is lowered (and the log says so), an
// album keeps one gain for all of its files.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;
using testsupport::RunOk;
using testsupport::TempDir;

namespace {

struct Converted {
    std::vector<std::string> outputs;
    std::string log;
};

Converted Convert(const TempDir& dir, const std::string& out, std::vector<std::string> extra,
                  const std::string& target = "flac") {
    std::vector<std::string> args{testsupport::CliProgram(), "convert", "--to", target, "--out", (dir / out).string(),
                                  "--settings", (dir / "kelv.ini").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto r = RunOk(args);
    return {testsupport::OutputLines(r.out), r.err};
}

// A song at `volume` (sox's linear factor) of the shared test signal.
fs::path Song(const fs::path& file, double seconds, int rate, int channels, int bits, double volume) {
    fs::create_directories(file.parent_path());
    testsupport::MakeSignal(file, seconds, rate, channels, bits, {});
    const fs::path louder = file.parent_path() / ("v-" + file.filename().string());
    RunOk({"sox", "-D", file.string(), louder.string(), "vol", std::to_string(volume)});
    fs::rename(louder, file);
    return file;
}

} // namespace

TEST(LoudnessTarget, TracksReachTheTargetUnderTheTruePeakCeiling) {
    TempDir dir;
    testsupport::WriteFile(dir / "kelv.ini", "[flac]\nbit=1\n"); // 16-bit FLAC: the gain is dithered
    const std::vector<fs::path> sources{
        Song(dir / "in/quiet.flac", 90, 44100, 2, 16, 0.05),
        Song(dir / "in/loud.flac", 90, 48000, 2, 24, 0.9),
        Song(dir / "in/hires.flac", 60, 96000, 2, 24, 0.3),
        Song(dir / "in/surround.flac", 60, 48000, 6, 16, 0.2),
    };
    for (const int target : {-16, -23}) {
        SCOPED_TRACE(target);
        std::vector<std::string> args{"--loudness-target", std::to_string(target)};
        for (const auto& s : sources) args.push_back(s.string());
        const Converted c = Convert(dir, "out" + std::to_string(-target), args);
        ASSERT_EQ(c.outputs.size(), sources.size()) << c.log;
        EXPECT_NE(c.log.find("Measuring loudness"), std::string::npos) << c.log;
        for (const std::string& out : c.outputs) {
            SCOPED_TRACE(out);
            const testsupport::FfLoudness l = testsupport::FfmpegLoudness(out);
            EXPECT_LE(l.truePeakDb, -1.0);
            // Short of the target only where the peak stopped the gain.
            if (l.integratedLufs < target - 0.3)
                EXPECT_GT(l.truePeakDb, -1.5) << l.integratedLufs;
            else
                EXPECT_NEAR(l.integratedLufs, target, 0.3);
        }
    }
}

TEST(LoudnessTarget, AGainThePeakDoesNotAllowIsLoweredAndLogged) {
    TempDir dir;
    testsupport::WriteFile(dir / "kelv.ini", "");
    // Quiet music with one click at full scale: -14 LUFS would put the
    // click far over 0 dBFS.
    const fs::path music = Song(dir / "m.wav", 30, 44100, 2, 16, 0.02);
    const fs::path click = dir / "click.wav";
    RunOk({"sox", "-n", "-r", "44100", "-b", "16", "-c", "2", click.string(), "synth", "0.002", "square", "100",
           "vol", "0.7"});
    fs::create_directories(dir / "in");
    RunOk({"sox", music.string(), click.string(), music.string(), (dir / "in/clicked.wav").string()});
    const Converted c = Convert(dir, "out", {"--loudness-target", "-14", (dir / "in/clicked.wav").string()});
    ASSERT_EQ(c.outputs.size(), 1u) << c.log;
    EXPECT_NE(c.log.find("lowered from"), std::string::npos) << c.log;
    const testsupport::FfLoudness source = testsupport::FfmpegLoudness(dir / "in/clicked.wav");
    const testsupport::FfLoudness out = testsupport::FfmpegLoudness(c.outputs[0]);
    EXPECT_LE(out.truePeakDb, -1.0);
    EXPECT_GT(out.truePeakDb, -1.5); // lowered only as far as the peak needs
    EXPECT_LT(out.integratedLufs, -14.5);
    // One gain, no limiter: the loudness rose by what the peak rose by.
    EXPECT_NEAR(out.integratedLufs - source.integratedLufs, out.truePeakDb - source.truePeakDb, 0.2);
}

TEST(LoudnessTarget, AnAlbumKeepsOneGainForAllItsFiles) {
    TempDir dir;
    testsupport::WriteFile(dir / "kelv.ini", "");
    const fs::path a = Song(dir / "album/a.flac", 60, 44100, 2, 16, 0.1);
    const fs::path b = Song(dir / "album/b.flac", 60, 44100, 2, 16, 0.4);
    const Converted c = Convert(dir, "out", {"--loudness-target", "-18", "--loudness-gain", "album", a.string(),
                                             b.string()});
    ASSERT_EQ(c.outputs.size(), 2u) << c.log;
    const double inA = testsupport::FfmpegLoudness(a).integratedLufs;
    const double inB = testsupport::FfmpegLoudness(b).integratedLufs;
    const double outA = testsupport::FfmpegLoudness(c.outputs[0]).integratedLufs;
    const double outB = testsupport::FfmpegLoudness(c.outputs[1]).integratedLufs;
    // The same gain for both: their difference stays.
    EXPECT_NEAR(outA - inA, outB - inB, 0.1);
    // The album as one stream reaches the target.
    const fs::path joined = dir / "joined.wav";
    RunOk({"sox", c.outputs[0], c.outputs[1], joined.string()});
    EXPECT_NEAR(testsupport::FfmpegLoudness(joined).integratedLufs, -18, 0.3);
}
