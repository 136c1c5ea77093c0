// ReplayGain tags: written during a conversion (track and album values, an
// album by folder, by CUE image or the whole run) and into files in place
// (only the tag changes), read back by mutagen; probe shows them.
#include "support/testsupport.h"
#include "tags/tagfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::RunOk;
using testsupport::TempDir;

namespace {

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }
bool HaveTool(const char* name) { return fs::exists(testsupport::BuildDir() / "bin" / name); }

// The four values as the file's own tag holds them, by mutagen: "tg|tp|ag|ap".
std::string Values(const fs::path& file) {
    return tagfixtures::Mutagen(R"(
from mutagen.apev2 import APEv2
keys = ['replaygain_track_gain', 'replaygain_track_peak', 'replaygain_album_gain', 'replaygain_album_peak']
f = mutagen.File(sys.argv[1])
name = type(f).__name__
def value(k):
    try:
        if name in ('MonkeysAudio', 'WavPack', 'Musepack'):
            return str(APEv2(sys.argv[1])[k.upper()])
        if name == 'MP3':
            return f.tags['TXXX:' + k.upper()].text[0]
        if name == 'MP4':
            return f.tags['----:com.apple.iTunes:' + k][0].decode()
        if name == 'ASF':
            return str(f.tags[k][0].value)
        return f[k][0]
    except KeyError:
        return ''
print('|'.join(value(k) for k in keys))
)",
                                file);
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text.substr(0, text.find('\n')));
    for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
    parts.resize(4);
    return parts;
}

void ExpectWellFormed(const std::vector<std::string>& v, bool album) {
    const std::regex gain(R"(^-?\d+\.\d\d dB$)"), peak(R"(^\d\.\d{6}$)");
    EXPECT_TRUE(std::regex_match(v[0], gain)) << v[0];
    EXPECT_TRUE(std::regex_match(v[1], peak)) << v[1];
    if (album) {
        EXPECT_TRUE(std::regex_match(v[2], gain)) << v[2];
        EXPECT_TRUE(std::regex_match(v[3], peak)) << v[3];
    } else {
        EXPECT_EQ(v[2], "");
    }
}

double GainOf(const std::string& text) { return std::stod(text); }

// FFmpeg's measurement of the files one after the other.
double ConcatenationLufs(const TempDir& dir, const std::vector<fs::path>& files) {
    const fs::path joined = dir / "joined.wav";
    std::vector<std::string> args{"sox"};
    for (const auto& f : files) args.push_back(f.string());
    args.push_back(joined.string());
    RunOk(args);
    const double lufs = testsupport::FfmpegLoudness(joined).integratedLufs;
    fs::remove(joined);
    return lufs;
}

// Song-like material: a sweep with noise at a level, 8 s.
fs::path Song(const fs::path& file, double volume) {
    fs::create_directories(file.parent_path());
    RunOk({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", file.string(), "synth", "8", "sine", "60-9000",
           "pinknoise", "vol", std::to_string(volume)});
    return file;
}

