// Surround sources through kelvora-cli with the settings a new user starts
// with (no kelv.ini): the targets that hold the channels keep them, each on
// its own speaker, and the lossless ones every sample; the stereo targets mix
// them down and say so once.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// One tone per speaker: FL FR FC LFE SL SR, then the back pair of 7.1.
constexpr double kTones[] = {300, 500, 700, 80, 1100, 1300, 1500, 1700};

struct Source {
    const char* name;
    int rate, bits, channels;
    double seconds;
    const char* layout; // FFmpeg's name of the layout sox writes
};
// A 5.1 song of a minute, a 24-bit/96 kHz 5.1 and a 7.1 excerpt.
constexpr Source kSong{"song 5.1.flac", 44100, 16, 6, 60, "5.1(side)"};
constexpr Source kHiRes{"hires 5.1.flac", 96000, 24, 6, 5, "5.1(side)"};
constexpr Source kSevenOne{"film 7.1.flac", 48000, 16, 8, 4, "7.1"};
// A WAV file that FFmpeg wrote with a layout FLAC has no channel assignment for.
constexpr Source kTwoOne{"game 2.1.wav", 44100, 16, 3, 3, "2.1"};

// The fixtures, each made when first asked for, once per test program; a
// home folder without settings, so every run has the settings of a first start.
class Fixtures {
public:
    static Fixtures& Get() {
        static Fixtures f;
        return f;
    }
    fs::path Path(const Source& s) const {
        const fs::path file = dir_ / s.name;
        if (fs::exists(file)) return file;
        if (file.extension() == ".wav") {
            std::string tones;
            for (int c = 0; c < s.channels; ++c)
                tones += (c ? "|" : "") + std::string("0.5*sin(2*PI*") + std::to_string(int(kTones[c])) + "*t)";
            testsupport::RunOk({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                "aevalsrc=" + tones + ":s=" + std::to_string(s.rate) + ":d=" +
                                    std::to_string(s.seconds) + ":c=" + s.layout,
                                "-c:a", "pcm_s" + std::to_string(s.bits) + "le", file.string()});
            return file;
        }
        std::vector<std::string> args{"sox", "-n", "-r", std::to_string(s.rate), "-b", std::to_string(s.bits), "-c",
                                      std::to_string(s.channels), file.string(), "synth", std::to_string(s.seconds)};
        for (int c = 0; c < s.channels; ++c) args.insert(args.end(), {"sine", std::to_string(int(kTones[c]))});
        args.insert(args.end(), {"gain", "-6"});
        testsupport::RunOk(args);
        return file;
    }
    fs::path Home() const { return dir_ / "home"; }

private:
    Fixtures() { fs::create_directories(Home()); }
    TempDir dir_;
};

// kelvora-cli convert with the first-run settings (unless `more` names a file).
testsupport::RunResult Convert(const std::string& target, const fs::path& source, const fs::path& out,
                               const std::vector<std::string>& more = {}) {
    const fs::path home = Fixtures::Get().Home();
    std::vector<std::string> args{"env",
                                  "-u",
                                  "XDG_DOCUMENTS_DIR",
                                  "HOME=" + home.string(),
                                  "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                  (testsupport::BuildDir() / "kelvora-cli").string(),
                                  "convert",
                                  "--to",
                                  target,
                                  "--out",
                                  out.string()};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(source.string());
    return testsupport::Run(args);
}

fs::path OutputOf(const fs::path& folder, const Source& s, const std::string& ext) {
    return folder / (fs::path(s.name).stem().string() + ext);
}

// The amplitude of a tone in one channel of interleaved float samples, over
// the second from the middle (a Goertzel filter at that frequency).
double ToneLevel(const std::vector<float>& samples, int channels, int channel, double hz, int rate) {
    const size_t frames = samples.size() / size_t(channels);
    const size_t span = std::min<size_t>(size_t(rate), frames / 2);
    const size_t from = frames / 2 - span / 2;
    double re = 0, im = 0;
    for (size_t i = from; i < from + span; ++i) {
        const double v = samples[i * size_t(channels) + size_t(channel)];
        const double w = 2 * M_PI * hz * double(i) / rate;
        re += v * std::cos(w);
        im += v * std::sin(w);
    }
    return 2 * std::hypot(re, im) / double(span);
}

