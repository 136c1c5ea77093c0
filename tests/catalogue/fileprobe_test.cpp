#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvora;
using testsupport::RunOk;
using testsupport::TempDir;

namespace {

struct ProbeCase {
    const char* name;       // file made for the case
    std::vector<std::string> ffmpegArgs; // encoder options; empty: sox makes a WAV
    DecoderKind kind;
    int bits;               // expected resolution, 0 for lossy
};

void MakeFixture(const TempDir& dir, const ProbeCase& c) {
    auto wav = dir / "source.wav";
    if (!std::filesystem::exists(wav)) testsupport::MakeSignal(wav, 1.0, 44100, 2);
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-y", "-i", wav.string()};
    args.insert(args.end(), c.ffmpegArgs.begin(), c.ffmpegArgs.end());
    args.push_back((dir / c.name).string());
    RunOk(args);
}

} // namespace

TEST(FileProbe, FindsKindLengthAndFormatAndFallsBackToAlac) {
    TempDir dir;
    const ProbeCase cases[] = {
        {"a.wav", {"-c:a", "pcm_s16le"}, kinds::Core, 16},
        {"b.aiff", {"-c:a", "pcm_s24be"}, kinds::Core, 24},
        {"c.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, kinds::Core, 0},
        {"d.flac", {"-c:a", "flac"}, kinds::Flac, 16},
        {"e.m4a", {"-c:a", "aac", "-b:a", "128k"}, kinds::Mp4, 0},
        {"f.m4a", {"-c:a", "alac"}, kinds::Alac, 16},
        {"g.wma", {"-c:a", "wmav2", "-b:a", "128k"}, kinds::Wma, 0},
    };
    FileProbe probe;
    for (const auto& c : cases) {
        MakeFixture(dir, c);
        const auto path = dir / c.name;
        ProbeResult result;
        ASSERT_TRUE(probe.ProbeFile(ExtensionOf(path), path, result)) << c.name;
        EXPECT_EQ(result.Kind, c.kind) << c.name;
        EXPECT_EQ(result.SampleRate, 44100) << c.name;
        EXPECT_EQ(result.Channels, 2) << c.name;
        EXPECT_EQ(result.Bits, c.bits) << c.name;
        EXPECT_NEAR(result.Duration, testsupport::FfProbe(path).duration, 0.05) << c.name;
        EXPECT_FALSE(probe.HasOpenChannel());
        // Every later open of the entry uses the kind found here, in the
        // sample format of its purpose.
        const std::pair<ChannelPurpose, SampleFormat> purposes[] = {
            {ChannelPurpose::Probe, SampleFormat::Int16},
            {ChannelPurpose::Playback, SampleFormat::Int16},
            {ChannelPurpose::WaveView, SampleFormat::Int16},
            {ChannelPurpose::Decode, SampleFormat::Float32},
        };
        for (const auto& [purpose, format] : purposes) {
            auto channel = OpenChannel(result.Kind, path, purpose);
            ASSERT_NE(channel, nullptr) << c.name;
            EXPECT_EQ(channel->GetInfo().format, format) << c.name;
            EXPECT_EQ(channel->GetLength(), channel->Seconds2Bytes(result.Duration)) << c.name;
        }
    }
    // Apple Lossless is refused by the MP4 decoder itself.
    EXPECT_EQ(OpenChannel(kinds::Mp4, dir / "f.m4a", ChannelPurpose::Probe), nullptr);
}

TEST(FileProbe, RefusesWhatNoDecoderReads) {
    TempDir dir;
    testsupport::WriteFile(dir / "garbage.mp3", std::string(4096, '\x5a'));
    testsupport::WriteFile(dir / "empty.flac", "");
    testsupport::MakeSignal(dir / "real.wav", 0.5, 44100, 1);
    std::filesystem::copy_file(dir / "real.wav", dir / "wrong.flac"); // WAV data under a FLAC name
    FileProbe probe;
    for (const char* name : {"garbage.mp3", "empty.flac", "missing.wav", "wrong.flac"}) {
        ProbeResult result;
        EXPECT_FALSE(probe.ProbeFile(ExtensionOf(name), dir / name, result)) << name;
        EXPECT_EQ(result.Kind, 0) << name;
        EXPECT_FALSE(probe.HasOpenChannel()) << name;
    }
}

// MPEG audio in a WAV whose header calls it PCM (as some old rippers wrote
// it) is still found and read as MPEG audio, not as noise.
TEST(FileProbe, FindsMpegAudioUnderAPcmWaveTag) {
    TempDir dir;
    testsupport::MakeSignal(dir / "source.wav", 0.5, 44100, 2);
    RunOk({"ffmpeg", "-v", "error", "-i", (dir / "source.wav").string(), "-b:a", "320k", (dir / "a.mp3").string()});
    const std::string mp3 = testsupport::ReadFile(dir / "a.mp3");
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    const std::string fmt = std::string("\x01\x00\x02\x00", 4) + le32(44100) + le32(176400) + std::string("\x04\x00\x10\x00", 4);
    const std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(static_cast<uint32_t>(mp3.size())) + mp3;
    testsupport::WriteFile(dir / "tagged.wav", "RIFF" + le32(static_cast<uint32_t>(body.size())) + body);
    FileProbe probe;
    ProbeResult result;
    ASSERT_TRUE(probe.ProbeFile(".wav", dir / "tagged.wav", result));
    EXPECT_EQ(result.Bits, 0); // lossy: no resolution
    EXPECT_NEAR(result.Duration, 0.5, 0.1);
}
