#include <gtest/gtest.h>

#include <filesystem>

#include "streamfixtures.h"
#include "tags/ttta.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(TTA, FileFromFFmpegAlsoBehindAnID3v2Tag) {
    TempDir dir;
    auto file = streamfixtures::Encode(dir, "a.tta", {"ffmpeg", "-v", "error", "-i", "{in}", "{out}"}, 0.5, 2, 44100);
    TTTA tta;
    ASSERT_TRUE(tta.ReadFromFile(file));
    EXPECT_TRUE(tta.IsValid);
    EXPECT_EQ(tta.Channels, 2);
    EXPECT_EQ(tta.BitsPerSample, 16);
    EXPECT_EQ(tta.SampleRate, 44100u);
    EXPECT_EQ(tta.Samples, 22050u);
    EXPECT_FLOAT_EQ(tta.Ratio(), float(fs::file_size(file) / (22050.0 * 2 * 2 + 44) * 100));

    const std::string id3 = "ID3" + tagfixtures::Bytes({3, 0, 0}) + tagfixtures::SyncSafe32(20) + std::string(20, '\0');
    WriteFile(file, id3 + ReadFile(file));
    ASSERT_TRUE(tta.ReadFromFile(file));
    EXPECT_EQ(tta.Samples, 22050u);

    WriteFile(file, "TTA2" + std::string(30, '\0'));
    EXPECT_FALSE(tta.ReadFromFile(file));
    EXPECT_EQ(tta.Ratio(), 0.0f);
}

} // namespace
} // namespace kelvora