// Each channel holds its own tone, and the others at least 26 dB below it.
void ExpectEachToneOnItsChannel(const fs::path& file, int channels, int rate) {
    const auto decoded = testsupport::DecodeF32(file);
    for (int c = 0; c < channels; ++c) {
        const double own = ToneLevel(decoded, channels, c, kTones[c], rate);
        EXPECT_GT(own, 0.25) << "channel " << c;
        for (int other = 0; other < channels; ++other) {
            if (other == c) continue;
            EXPECT_LT(ToneLevel(decoded, channels, c, kTones[other], rate), own / 20)
                << "tone of channel " << other << " in channel " << c;
        }
    }
}

struct KeepCase {
    const Source* source;
    const char* target;
    const char* ext;
    bool lossless;
    int rate; // the output's
};

const KeepCase kKeepCases[] = {
    {&kSong, "flac", ".flac", true, 44100},       {&kSong, "wavpack", ".wv", true, 44100},
    {&kSong, "wav", ".wav", true, 44100},         {&kSong, "ogg", ".ogg", false, 44100},
    {&kSong, "aac", ".aac", false, 44100},        {&kHiRes, "flac", ".flac", true, 96000},
    {&kHiRes, "wavpack", ".wv", true, 96000},     {&kHiRes, "wav", ".wav", true, 96000},
    {&kHiRes, "ogg", ".ogg", false, 44100},       {&kHiRes, "aac", ".aac", false, 44100},
    {&kSevenOne, "flac", ".flac", true, 48000},   {&kSevenOne, "wavpack", ".wv", true, 48000},
    {&kSevenOne, "wav", ".wav", true, 48000},     {&kSevenOne, "ogg", ".ogg", false, 44100},
    {&kSevenOne, "aac", ".aac", false, 44100},
    {&kTwoOne, "flac", ".flac", true, 44100},     {&kTwoOne, "wavpack", ".wv", true, 44100},
    {&kTwoOne, "wav", ".wav", true, 44100},
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.target << " of " << c.source->name; }

} // namespace

class SurroundKept : public ::testing::TestWithParam<KeepCase> {};

// WAV, FLAC and WavPack give back every sample with the source's layout;
// OGG and AAC keep every channel with its tone on the speaker it was made
// for (their formats name the surrounds of 5.1 "back", FFmpeg's "5.1").
TEST_P(SurroundKept, EveryChannelStaysOnItsSpeaker) {
    const KeepCase& c = GetParam();
    const Source& s = *c.source;
    TempDir out;
    const auto r = Convert(c.target, Fixtures::Get().Path(s), out.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("mixed down"), std::string::npos) << r.err;
    const fs::path file = OutputOf(out.path(), s, c.ext);
    const auto facts = testsupport::FfProbe(file);
    EXPECT_EQ(facts.channels, s.channels);
    EXPECT_EQ(facts.sampleRate, c.rate);
    if (c.lossless) {
        EXPECT_EQ(facts.channelLayout, s.layout);
        EXPECT_EQ(facts.bitsPerRawSample == 0 ? s.bits : facts.bitsPerRawSample, s.bits);
        EXPECT_TRUE(testsupport::DecodeS32(file) == testsupport::DecodeS32(Fixtures::Get().Path(s)));
    } else {
        ExpectEachToneOnItsChannel(file, s.channels, c.rate);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SurroundKept, ::testing::ValuesIn(kKeepCases),
                         [](const ::testing::TestParamInfo<KeepCase>& info) {
                             return std::string(info.param.target) + "_" +
                                    std::to_string(info.param.source->channels) + "ch_" +
                                    std::to_string(info.param.source->rate);
                         });

// The stereo targets get the ITU-R BS.775 downmix: front left with the
// centre and the left surround at -3 dB on the left, the right likewise, no
// LFE, scaled so that full scale everywhere cannot clip; the run says so
// once, naming the file.
TEST(Surround, StereoTargetsMixDownAndSaySoOnce) {
    const Source& s = kHiRes; // resampled to 44100 Hz, too
    for (const auto& [target, ext] : std::vector<std::pair<std::string, std::string>>{
             {"mp3", ".mp3"}, {"mpc", ".mpc"}, {"wma", ".wma"}}) {
        SCOPED_TRACE(target);
        TempDir out;
        const auto r = Convert(target, Fixtures::Get().Path(s), out.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string note = "6 channels mixed down to stereo";
        const size_t at = r.err.find(note);
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(note, at + 1), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("\"") + s.name + "\": 6 channels"), std::string::npos) << r.err;
        const fs::path file = OutputOf(out.path(), s, ext);
        ASSERT_EQ(testsupport::FfProbe(file).channels, 2);
        const auto decoded = testsupport::DecodeF32(file);
        auto level = [&](int side, int speaker) { return ToneLevel(decoded, 2, side, kTones[speaker], 44100); };
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side == 0 ? "left" : "right");
            const int front = side, surround = 4 + side, otherFront = 1 - side, otherSurround = 5 - side;
            // The source tones are at 0.5; the front weighs 1 / (1 + 2 x 0.707).
            EXPECT_NEAR(level(side, front), 0.5 / (1 + 2 * M_SQRT1_2), 0.02);
            EXPECT_NEAR(level(side, 2) / level(side, front), M_SQRT1_2, 0.05);
            EXPECT_NEAR(level(side, surround) / level(side, front), M_SQRT1_2, 0.05);
            for (int absent : {otherFront, otherSurround, 3}) EXPECT_LT(level(side, absent), 0.005) << absent;
        }
    }
}

