// Opus and ALAC outputs through kelvora-cli, checked with FFmpeg's decoders
// and mutagen: Opus gives back exactly the source's length at 48 kHz,
// ALAC exactly its samples; both carry the tags and the cover.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// A source of `frames` frames (an odd count, as real files have): a sweep
// per channel, beating hard four times a second.
fs::path MakeSource(const fs::path& file, int64_t frames, int rate, int channels, int bits) {
    // The rate goes before -n: it is the rate "synth" counts its samples in.
    std::vector<std::string> args{"sox", "-r", std::to_string(rate), "-n", "-b", std::to_string(bits), "-c",
                                  std::to_string(channels), file.string(), "synth", std::to_string(frames) + "s"};
    // The fourth of six channels is the LFE: it gets a low sweep.
    for (int c = 0; c < channels; ++c)
        args.insert(args.end(), {"sine", channels == 6 && c == 3 ? std::string("40-110")
                                                                 : std::to_string(200 + 150 * c) + "-" +
                                                                       std::to_string(3000 + 500 * c)});
    args.insert(args.end(), {"tremolo", "4", "90", "gain", "-8"});
    testsupport::RunOk(args);
    return file;
}

class Fixtures {
public:
    static Fixtures& Get() {
        static Fixtures f;
        return f;
    }
    const fs::path& Dir() const { return dir_.path(); }
    fs::path Home() const { return dir_ / "home"; }
    // A tagged FLAC with a front cover.
    fs::path Tagged() {
        const fs::path file = dir_ / "tagged.flac";
        if (fs::exists(file)) return file;
        MakeSource(file, 44100 * 20 + 1, 44100, 2, 16);
        // A small real PNG (ffmpeg draws it).
        testsupport::RunOk({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "color=c=red:s=64x48", "-frames:v", "1", (dir_ / "cover.png").string()});
        testsupport::RunOk({"metaflac", "--set-tag=TITLE=Night Train", "--set-tag=ARTIST=Ana Ruiz",
                            "--set-tag=ALBUM=Rails", "--set-tag=TRACKNUMBER=3", "--set-tag=DATE=1999",
                            "--set-tag=GENRE=Jazz", "--import-picture-from=3||||" + (dir_ / "cover.png").string(),
                            file.string()});
        return file;
    }

private:
    Fixtures() { fs::create_directories(Home()); }
    TempDir dir_;
};

testsupport::RunResult Convert(const std::string& target, const std::vector<std::string>& sources, const fs::path& out,
                               const std::vector<std::string>& more = {}) {
    const fs::path home = Fixtures::Get().Home();
    std::vector<std::string> args{"env", "-u", "XDG_DOCUMENTS_DIR", "HOME=" + home.string(),
                                  "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                  (testsupport::BuildDir() / "kelvora-cli").string(), "convert", "--to", target,
                                  "--out", out.string()};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), sources.begin(), sources.end());
    return testsupport::Run(args);
}

int64_t DecodedFrames(const fs::path& file, int channels) {
    return static_cast<int64_t>(testsupport::DecodeF32(file).size()) / channels;
}

// What mutagen reads of the output, one "key=value" a line; the cover as
// its byte count and the MD5 of its data.
std::string MutagenView(const fs::path& file) {
    const std::string script = R"(
import sys, hashlib, base64, mutagen
from mutagen.flac import Picture
f = mutagen.File(sys.argv[1])
out = []
if f.mime[0] == 'audio/ogg' or 'opus' in f.mime[0]:
    for key in ('title', 'artist', 'album', 'tracknumber', 'date', 'genre'):
        out.append(key + '=' + '|'.join(f.get(key, [])))
    for raw in f.get('metadata_block_picture', []):
        p = Picture(base64.b64decode(raw))
        out.append('cover=%d %s %d' % (p.type, p.mime, len(p.data)))
        out.append('covermd5=' + hashlib.md5(p.data).hexdigest())
else:
    for key in ('\xa9nam', '\xa9ART', '\xa9alb', '\xa9day', '\xa9gen'):
        out.append(key[1:] + '=' + '|'.join(str(v) for v in f.tags.get(key, [])))
    out.append('trkn=%s' % (f.tags.get('trkn', [(0, 0)])[0][0],))
    for c in f.tags.get('covr', []):
        out.append('cover=%d' % len(c))
        out.append('covermd5=' + hashlib.md5(bytes(c)).hexdigest())
print('\n'.join(out))
)";
    return testsupport::RunOk({"/usr/bin/python3", "-c", script, file.string()}).out;
}

