#include <gtest/gtest.h>

#include <filesystem>

#include "streamfixtures.h"
#include "tags/toptimfrog.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using tagfixtures::Bytes;
using tagfixtures::LittleEndian32;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Ofr(uint64_t length, int sampleType, int channelMode, uint32_t rate, int compression) {
    return "OFR " + LittleEndian32(15) + LittleEndian32(uint32_t(length)) +
           Bytes({int(length >> 32) & 0xFF, int(length >> 40) & 0xFF, sampleType, channelMode}) + LittleEndian32(rate) +
           Bytes({5, 0, compression});
}

TEST(OptimFrog, HeaderFieldsAndValidity) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
        int bits;
        int channels;
        int64_t samples;
    } cases[] = {
        {"float stereo", Ofr(88200, 8, 1, 44100, 10), true, -32, 2, 44100},
        {"16-bit mono, 48-bit length", Ofr((1ull << 32) + 4, 2, 0, 44100, 10), true, 16, 1, (1ll << 32) + 4},
        {"sample type 11", Ofr(100, 11, 0, 44100, 10), false, 0, 1, 100},
        {"channel mode 2", Ofr(100, 2, 2, 44100, 10), false, 16, 3, 25},
        {"compression 80", Ofr(100, 2, 0, 44100, 80), false, 16, 1, 100},
        {"rate 0", Ofr(100, 2, 0, 0, 10), false, 16, 1, 100},
        {"channel mode 200", Ofr(100, 2, 200, 44100, 10), false, 16, 201, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir / "a.ofr";
        WriteFile(file, c.bytes + std::string(500, 'o'));
        TOptimFrog ofr;
        ASSERT_TRUE(ofr.ReadFromFile(file));
        EXPECT_EQ(ofr.IsValid(), c.valid);
        EXPECT_EQ(ofr.BitsPerSample(), c.bits);
        EXPECT_EQ(ofr.Channels(), c.channels);
        EXPECT_EQ(ofr.Samples(), c.samples);
        if (c.valid)
            EXPECT_FLOAT_EQ(ofr.Ratio(), float(fs::file_size(file) / (double(c.samples) * c.channels * std::abs(c.bits) / 8 + 44) * 100));
        else
            EXPECT_EQ(ofr.Ratio(), 0.0f);
    }
    auto other = dir / "b.ofr";
    WriteFile(other, "ORF " + std::string(40, '\0'));
    TOptimFrog ofr;
    EXPECT_FALSE(ofr.ReadFromFile(other));
}

} // namespace
} // namespace kelvora
