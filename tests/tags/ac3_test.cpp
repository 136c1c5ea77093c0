#include <gtest/gtest.h>

#include <filesystem>

#include "streamfixtures.h"
#include "tags/tac3.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using tagfixtures::Bytes;

TEST(AC3, SyncInfoFields) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int rate;
        int bitRate;
        int channels;
    } cases[] = {
        {"48 kHz 192k 3/2", Bytes({0x0B, 0x77, 0, 0, (0 << 6) | (10 << 1), 0, 7 << 5}), true, 48000, 192, 5},
        {"44.1 kHz 640k mono", Bytes({0x0B, 0x77, 0, 0, (1 << 6) | (18 << 1), 0, 1 << 5}), true, 44100, 640, 1},
        {"reserved rate, index 19", Bytes({0x0B, 0x77, 0, 0, (3 << 6) | (19 << 1), 0, 0}), true, 0, 0, 2},
        {"no sync", Bytes({0x0B, 0x78, 0, 0, 0, 0, 0}), false, 0, 0, 0},
        {"short", Bytes({0x0B, 0x77}), false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAC3 ac3;
        EXPECT_EQ(ac3.Parse(c.bytes, 24000), c.ok);
        EXPECT_EQ(ac3.SampleRate, c.rate);
        EXPECT_EQ(ac3.BitRate, c.bitRate);
        EXPECT_EQ(ac3.Channels, c.channels);
    }
    TAC3 ac3;
    ASSERT_TRUE(ac3.Parse(cases[0].bytes, 24000));
    EXPECT_FLOAT_EQ(ac3.Duration(), 1.0f);
    EXPECT_FLOAT_EQ(ac3.Ratio(), float(24000 / (48000.0 * 1 * 5 * 2 + 44) * 100));
}

TEST(AC3, FileFromFFmpeg) {
    testsupport::TempDir dir;
    auto file = streamfixtures::Encode(dir, "a.ac3", {"ffmpeg", "-v", "error", "-i", "{in}", "-c:a", "ac3", "-b:a", "192k", "{out}"});
    TAC3 ac3;
    ASSERT_TRUE(ac3.ReadFromFile(file));
    EXPECT_EQ(ac3.SampleRate, 44100);
    EXPECT_EQ(ac3.BitRate, 192);
    EXPECT_EQ(ac3.Channels, 2);
    EXPECT_EQ(ac3.BitsPerSample, 16);
    EXPECT_NEAR(ac3.Duration(), 1.0, 0.1);
}

} // namespace
} // namespace kelvora