std::string Md5Of(const fs::path& file) {
    return testsupport::RunOk({"md5sum", file.string()}).out.substr(0, 32);
}

} // namespace

// Sources of odd lengths at 44.1 and 48 kHz come back at 48 kHz with the
// source's length to a sample: the pre-skip is declared and the last page
// ends the stream at the last frame.
TEST(OpusOutput, DecodesToTheSourceLengthAt48k) {
    struct Case {
        const char* name;
        int64_t frames;
        int rate, channels, bits;
    };
    // A song of three minutes, a mono voice memo, a 24-bit 48 kHz take.
    const Case cases[] = {{"song.flac", 44100LL * 180 + 7, 44100, 2, 16},
                          {"memo.wav", 44100LL * 9 + 3, 44100, 1, 16},
                          {"take.flac", 48000LL * 7 + 11, 48000, 2, 24}};
    TempDir out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = MakeSource(Fixtures::Get().Dir() / c.name, c.frames, c.rate, c.channels, c.bits);
        const auto run = Convert("opus", {source.string()}, out.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const fs::path output = out / (fs::path(c.name).stem().string() + ".opus");
        const auto facts = testsupport::FfProbe(output);
        EXPECT_EQ(facts.codec, "opus");
        EXPECT_EQ(facts.channels, c.channels);
        const double expected = static_cast<double>(c.frames) * 48000.0 / c.rate;
        EXPECT_LE(std::abs(static_cast<double>(DecodedFrames(output, c.channels)) - expected), 1.0);
    }
}

TEST(OpusOutput, CarriesTagsAndCoverAsVorbisComments) {
    TempDir out;
    ASSERT_EQ(Convert("opus", {Fixtures::Get().Tagged().string()}, out.path()).exitCode, 0);
    const std::string view = MutagenView(out / "tagged.opus");
    for (const char* line : {"title=Night Train", "artist=Ana Ruiz", "album=Rails", "tracknumber=3", "date=1999",
                             "genre=Jazz", "cover=3 image/png"})
        EXPECT_NE(view.find(line), std::string::npos) << line << " in\n" << view;
    EXPECT_NE(view.find("covermd5=" + Md5Of(Fixtures::Get().Dir() / "cover.png")), std::string::npos) << view;
    // The tags did not cost the stream its length.
    EXPECT_LE(std::abs(static_cast<double>(DecodedFrames(out / "tagged.opus", 2)) - (44100.0 * 20 + 1) * 48000 / 44100),
              1.0);
}

TEST(OpusOutput, SurroundKeepsSixChannelsOnTheirSpeakers) {
    TempDir out;
    const fs::path source = MakeSource(Fixtures::Get().Dir() / "film 5.1.wav", 48000 * 6 + 5, 48000, 6, 16);
    ASSERT_EQ(Convert("opus", {source.string()}, out.path()).exitCode, 0);
    const fs::path output = out / "film 5.1.opus";
    const auto facts = testsupport::FfProbe(output);
    EXPECT_EQ(facts.channels, 6);
    EXPECT_NE(facts.channelLayout.find("5.1"), std::string::npos) << facts.channelLayout;
    // Each channel keeps its own sweep: the source's and the output's
    // channels correlate one to one (the surround mapping reorders them).
    const std::vector<float> a = testsupport::DecodeF32(source), b = testsupport::DecodeF32(output);
    ASSERT_EQ(a.size(), b.size());
    for (int c = 0; c < 6; ++c) {
        double same = 0, energy = 0;
        for (size_t i = static_cast<size_t>(c); i < a.size(); i += 6) {
            same += a[i] * b[i];
            energy += a[i] * a[i];
        }
        EXPECT_GT(same / energy, 0.8) << "channel " << c;
    }
}

