#include "support/testsupport.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Faac() { return (testsupport::BuildDir() / "bin" / "faac").string(); }

// The WAV file's bytes with the RIFF and data sizes set to 0xFFFFFFFF, as a
// producer that does not know the length in advance writes them.
std::string Streaming(std::string bytes) {
    size_t data = bytes.find("data");
    EXPECT_NE(data, std::string::npos);
    bytes.replace(4, 4, "\xFF\xFF\xFF\xFF");
    bytes.replace(data + 4, 4, "\xFF\xFF\xFF\xFF");
    return bytes;
}

testsupport::RunResult Encode(const std::vector<std::string>& switches, const std::string& input) {
    std::vector<std::string> args{Faac()};
    args.insert(args.end(), switches.begin(), switches.end());
    return testsupport::Run(args, input);
}

std::vector<double> ChannelRms(const std::vector<float>& samples, int channels) {
    std::vector<double> sum(channels, 0.0);
    for (size_t i = 0; i < samples.size(); ++i) sum[i % channels] += double(samples[i]) * samples[i];
    for (double& s : sum) s = std::sqrt(s / (double(samples.size()) / channels));
    return sum;
}

} // namespace

TEST(Faac, EachOutputKindDecodesWithTheSourcesFormat) {
    struct Case {
        const char* ext;
        int rate, channels, bits;
        bool streaming;
    } cases[] = {
        {"aac", 44100, 2, 16, true}, {"mp4", 48000, 1, 24, true}, {"m4a", 22050, 2, 32, true},
        {"m4b", 8000, 1, 8, true},   {"aac", 96000, 2, 24, false}, {"m4a", 44100, 2, 16, false},
        // Surround in a plain WAV header: the usual layout of the count.
        {"m4a", 48000, 6, 24, true}, {"aac", 44100, 8, 16, false}, {"aac", 32000, 3, 16, true},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        std::string name = std::to_string(c.rate) + "-" + std::to_string(c.channels) + "-" + std::to_string(c.bits);
        SCOPED_TRACE(name + "." + c.ext + (c.streaming ? " streaming" : ""));
        auto wav = dir / (name + ".wav");
        const double seconds = 0.6;
        testsupport::MakeSignal(wav, seconds, c.rate, c.channels, c.bits, {"-t", "wavpcm"});
        std::string input = testsupport::ReadFile(wav);
        if (c.streaming) input = Streaming(input);
        auto out = dir / (name + "." + c.ext);
        testsupport::RunResult r = Encode({"-o", out.string(), "-"}, input);
        ASSERT_EQ(r.exitCode, 0) << r.err;

        // An ordinary file, not a private temporary one.
        mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(fs::status(out).permissions(), fs::perms(0666 & ~mask));
        testsupport::ProbeFacts facts = testsupport::FfProbe(out);
        EXPECT_EQ(facts.codec, "aac");
        EXPECT_EQ(facts.sampleRate, c.rate);
        EXPECT_EQ(facts.channels, c.channels);
        std::vector<float> source = testsupport::DecodeF32(wav);
        std::vector<float> decoded = testsupport::DecodeF32(out);
        size_t frames = decoded.size() / c.channels;
        size_t sourceFrames = source.size() / c.channels;
        // Priming and the last frame's padding add at most two AAC frames.
        EXPECT_GE(frames, sourceFrames);
        EXPECT_LE(frames, sourceFrames + 2048);
        // Same loudness per channel: sample scaling and channel order survive.
        std::vector<double> in = ChannelRms(source, c.channels), got = ChannelRms(decoded, c.channels);
        // (The LFE of 5.1 and 7.1, the fourth channel, carries only the lowest frequencies.)
        for (int ch = 0; ch < c.channels; ++ch) {
            if (ch == 3 && c.channels >= 6) continue;
            EXPECT_NEAR(20 * std::log10(got[ch] / in[ch]), 0.0, 1.5) << "channel " << ch;
        }
    }
}

