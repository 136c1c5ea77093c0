#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "streamfixtures.h"
#include "tags/tmpegplus.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using tagfixtures::LittleEndian32;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Id3v1() { return "TAG" + std::string("Title") + std::string(120, '\0'); }

TEST(MPEGplus, StreamVersionsFromHeaderWords) {
    struct Case {
        const char* name;
        uint32_t first;
        uint32_t second;
        uint32_t third;
        int version;
        int rate;
        const char* mode;
    } cases[] = {
        {"SV7 joint stereo 48k", 0x072B504D, 1000, (0x40u << 24) | (1u << 16), 7, 48000, "Joint Stereo"},
        {"SV7.1", 0x172B504D, 1000, 0, 71, 44100, "Stereo"},
        {"SV4", (3u << 9) | (1u << 23) | (1u << 16), 5u << 16, 3u << 16, 4, 32000, "Joint Stereo"},
        {"SV5", 7u << 9, 900, 2u << 16, 5, 37800, "Stereo"},
        {"not musepack", 0x00000000, 0, 0, 0, 0, "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMPEGplus mpc;
        EXPECT_EQ(mpc.Parse(LittleEndian32(c.first) + LittleEndian32(c.second) + LittleEndian32(c.third) + std::string(20, '\0')),
                  c.version != 0);
        EXPECT_EQ(mpc.StreamVersion, c.version);
        EXPECT_EQ(mpc.SampleRate, c.rate);
        EXPECT_EQ(mpc.ChannelMode(), std::string(c.mode));
    }
}

TEST(MPEGplus, BitRateLeavesTheTagsOut) {
    TempDir dir;
    auto file = dir / "a.mpc";
    const std::string header = LittleEndian32(0x072B504D) + LittleEndian32(100) + std::string(24, '\0');
    WriteFile(file, header + std::string(20000, 'm') + Id3v1());
    TMPEGplus mpc;
    ASSERT_TRUE(mpc.ReadFromFile(file));
    ASSERT_TRUE(mpc.IsValid());
    EXPECT_TRUE(mpc.ID3v1.Exists());
    EXPECT_EQ(mpc.ID3v1.Title(), "Title");
    EXPECT_EQ(mpc.FrameCount, 100u);
    EXPECT_EQ(mpc.BitRate(), std::lrint((20032.0) * 8 * 44.1 / 100 / 1152));

    WriteFile(file, "short");
    EXPECT_FALSE(mpc.ReadFromFile(file));
}

TEST(MPEGplus, Version8FileFromMpcenc) {
    TempDir dir;
    auto file = streamfixtures::Encode(dir, "a.mpc", {"mpcenc", "--silent", "{in}", "{out}"}, 1.0, 2, 44100);
    TMPEGplus mpc;
    ASSERT_TRUE(mpc.ReadFromFile(file));
    ASSERT_TRUE(mpc.IsValid());
    EXPECT_EQ(mpc.StreamVersion, 8);
    EXPECT_EQ(mpc.SampleRate, 44100);
    EXPECT_EQ(mpc.Samples, 44100);
    EXPECT_NE(mpc.ChannelMode(), "Unknown");
    EXPECT_NEAR(mpc.BitRate(), fs::file_size(file) * 8 / 1000.0, 2);
}

} // namespace
} // namespace kelvora
