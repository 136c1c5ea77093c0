// The telephony, sampler and Ogg inputs: WAV files carrying A-law, µ-law,
// IMA, MS and G.726 ADPCM or IEEE float, Ogg Opus, and Ogg audio told by its
// content. kelvora-cli probe names the codec; a conversion to FLAC gives
// FFmpeg's own decoded samples, to the source's length.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::RunOk;
using testsupport::TempDir;

namespace {

// A source of `frames` frames at `rate`: a sweep per channel beating four
// times a second, then a second of silence.
void MakeSource(const fs::path& file, int64_t frames, int rate, int channels, int bits) {
    std::vector<std::string> args{"sox", "-r", std::to_string(rate), "-n", "-b", std::to_string(bits), "-c",
                                  std::to_string(channels), file.string(), "synth",
                                  std::to_string(frames - rate) + "s"};
    for (int c = 0; c < channels; ++c)
        args.push_back("sine"), args.push_back(std::to_string(150 + 90 * c) + "-" + std::to_string(3000 + 400 * c));
    args.insert(args.end(), {"tremolo", "4", "90", "gain", "-6", "pad", "0", std::to_string(rate) + "s"});
    RunOk(args);
}

void Sox(const fs::path& from, const fs::path& to, const std::vector<std::string>& options) {
    std::vector<std::string> args{"sox", from.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(to.string());
    RunOk(args);
}

void Ffmpeg(const fs::path& from, const fs::path& to, const std::vector<std::string>& options) {
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", from.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(to.string());
    RunOk(args);
}

testsupport::RunResult Cli(const fs::path& home, const std::vector<std::string>& more) {
    std::vector<std::string> args{"env", "-u", "XDG_DOCUMENTS_DIR", "HOME=" + home.string(),
                                  "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                  (testsupport::BuildDir() / "kelvora-cli").string()};
    args.insert(args.end(), more.begin(), more.end());
    return testsupport::Run(args);
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        out.push_back(line.substr(from, tab - from));
    out.push_back(line.substr(from));
    return out;
}

int64_t FlacFrames(const fs::path& flac) {
    return std::stoll(RunOk({"metaflac", "--show-total-samples", flac.string()}).out);
}

} // namespace

TEST(NewInputs, ConvertToFlacWithFfmpegsSamplesAndTheSourceLength) {
    TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    // Sources: a three-minute stereo song, a telephone call, a 24-bit take
    // (its float copy holds exactly the 24-bit values), a 5.1 48 kHz mix.
    const int64_t song = 44100LL * 180 + 7, call = 8000LL * 25 + 3, take = 48000LL * 8 + 5, mix = 48000LL * 6 + 1;
    MakeSource(dir / "song.wav", song, 44100, 2, 16);
    MakeSource(dir / "call.wav", call, 8000, 1, 16);
    MakeSource(dir / "take.wav", take, 48000, 2, 24);
    MakeSource(dir / "mix.wav", mix, 48000, 6, 16);

    Sox(dir / "call.wav", dir / "alaw.wav", {"-e", "a-law"});
    Sox(dir / "call.wav", dir / "mulaw.wav", {"-e", "u-law"});
    Sox(dir / "song.wav", dir / "ima.wav", {"-e", "ima-adpcm"});
    Sox(dir / "call.wav", dir / "msadpcm.wav", {"-e", "ms-adpcm"});
    Ffmpeg(dir / "call.wav", dir / "g721.wav", {"-c:a", "adpcm_g726", "-b:a", "32k"});
    Sox(dir / "take.wav", dir / "float.wav", {"-e", "floating-point", "-b", "32"});
    Ffmpeg(dir / "song.wav", dir / "song.opus", {"-c:a", "libopus", "-b:a", "128k"});
    Ffmpeg(dir / "mix.wav", dir / "mix.opus", {"-c:a", "libopus", "-b:a", "256k"});
    Ffmpeg(dir / "take.wav", dir / "flac.oga", {"-c:a", "flac", "-f", "ogg"});
    Ffmpeg(dir / "call.wav", dir / "vorbis.oga", {"-c:a", "libvorbis", "-f", "ogg"});
    Ffmpeg(dir / "call.wav", dir / "opus.oga", {"-c:a", "libopus", "-f", "ogg"});
    Ffmpeg(dir / "take.wav", dir / "oggflac.ogg", {"-c:a", "flac", "-f", "ogg"});

    struct Case {
        const char* file;
        int kind;
        const char* codec;
        int64_t frames; // -1: FFmpeg's own decoded length (an Opus stream resampled to 48 kHz)
        int channels;
        bool wide; // 24 bits: compared as 32-bit samples
    };
    const Case cases[] = {
        {"alaw.wav", 1, "A-law", call, 1, false},
        {"mulaw.wav", 1, "\u00B5-law", call, 1, false},
        {"ima.wav", 1, "IMA ADPCM", song, 2, false},
        {"msadpcm.wav", 1, "MS ADPCM", call, 1, false},
        {"g721.wav", 1, "G.726 ADPCM", call, 1, false},
        {"float.wav", 1, "IEEE float", take, 2, true},
        {"song.opus", 19, "Opus", -1, 2, false},
        {"mix.opus", 19, "Opus", mix, 6, false},
        {"flac.oga", 20, "FLAC", take, 2, true},
        {"vorbis.oga", 20, "Vorbis", call, 1, false},
        {"opus.oga", 20, "Opus", -1, 1, false},
        {"oggflac.ogg", 1, "FLAC", take, 2, true},
    };
    std::vector<std::string> sources;
    for (const Case& c : cases) sources.push_back((dir / c.file).string());

    // The probe names each codec and its kind.
    const auto probe = Cli(home, [&] {
        std::vector<std::string> args{"probe"};
        args.insert(args.end(), sources.begin(), sources.end());
        return args;
    }());
    ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err;
    const std::vector<std::string> lines = testsupport::OutputLines(probe.out);
    ASSERT_EQ(lines.size(), std::size(cases)) << probe.out;

    const fs::path out = dir / "out";
    // Without dither: the lossy sources' samples as FFmpeg rounds them.
    std::vector<std::string> convert{"convert", "--to", "flac", "--out", out.string(), "--dither", "none"};
    convert.insert(convert.end(), sources.begin(), sources.end());
    const auto run = Cli(home, convert);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        const std::vector<std::string> f = Fields(lines[i]);
        ASSERT_GE(f.size(), 8u);
        EXPECT_EQ(std::stoi(f[0]), c.kind);
        EXPECT_EQ(std::stoi(f[3]), c.channels);
        const std::string codec = std::string(",Codec:") + c.codec;
        EXPECT_TRUE(f[7].size() > codec.size() && f[7].compare(f[7].size() - codec.size(), codec.size(), codec) == 0)
            << f[7];

        const fs::path source = dir / c.file;
        const fs::path flac = out / (source.stem().string() + ".flac");
        ASSERT_TRUE(fs::exists(flac)) << run.err;
        int64_t expected = c.frames;
        if (c.wide) {
            const std::vector<int32_t> reference = testsupport::DecodeS32(source);
            const std::vector<int32_t> got = testsupport::DecodeS32(flac);
            ASSERT_EQ(static_cast<int64_t>(reference.size()), expected * c.channels);
            EXPECT_TRUE(got == reference);
        } else {
            // FFmpeg decodes an ADPCM WAV's last block whole; the fact chunk
            // says where the audio ends.
            std::vector<int16_t> reference = testsupport::DecodeS16(source);
            if (expected < 0) expected = static_cast<int64_t>(reference.size()) / c.channels;
            ASSERT_GE(static_cast<int64_t>(reference.size()), expected * c.channels);
            reference.resize(static_cast<size_t>(expected * c.channels));
            const std::vector<int16_t> got = testsupport::DecodeS16(flac);
            EXPECT_EQ(got.size(), reference.size());
            EXPECT_TRUE(got == reference);
        }
        EXPECT_EQ(FlacFrames(flac), expected);
        if (std::string(c.file) == "song.opus") {
            EXPECT_LE(std::abs(static_cast<double>(expected) - song * 48000.0 / 44100.0), 1.0);
        }
    }
}

// The other names of MPEG audio, WavPack and MP4 (which the desktop hands
// over) are read as those types: their tags reach a conversion's output.
TEST(NewInputs, OtherNamesOfClassicTypesCarryTheirTags) {
    TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    MakeSource(dir / "src.wav", 44100LL * 4 + 1, 44100, 2, 16);
    const std::vector<std::string> tagged{"-metadata", "title=Night Train", "-metadata", "artist=Ana Ruiz"};
    const auto with = [&](std::vector<std::string> options) {
        options.insert(options.end(), tagged.begin(), tagged.end());
        return options;
    };
    Ffmpeg(dir / "src.wav", dir / "a.mpga", with({"-c:a", "libmp3lame", "-f", "mp3"}));
    Ffmpeg(dir / "src.wav", dir / "b.f4a", with({"-c:a", "aac", "-f", "mp4"}));
    Ffmpeg(dir / "src.wav", dir / "c.m4v", with({"-c:a", "aac", "-f", "mp4"}));
    RunOk({"wavpack", "-q", "-y", "-w", "Title=Night Train", "-w", "Artist=Ana Ruiz", (dir / "src.wav").string(), "-o",
           (dir / "d.wvp").string()});
    const fs::path out = dir / "out";
    const auto run = Cli(home, {"convert", "--to", "flac", "--out", out.string(), (dir / "a.mpga").string(),
                                (dir / "b.f4a").string(), (dir / "c.m4v").string(), (dir / "d.wvp").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"a", "b", "c", "d"}) {
        SCOPED_TRACE(name);
        const std::string tags =
            RunOk({"metaflac", "--show-tag=TITLE", "--show-tag=ARTIST", (out / (std::string(name) + ".flac")).string()}).out;
        EXPECT_EQ(tags, "TITLE=Night Train\nARTIST=Ana Ruiz\n");
    }
}