TEST(Faac, SwitchesChangeTheEncoding) {
    testsupport::TempDir dir;
    auto wav = dir / "in.wav";
    testsupport::MakeSignal(wav, 1.0, 44100, 2, 16);
    std::string input = Streaming(testsupport::ReadFile(wav));
    auto size = [&](const std::vector<std::string>& switches) -> uintmax_t {
        auto out = dir / "out.aac";
        std::vector<std::string> args = switches;
        args.insert(args.end(), {"-o", out.string(), "-"});
        testsupport::RunResult r = Encode(args, input);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::error_code ec;
        uintmax_t bytes = fs::file_size(out, ec);
        fs::remove(out, ec);
        return ec ? 0 : bytes;
    };
    EXPECT_LT(size({"-q", "50"}), size({"-q", "100"}));
    EXPECT_LT(size({"-q", "100"}), size({"-q", "300"}));
    EXPECT_LT(size({"-b", "64"}), size({"-b", "192"}));
    EXPECT_LT(size({"-b", "192", "-c", "4000"}), size({"-b", "192"}));

    // The MPEG version is the ID bit of every ADTS header.
    for (auto [version, id] : {std::pair{"2", 1}, std::pair{"4", 0}}) {
        auto out = dir / (std::string("v") + version + ".aac");
        ASSERT_EQ(Encode({"--mpeg-vers", version, "-o", out.string(), "-"}, input).exitCode, 0);
        std::string bytes = testsupport::ReadFile(out);
        ASSERT_GE(bytes.size(), 2u);
        EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
        EXPECT_EQ((uint8_t(bytes[1]) >> 3) & 1, id) << version;
    }
}

TEST(Faac, BadInputAndBadSwitchesFailWithoutAnOutputFile) {
    testsupport::TempDir dir;
    auto wav = dir / "in.wav";
    testsupport::MakeSignal(wav, 0.2, 44100, 2, 16);
    const std::string good = Streaming(testsupport::ReadFile(wav));
    auto floatWav = dir / "float.wav";
    testsupport::MakeSignal(floatWav, 0.2, 44100, 2, 32, {"-e", "floating-point", "-t", "wavpcm"});
    auto nineChannels = dir / "nine.wav";
    testsupport::MakeSignal(nineChannels, 0.2, 44100, 9, 16, {"-t", "wavpcm"});
    auto oddRate = dir / "odd.wav";
    testsupport::MakeSignal(oddRate, 0.2, 37800, 1, 16, {"-t", "wavpcm"});
    std::string noData = good.substr(0, good.find("data"));

    struct Case {
        const char* name;
        std::vector<std::string> switches;
        std::string input;
    } cases[] = {
        {"not a WAV stream", {}, "this is not audio at all, just some text that is long enough"},
        {"empty input", {}, ""},
        {"truncated header", {}, good.substr(0, 30)},
        {"no data chunk", {}, noData},
        {"float samples", {}, testsupport::ReadFile(floatWav)},
        {"nine channels", {}, testsupport::ReadFile(nineChannels)},
        {"a rate AAC does not have", {}, testsupport::ReadFile(oddRate)},
        {"quality too low", {"-q", "9"}, good},
        {"quality not a number", {"-q", "high"}, good},
        {"quality without a value", {"-q"}, good},
        {"bit rate not a number", {"-b", "12x"}, good},
        {"MPEG version 3", {"--mpeg-vers", "3"}, good},
        {"unknown switch", {"--frobnicate"}, good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = dir / "out.m4a";
        std::vector<std::string> args = c.switches;
        args.insert(args.begin(), {"-o", out.string()});
        args.push_back("-");
        testsupport::RunResult r = Encode(args, c.input);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(fs::exists(out));
    }
    // Nothing but the inputs is left in the folder: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4);

    testsupport::RunResult noOutput = Encode({"-q", "100", "-"}, good);
    EXPECT_NE(noOutput.exitCode, 0);
    EXPECT_FALSE(noOutput.err.empty());
    testsupport::RunResult unwritable = Encode({"-o", (dir / "missing" / "x.aac").string(), "-"}, good);
    EXPECT_NE(unwritable.exitCode, 0);
    EXPECT_FALSE(unwritable.err.empty());
}
