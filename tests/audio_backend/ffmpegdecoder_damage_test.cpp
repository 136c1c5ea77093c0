// Damaged stretches inside a file: the decoder skips them and counts the
// frames lost, close to what the damaged decode really misses.
#include "audio_backend/ffmpegdecoder.h"

#include "decoderfixtures.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelvora;
using testsupport::RunOk;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

struct DamageCase {
    const char* name;
    FFmpegFamily family;
    const char* file;
    std::vector<std::string> encoder; // arguments; "@IN" and "@OUT" stand for the files
    size_t damagedBytes;
    double slackSeconds; // how far the count may be from the frames really missing
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class FFmpegDecoderDamage : public ::testing::TestWithParam<DamageCase> {};

int64_t FramesDecoded(FFmpegFamily family, const fs::path& file, int64_t* lost = nullptr) {
    auto decoder = FFmpegDecoder::Open(family, file);
    if (!decoder) return -1;
    const int64_t frames = static_cast<int64_t>(decoderfixtures::ReadToEnd(*decoder, 4096).size()) / decoder->Channels();
    if (lost) *lost = decoder->LostFrames();
    return frames;
}

} // namespace

TEST_P(FFmpegDecoderDamage, CountsTheFramesTheDamageCost) {
    const DamageCase& c = GetParam();
    TempDir dir;
    testsupport::MakeSignal(dir / "src.wav", 10.0, 44100, 2, 16);
    const fs::path file = dir / c.file;
    std::vector<std::string> args = c.encoder;
    for (auto& a : args) a = a == "@IN" ? (dir / "src.wav").string() : a == "@OUT" ? file.string() : a;
    RunOk(args);
    const int64_t clean = FramesDecoded(c.family, file);
    ASSERT_GT(clean, 0);

    testsupport::DamageMiddle(file, c.damagedBytes);
    int64_t lost = -1;
    const int64_t damaged = FramesDecoded(c.family, file, &lost);
    ASSERT_GT(damaged, 0);
    const int64_t missing = clean - damaged;
    EXPECT_GT(missing, 44100) << "the damage should cost more than a second";
    EXPECT_NEAR(static_cast<double>(lost), static_cast<double>(missing), c.slackSeconds * 44100);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FFmpegDecoderDamage,
    ::testing::Values(
        DamageCase{"Flac", FFmpegFamily::Flac, "a.flac", {"flac", "-s", "-f", "-o", "@OUT", "@IN"}, 300000, 0.05},
        DamageCase{"Mp3", FFmpegFamily::Core, "a.mp3", {"lame", "--quiet", "-b", "128", "@IN", "@OUT"}, 40000, 0.15},
        DamageCase{"OggVorbis", FFmpegFamily::Core, "a.ogg", {"oggenc", "-Q", "-q", "3", "-o", "@OUT", "@IN"}, 40000,
                   0.1},
        DamageCase{"WavPack", FFmpegFamily::WavPack, "a.wv", {"wavpack", "-q", "-y", "@IN", "-o", "@OUT"}, 300000,
                   0.05}),
    [](const auto& info) { return std::string(info.param.name); });