TEST(OpusOutput, BitRateAndModeComeFromTheOptions) {
    TempDir out;
    const fs::path source = MakeSource(Fixtures::Get().Dir() / "cbr.wav", 44100 * 30 + 1, 44100, 2, 16);
    const fs::path ini = out / "kelv.ini";
    testsupport::WriteFile(ini, "[opus]\nbitrate=48\nmode=2\ncomplexity=5\napplication=1\n");
    ASSERT_EQ(Convert("opus", {source.string()}, out.path(), {"--settings", ini.string()}).exitCode, 0);
    const double kbps = static_cast<double>(fs::file_size(out / "cbr.opus")) * 8 / 30 / 1000;
    EXPECT_NEAR(kbps, 48, 4);
}

// ALAC gives back every sample of 16- and 24-bit sources, mono, stereo and
// 5.1, at the source's own rate.
TEST(AlacOutput, IsBitExactAt16And24Bits) {
    struct Case {
        const char* name;
        int64_t frames;
        int rate, channels, bits;
    };
    const Case cases[] = {{"cd.flac", 44100LL * 200 + 1, 44100, 2, 16},
                          {"voice.wav", 22050LL * 11 + 3, 22050, 1, 16},
                          {"master.flac", 96000LL * 8 + 9, 96000, 2, 24},
                          {"mono24.wav", 48000LL * 5 + 1, 48000, 1, 24},
                          {"surround.flac", 48000LL * 6 + 7, 48000, 6, 24},
                          {"surround16.wav", 44100LL * 5 + 3, 44100, 6, 16}};
    TempDir out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = MakeSource(Fixtures::Get().Dir() / c.name, c.frames, c.rate, c.channels, c.bits);
        const auto run = Convert("alac", {source.string()}, out.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const fs::path output = out / (fs::path(c.name).stem().string() + ".m4a");
        const auto facts = testsupport::FfProbe(output);
        EXPECT_EQ(facts.codec, "alac");
        EXPECT_EQ(facts.sampleRate, c.rate);
        EXPECT_EQ(facts.channels, c.channels);
        EXPECT_EQ(facts.bitsPerRawSample, c.bits);
        EXPECT_TRUE(testsupport::DecodeS32(output) == testsupport::DecodeS32(source));
    }
}

TEST(AlacOutput, CarriesTagsAndCoverAsMp4Atoms) {
    TempDir out;
    ASSERT_EQ(Convert("alac", {Fixtures::Get().Tagged().string()}, out.path()).exitCode, 0);
    const std::string view = MutagenView(out / "tagged.m4a");
    for (const char* line : {"nam=Night Train", "ART=Ana Ruiz", "alb=Rails", "day=1999", "gen=Jazz", "trkn=3"})
        EXPECT_NE(view.find(line), std::string::npos) << line << " in\n" << view;
    EXPECT_NE(view.find("covermd5=" + Md5Of(Fixtures::Get().Dir() / "cover.png")), std::string::npos) << view;
    EXPECT_TRUE(testsupport::DecodeS32(out / "tagged.m4a") == testsupport::DecodeS32(Fixtures::Get().Tagged()));
}

// A joined image in either format has its sheet beside it, and holds every
// file one after the other.
TEST(NewTargets, JoinIntoAnImageWithTheSheetBeside) {
    const fs::path a = MakeSource(Fixtures::Get().Dir() / "part a.wav", 44100 * 4 + 1, 44100, 2, 16);
    const fs::path b = MakeSource(Fixtures::Get().Dir() / "part b.wav", 44100 * 3 + 2, 44100, 2, 16);
    for (const std::string target : {"opus", "alac"}) {
        SCOPED_TRACE(target);
        TempDir out;
        const std::string ext = target == "opus" ? ".opus" : ".m4a";
        const fs::path image = out / ("image" + ext);
        const auto run = Convert(target, {a.string(), b.string()}, out.path(), {"--join", image.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_TRUE(fs::exists(image));
        const std::string sheet = testsupport::ReadFile(out / "image.cue");
        EXPECT_NE(sheet.find("FILE \"image" + ext + "\""), std::string::npos) << sheet;
        EXPECT_NE(sheet.find("TRACK 02"), std::string::npos) << sheet;
        // The files and the two seconds of gap a new user's settings put between them.
        const double joined = 44100.0 * 9 + 3;
        const double expected = target == "opus" ? joined * 48000 / 44100 : joined;
        EXPECT_LE(std::abs(static_cast<double>(DecodedFrames(image, 2)) - expected), 1.0);
    }
}