// Vorbis has one layout per channel count; other speakers (2.1 here: its
// third channel is the LFE, not a centre) go to OGG mixed down.
TEST(Surround, OggMixesDownSpeakersItHasNoLayoutFor) {
    const Source& s = kTwoOne;
    TempDir out;
    const auto r = Convert("ogg", Fixtures::Get().Path(s), out.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("\"game 2.1.wav\": 3 channels mixed down to stereo (OGG has no layout for these speakers)"),
              std::string::npos)
        << r.err;
    const fs::path file = OutputOf(out.path(), s, ".ogg");
    ASSERT_EQ(testsupport::FfProbe(file).channels, 2);
    const auto decoded = testsupport::DecodeF32(file);
    for (int side = 0; side < 2; ++side) {
        EXPECT_GT(ToneLevel(decoded, 2, side, kTones[side], 44100), 0.4) << side;
        EXPECT_LT(ToneLevel(decoded, 2, side, kTones[1 - side], 44100), 0.01) << side;
        EXPECT_LT(ToneLevel(decoded, 2, side, kTones[2], 44100), 0.01) << side; // the LFE
    }
}

// APE (tools/mac, and FFmpeg's decoder) holds at most two channels: a
// lossless conversion set to "Same as source" refuses a surround source and
// leaves nothing behind; the other files of the run still convert.
TEST(Surround, ApeRefusesMoreThanTwoChannels) {
    if (!fs::exists(testsupport::BuildDir() / "bin" / "mac")) GTEST_SKIP() << "no mac";
    TempDir out;
    const fs::path stereo = out / "stereo.flac";
    testsupport::MakeSignal(stereo, 1.0, 44100, 2);
    const auto r = Convert("ape", Fixtures::Get().Path(kHiRes), out / "o", {stereo.string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("\"hires 5.1.flac\" has 6 channels; APE holds at most 2"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out / "o" / "hires 5.1.ape"));
    EXPECT_TRUE(fs::exists(out / "o" / "stereo.ape"));
    for (const auto& entry : fs::directory_iterator(out / "o"))
        EXPECT_EQ(entry.path().filename(), "stereo.ape") << "left behind";
}

// The effects chain works on every channel: a low-pass at 600 Hz keeps the
// 300 Hz front left, cuts the surrounds' 1100 and 1300 Hz, and moves no tone
// to another channel (as a chain that took the channels for stereo pairs
// would).
TEST(Surround, EffectsWorkOnEveryChannel) {
    const Source& s = kHiRes;
    TempDir out;
    const fs::path ini = out / "kelv.ini";
    // fc = (rate / 2) x position / 10000 = 48000 x 125 / 10000 = 600 Hz
    testsupport::WriteFile(ini, "[dsp]\nnormalize=0\nlowpass=1\nlowpassvalue=125\n");
    const auto r = Convert("wav", Fixtures::Get().Path(s), out / "o", {"--settings", ini.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto decoded = testsupport::DecodeF32(OutputOf(out / "o", s, ".wav"));
    const auto source = testsupport::DecodeF32(Fixtures::Get().Path(s));
    auto gain = [&](int c) {
        return 20 * std::log10(ToneLevel(decoded, 6, c, kTones[c], s.rate) / ToneLevel(source, 6, c, kTones[c], s.rate));
    };
    EXPECT_GT(gain(0), -3.0);
    EXPECT_GT(gain(3), -1.0); // the LFE's 80 Hz
    EXPECT_LT(gain(4), -6.0);
    EXPECT_LT(gain(5), -6.0);
    EXPECT_LT(gain(5), gain(4));
    for (int c = 0; c < 6; ++c)
        for (int other = 0; other < 6; ++other) {
            if (other == c) continue;
            EXPECT_LT(ToneLevel(decoded, 6, c, kTones[other], s.rate), 0.0005) << c << " " << other;
        }
}
