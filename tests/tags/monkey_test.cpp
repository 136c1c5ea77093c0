#include <gtest/gtest.h>

#include <filesystem>

#include "streamfixtures.h"
#include "tags/tmonkey.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using tagfixtures::Bytes;
using tagfixtures::LittleEndian32;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Le16(int v) { return Bytes({v & 0xFF, (v >> 8) & 0xFF}); }

std::string OldHeader(int version, int level, int flags, int channels, uint32_t rate, uint32_t frames, uint32_t finalBlocks) {
    return "MAC " + Le16(version) + Le16(level) + Le16(flags) + Le16(channels) + LittleEndian32(rate) +
           LittleEndian32(0) + LittleEndian32(0) + LittleEndian32(frames) + LittleEndian32(finalBlocks) + LittleEndian32(0);
}

std::string NewHeader(uint32_t descriptorLength, uint32_t frames, uint32_t blocksPerFrame, uint32_t finalBlocks) {
    std::string descriptor = "MAC " + Le16(3990) + Le16(0) + LittleEndian32(descriptorLength) + LittleEndian32(24);
    descriptor += std::string(52 - descriptor.size(), '\0');
    descriptor += std::string(descriptorLength - 52, 'd');
    return descriptor + Le16(2000) + Le16(0) + LittleEndian32(blocksPerFrame) + LittleEndian32(finalBlocks) +
           LittleEndian32(frames) + Le16(24) + Le16(2) + LittleEndian32(48000);
}

TEST(Monkey, HeaderLayoutsAndBlocksPerFrame) {
    struct Case {
        const char* name;
        std::string bytes;
        int64_t samples;
        int bits;
        bool valid;
    } cases[] = {
        {"3990, 52-byte descriptor", NewHeader(52, 3, 73728, 1000), 2 * 73728 + 1000, 24, true},
        {"3990, longer descriptor", NewHeader(60, 3, 73728, 1000), 2 * 73728 + 1000, 24, true},
        {"3850 level 4000", OldHeader(3850, 4000, 0, 2, 44100, 3, 10), 2 * 73728 + 10, 16, true},
        {"3850 level 2000", OldHeader(3850, 2000, 0, 2, 44100, 3, 10), 2 * 9216 + 10, 16, true},
        {"3970", OldHeader(3970, 2000, 8, 2, 44100, 3, 10), 2 * 294912 + 10, 24, true},
        {"8-bit flag", OldHeader(3930, 2000, 1, 1, 44100, 1, 10), 10, 8, true},
        {"no frames", OldHeader(3970, 2000, 0, 2, 44100, 0, 10), 0, 16, false},
        {"not MAC", "MAX " + std::string(40, '\0'), 0, 0, false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir / "a.ape";
        WriteFile(file, c.bytes + std::string(1000, 'a'));
        TMonkey ape;
        EXPECT_EQ(ape.ReadFromFile(file), c.valid);
        EXPECT_EQ(ape.IsValid, c.valid);
        if (!c.valid) {
            EXPECT_EQ(ape.Ratio(), 0.0f);
            continue;
        }
        EXPECT_EQ(ape.Samples, c.samples);
        EXPECT_EQ(ape.BitsPerSample, c.bits);
        const double pcm = double(c.samples) * ape.Channels * ape.BitsPerSample / 8 + 44;
        EXPECT_FLOAT_EQ(ape.Ratio(), float(fs::file_size(file) / pcm * 100));
    }
}

TEST(Monkey, FileFromTheProjectsEncoder) {
    const auto mac = testsupport::BuildDir() / "bin" / "mac";
    if (!fs::exists(mac)) GTEST_SKIP() << "no mac encoder built";
    TempDir dir;
    auto file = streamfixtures::Encode(dir, "a.ape", {mac.string(), "{in}", "{out}", "-c2000"}, 1.0, 2, 44100);
    TMonkey ape;
    ASSERT_TRUE(ape.ReadFromFile(file));
    EXPECT_EQ(ape.SampleRate, 44100u);
    EXPECT_EQ(ape.Channels, 2);
    EXPECT_EQ(ape.BitsPerSample, 16);
    EXPECT_EQ(ape.Samples, 44100);
}

} // namespace
} // namespace kelvora
