#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "streamfixtures.h"
#include "tags/taacfile.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using tagfixtures::Bytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// An ADTS frame header (MPEG-4, LC, 44.1 kHz, stereo) of the given length;
// fullness 0x7FF marks VBR.
std::string AdtsFrame(int length, int fullness) {
    std::string f = Bytes({0xFF, 0xF1, (1 << 6) | (4 << 2), (2 << 6) | ((length >> 11) & 3), (length >> 3) & 0xFF,
                           ((length & 7) << 5) | ((fullness >> 6) & 0x1F), (fullness & 0x3F) << 2});
    return f + std::string(size_t(length) - f.size(), '\0');
}

TAACfile ParseBytes(const std::string& bytes) {
    TAACfile aac;
    aac.Parse([&](int64_t pos, int64_t n) { return pos >= int64_t(bytes.size()) ? std::string() : bytes.substr(size_t(pos), size_t(n)); },
              0, int64_t(bytes.size()));
    return aac;
}

TEST(AACfile, AdtsAndAdifLayouts) {
    // CBR: only the first frame counts
    TAACfile cbr = ParseBytes(AdtsFrame(400, 0x100) + AdtsFrame(100, 0x100));
    EXPECT_TRUE(cbr.IsValid());
    EXPECT_EQ(cbr.Header, TAACfile::HeaderType::ADTS);
    EXPECT_EQ(cbr.SampleRate, 44100);
    EXPECT_EQ(cbr.Channels, 2);
    EXPECT_EQ(cbr.Profile, 2);
    EXPECT_EQ(cbr.BitRate, std::lrint(44100 * (400 * 8 / 1024.0)));
    // VBR: every frame; the frame that fails the sync test is counted too
    TAACfile vbr = ParseBytes(AdtsFrame(400, 0x7FF) + AdtsFrame(200, 0x7FF) + "TAG" + std::string(125, '\0'));
    EXPECT_EQ(vbr.RateType, TAACfile::BitRateType::VBR);
    EXPECT_EQ(vbr.Frames, 3);
    EXPECT_EQ(vbr.BitRate, std::lrint(44100 * (600 * 8 / 1024.0 / 3)));
    // a zero frame length ends the walk
    TAACfile zero = ParseBytes(AdtsFrame(7, 0x7FF).substr(0, 3) + Bytes({0x80, 0, 0x1F, 0xFC}) + std::string(50, '\0'));
    EXPECT_LE(zero.Frames, 2);
    // 0xFF without the rest of the sync word
    EXPECT_FALSE(ParseBytes(Bytes({0xFF, 0x0F}) + std::string(30, '\0')).IsValid());

    // ADIF, no copyright id, CBR 128000, LC, 48 kHz, one front channel pair + one side
    std::string adif = "ADIF";
    std::vector<std::pair<uint32_t, int>> fields = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {128000, 23}, {0, 4}, {0, 20},
                                                    {0, 4}, {1, 2}, {3, 4}, {2, 4}, {1, 4}, {0, 4}, {1, 2}};
    uint64_t acc = 0;
    int bits = 0;
    for (auto [v, n] : fields) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++bits == 8) {
                adif += static_cast<char>(acc);
                acc = 0;
                bits = 0;
            }
        }
    }
    adif += static_cast<char>(acc << (8 - bits));
    adif += std::string(8, '\0');
    TAACfile a = ParseBytes(adif);
    EXPECT_EQ(a.Header, TAACfile::HeaderType::ADIF);
    EXPECT_EQ(a.RateType, TAACfile::BitRateType::CBR);
    EXPECT_EQ(a.BitRate, 128000);
    EXPECT_EQ(a.Profile, 2);
    EXPECT_EQ(a.SampleRate, 48000);
    EXPECT_EQ(a.Channels, 4);
    EXPECT_TRUE(a.IsValid());
}

TEST(AACfile, AdtsFileFromFFmpeg) {
    TempDir dir;
    auto file = streamfixtures::Encode(dir, "a.aac", {"ffmpeg", "-v", "error", "-i", "{in}", "-c:a", "aac", "-b:a", "128k", "-f", "adts", "{out}"});
    TAACfile aac;
    ASSERT_TRUE(aac.ReadFromFile(file));
    ASSERT_TRUE(aac.IsValid());
    EXPECT_EQ(aac.SampleRate, 44100);
    EXPECT_EQ(aac.Channels, 2);
    EXPECT_NEAR(aac.BitRate, 128000, 30000);
}

} // namespace
} // namespace kelvora