// The audio's bytes as FFmpeg reads them, packet by packet. FFmpeg's Monkey's
// Audio reader takes the last frame to the end of the file, tag and all:
// there the bytes before the tag stand for it.
std::string AudioMd5(const fs::path& file) {
    if (file.extension() == ".ape") {
        const std::string bytes = testsupport::ReadFile(file);
        return bytes.substr(0, bytes.find("APETAGEX"));
    }
    return RunOk({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:a", "-c", "copy", "-f", "md5", "-"}).out;
}

struct Target {
    const char* name;
    const char* ext;
};
const Target kTargets[] = {{"mp3", ".mp3"}, {"ogg", ".ogg"},     {"flac", ".flac"}, {"ape", ".ape"},
                           {"wavpack", ".wv"}, {"mpc", ".mpc"}, {"aac", ".m4a"},   {"wma", ".wma"}};

} // namespace

TEST(ReplayGainCli, ConversionWritesTrackAndAlbumValuesInEveryFormat) {
    TempDir dir;
    const fs::path quiet = Song(dir / "in/quiet.flac", 0.1), loud = Song(dir / "in/loud.flac", 0.6);
    const double quietLufs = testsupport::FfmpegLoudness(quiet).integratedLufs;
    const double loudLufs = testsupport::FfmpegLoudness(loud).integratedLufs;
    const double albumLufs = ConcatenationLufs(dir, {loud, quiet});
    testsupport::WriteFile(dir / "kelv.ini", "[aac]\nformat=2\n");
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        if (std::string(t.name) == "ape" && !HaveTool("mac")) continue;
        const fs::path out = dir / (std::string("out-") + t.name);
        auto r = testsupport::Run({Cli(), "convert", "--to", t.name, "--out", out.string(), "--settings",
                                   (dir / "kelv.ini").string(), "--replaygain", "album", (dir / "in").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto q = Split(Values(out / (std::string("quiet") + t.ext)));
        const auto l = Split(Values(out / (std::string("loud") + t.ext)));
        ExpectWellFormed(q, true);
        ExpectWellFormed(l, true);
        // Measured on the audio given to the encoder: the source's loudness.
        EXPECT_NEAR(GainOf(q[0]), -18 - quietLufs, 0.15);
        EXPECT_NEAR(GainOf(l[0]), -18 - loudLufs, 0.15);
        EXPECT_EQ(q[2], l[2]);
        EXPECT_NEAR(GainOf(q[2]), -18 - albumLufs, 0.15);
    }
}

TEST(ReplayGainCli, AlbumsAreFoldersCueImagesOrTheWholeRun) {
    TempDir dir;
    const fs::path a1 = Song(dir / "a/1.flac", 0.2), a2 = Song(dir / "a/2.flac", 0.3);
    const fs::path b1 = Song(dir / "b/1.flac", 0.5);
    testsupport::WriteFile(dir / "kelv.ini", "");
    auto run = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> args{Cli(), "convert", "--to", "flac", "--out", (dir / out).string(), "--settings",
                                      (dir / "kelv.ini").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = testsupport::Run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return testsupport::OutputLines(r.out);
    };
    // By folder: a's two files share a's album, b is an album of its own.
    {
        const auto outputs = run("folders", {"--replaygain", "album", a1.string(), a2.string(), b1.string()});
        ASSERT_EQ(outputs.size(), 3u);
        const auto v1 = Split(Values(outputs[0])), v2 = Split(Values(outputs[1])), v3 = Split(Values(outputs[2]));
        EXPECT_EQ(v1[2], v2[2]);
        EXPECT_NEAR(GainOf(v1[2]), -18 - ConcatenationLufs(dir, {a1, a2}), 0.15);
        EXPECT_EQ(v3[2], v3[0]); // an album of one track
    }
    // --album: the whole run.
    {
        const auto outputs = run("whole", {"--replaygain", "album", "--album", a1.string(), a2.string(), b1.string()});
        ASSERT_EQ(outputs.size(), 3u);
        const double whole = -18 - ConcatenationLufs(dir, {a1, a2, b1});
        for (const auto& output : outputs) EXPECT_NEAR(GainOf(Split(Values(output))[2]), whole, 0.15) << output;
    }
    // A CUE image's tracks: the image is the album; track only: no album values.
    {
        RunOk({"sox", a1.string(), b1.string(), (dir / "image.flac").string()});
        testsupport::WriteFile(dir / "image.cue", "FILE \"image.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                                  "  TRACK 02 AUDIO\n    INDEX 01 00:08:00\n");
        const auto outputs = run("cue", {"--replaygain", "album", (dir / "image.cue").string()});
        ASSERT_EQ(outputs.size(), 2u);
        const double image = -18 - testsupport::FfmpegLoudness(dir / "image.flac").integratedLufs;
        const auto t1 = Split(Values(outputs[0])), t2 = Split(Values(outputs[1]));
        EXPECT_NEAR(GainOf(t1[2]), image, 0.15);
        EXPECT_EQ(t1[2], t2[2]);
        EXPECT_NEAR(GainOf(t2[0]), -18 - testsupport::FfmpegLoudness(b1).integratedLufs, 0.15);
        const auto tracks = run("cue-track", {"--replaygain", "track", (dir / "image.cue").string()});
        ASSERT_EQ(tracks.size(), 2u);
        ExpectWellFormed(Split(Values(tracks[0])), false);
    }
}

TEST(ReplayGainCli, InPlaceChangesOnlyTheTagsAndProbeShowsThem) {
    TempDir dir;
    const fs::path source = Song(dir / "src/song.flac", 0.4);
    RunOk({"metaflac", "--set-tag=TITLE=Kept", source.string()});
    testsupport::WriteFile(dir / "kelv.ini", "[aac]\nformat=2\n");
    std::vector<fs::path> files;
    for (const Target& t : kTargets) {
        if (std::string(t.name) == "ape" && !HaveTool("mac")) continue;
        const fs::path out = dir / "album" / t.name;
        RunOk({Cli(), "convert", "--to", t.name, "--out", out.string(), "--settings", (dir / "kelv.ini").string(),
               source.string()});
        files.push_back(out / (std::string("song") + t.ext));
    }
    std::map<fs::path, std::string> before;
    for (const auto& f : files) before[f] = AudioMd5(f);
    // An MP3 written by lame itself, with its own ID3v2 tag.
    const fs::path lame = tagfixtures::MakeMp3(dir, "lame.mp3", {"--tt", "Lame", "--add-id3v2"}, 5.0);
    before[lame] = AudioMd5(lame);

    auto r = testsupport::Run({Cli(), "replaygain", "--album", (dir / "album").string(), lame.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const double lufs = testsupport::FfmpegLoudness(source).integratedLufs;
    for (const auto& [file, md5] : before) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(AudioMd5(file), md5);
        const auto v = Split(Values(file));
        ExpectWellFormed(v, true);
        if (file != lame) { EXPECT_NEAR(GainOf(v[0]), -18 - lufs, 0.3); } // lossy decodes differ a little
        const std::string probe = RunOk({Cli(), "probe", file.string()}).out;
        EXPECT_NE(probe.find("ReplayGain: Track gain " + v[0] + ", peak " + v[1]), std::string::npos) << probe;
    }
    EXPECT_NE(tagfixtures::Mutagen("print(mutagen.File(sys.argv[1], easy=True)['title'][0])", files[0]).find("Kept"),
              std::string::npos);
    EXPECT_NE(tagfixtures::Mutagen("print(mutagen.File(sys.argv[1], easy=True)['title'][0])", lame).find("Lame"),
              std::string::npos);

    // A file of a kind without the tag is named, and the command fails.
    RunOk({"sox", "-n", "-r", "44100", "-c", "2", (dir / "plain.wav").string(), "synth", "1", "sine", "440"});
    auto wav = testsupport::Run({Cli(), "replaygain", (dir / "plain.wav").string()});
    EXPECT_EQ(wav.exitCode, 1);
    EXPECT_NE(wav.err.find("plain.wav"), std::string::npos) << wav.err;
}

// Opus: R128_TRACK_GAIN and R128_ALBUM_GAIN in 1/256 dB to -23 LUFS, no
// REPLAYGAIN_ fields, the header's output gain left at 0; in place as well.
TEST(ReplayGainCli, OpusGetsR128GainsAndKeepsItsOutputGain) {
    TempDir dir;
    const fs::path quiet = Song(dir / "in/quiet.flac", 0.1), loud = Song(dir / "in/loud.flac", 0.6);
    testsupport::WriteFile(dir / "kelv.ini", "");
    const std::string script = R"(
import struct
f = mutagen.File(sys.argv[1])
head = open(sys.argv[1], 'rb').read()
at = head.find(b'OpusHead')
gain = struct.unpack('<h', head[at + 16:at + 18])[0]
def value(k):
    return f[k][0] if k in f else ''
print('|'.join([value('R128_TRACK_GAIN'), value('R128_ALBUM_GAIN'), value('REPLAYGAIN_TRACK_GAIN'), str(gain)]))
)";
    auto r128 = [&](const fs::path& file) { return Split(tagfixtures::Mutagen(script, file)); };
    auto q78 = [](double lufs) { return (-23 - lufs) * 256; };
    const double quietLufs = testsupport::FfmpegLoudness(quiet).integratedLufs;
    const double loudLufs = testsupport::FfmpegLoudness(loud).integratedLufs;
    const double albumLufs = ConcatenationLufs(dir, {loud, quiet});
    RunOk({Cli(), "convert", "--to", "opus", "--out", (dir / "out").string(), "--settings", (dir / "kelv.ini").string(),
           "--replaygain", "album", (dir / "in").string()});
    const auto q = r128(dir / "out/quiet.opus"), l = r128(dir / "out/loud.opus");
    for (const auto& v : {q, l}) {
        EXPECT_TRUE(std::regex_match(v[0], std::regex(R"(^-?\d+$)"))) << v[0];
        EXPECT_EQ(v[2], "");
        EXPECT_EQ(v[3], "0");
    }
    // Lossy: within 0.3 dB of the source's loudness.
    EXPECT_NEAR(std::stod(q[0]), q78(quietLufs), 0.3 * 256);
    EXPECT_NEAR(std::stod(l[0]), q78(loudLufs), 0.3 * 256);
    EXPECT_EQ(q[1], l[1]);
    EXPECT_NEAR(std::stod(q[1]), q78(albumLufs), 0.3 * 256);
    // Probe reads them back in ReplayGain terms (-18 LUFS, no peaks).
    const std::string probe = RunOk({Cli(), "probe", (dir / "out/quiet.opus").string()}).out;
    EXPECT_NE(probe.find("ReplayGain: Track gain"), std::string::npos) << probe;

    // In place, on an Opus file without them: only the tags change.
    RunOk({Cli(), "convert", "--to", "opus", "--out", (dir / "plain").string(), "--settings",
           (dir / "kelv.ini").string(), quiet.string()});
    const std::string audio = AudioMd5(dir / "plain/quiet.opus");
    RunOk({Cli(), "replaygain", (dir / "plain/quiet.opus").string()});
    const auto p = r128(dir / "plain/quiet.opus");
    EXPECT_NEAR(std::stod(p[0]), q78(quietLufs), 0.3 * 256);
    EXPECT_EQ(p[3], "0");
    EXPECT_EQ(AudioMd5(dir / "plain/quiet.opus"), audio);
}
