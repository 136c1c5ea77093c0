#include <gtest/gtest.h>

#include <filesystem>

#include "streamfixtures.h"
#include "tags/twavpackfile.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using streamfixtures::Encode;
using tagfixtures::Bytes;
using tagfixtures::LittleEndian32;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Le16(int v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF}); }

TEST(WAVPackfile, FilesFromWavpack) {
    TempDir dir;
    struct Case {
        int channels;
        int bits;
        int rate;
        const char* mode;
    } cases[] = {{2, 16, 44100, "Stereo"}, {1, 24, 48000, "Mono"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        auto file = Encode(dir, "a.wv", {"wavpack", "-q", "-y", "{in}", "-o", "{out}"}, 0.5, c.channels, c.rate, c.bits);
        TWAVPackfile wv;
        ASSERT_TRUE(wv.ReadFromFile(file));
        EXPECT_TRUE(wv.IsValid);
        EXPECT_EQ(wv.Channels, c.channels);
        EXPECT_EQ(wv.BitsPerSample, c.bits);
        EXPECT_EQ(wv.SampleRate, c.rate);
        EXPECT_EQ(wv.Samples, c.rate / 2);
        EXPECT_EQ(wv.ChannelMode(), c.mode);
        EXPECT_GT(wv.Ratio(), 0);
    }
}

TEST(WAVPackfile, BlockAndRiffLayouts) {
    // version 4 block: sample-rate index 15 gives 44100; mono flag bit 2
    const uint32_t flags = (15u << 23) | 4u | 1u;
    const std::string block = "wvpk" + LittleEndian32(100) + Le16(0x407) + Bytes({0, 0}) + LittleEndian32(5000) +
                              LittleEndian32(0) + LittleEndian32(5000) + LittleEndian32(flags) + LittleEndian32(0);
    TWAVPackfile wv;
    ASSERT_TRUE(wv.Parse(block, 1000));
    EXPECT_EQ(wv.SampleRate, 44100);
    EXPECT_EQ(wv.Channels, 1);
    EXPECT_EQ(wv.BitsPerSample, 16);
    EXPECT_EQ(wv.Samples, 5000);

    // an older stream in a RIFF file: fmt chunk, then "data" holding the old header
    auto riff = [](uint32_t rate, int flags16, const char* magic) {
        std::string fmt = "fmt " + LittleEndian32(16) + Le16(1) + Le16(2) + LittleEndian32(rate) + LittleEndian32(0) +
                          Le16(4) + Le16(16);
        std::string old = std::string(magic) + LittleEndian32(28) + Le16(3) + Le16(16) + Le16(flags16) + Le16(0) +
                          LittleEndian32(7000) + std::string(16, '\0');
        return "RIFF" + LittleEndian32(200) + "WAVE" + fmt + "data" + LittleEndian32(36) + old;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int rate;
        int channels;
        int64_t samples;
    } cases[] = {
        {"stereo", riff(22050, 0, "wvpk"), 22050, 2, 7000},
        {"mono, rate 0", riff(0, 1, "wvpk"), 44100, 1, 7000},
        {"not wavpack data", riff(22050, 1, "xxxx"), 22050, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWAVPackfile r;
        ASSERT_TRUE(r.Parse(c.bytes, 1000));
        EXPECT_TRUE(r.IsValid);
        EXPECT_EQ(r.SampleRate, c.rate);
        EXPECT_EQ(r.Channels, c.channels);
        EXPECT_EQ(r.Samples, c.samples);
    }
    TWAVPackfile none;
    EXPECT_FALSE(none.Parse("OggS" + std::string(40, '\0'), 100));
    EXPECT_FALSE(none.Parse("RIFF12", 100)); // shorter than its form type
    EXPECT_FALSE(none.IsValid);
    // a zero-length chunk ends the walk
    EXPECT_TRUE(none.Parse("RIFF" + LittleEndian32(20) + "WAVE" + "junk" + LittleEndian32(0) + std::string(8, '\0'), 100));
    EXPECT_FALSE(none.IsValid);
}

} // namespace
} // namespace kelvora
