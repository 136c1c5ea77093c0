#include "audio_backend/channel.h"
#include "audio_backend/moduledecoder.h"
#include "support/modulefixture.h"
#include "audio_backend/openers.h"
#include "decoderfixtures.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelvora;
using decoderfixtures::Le16;
using decoderfixtures::Le32;
using decoderfixtures::ReadFrames;
using decoderfixtures::ReadToEnd;
using decoderfixtures::Rms;
using testsupport::kModSeconds;
using testsupport::TinyMod;

namespace {

// An Unreal package (old package version 61) whose one exported "music"
// object holds `module`.
std::string Umx(const std::string& module) {
    auto index = [](size_t v) { // the package format's compact integer, v < 8192
        return v < 64 ? std::string(1, char(v)) : std::string{char(0x40 | (v & 0x3F)), char(v >> 6)};
    };
    const std::string names = std::string("none\0", 5) + Le32(0) + std::string("music\0", 6) + Le32(0) +
                              std::string("tiny\0", 5) + Le32(0);
    const std::string imports = index(0) + index(1) + Le32(0) + index(1); // class "music"
    const std::string object = index(0) + index(0) + index(module.size()) + module; // no properties
    const size_t header = 36;
    const size_t namesAt = header, importsAt = namesAt + names.size(), objectAt = importsAt + imports.size();
    const size_t exportsAt = objectAt + object.size();
    const std::string exports = std::string("\x81") /* -1: the first import */ + index(0) + Le32(0) + index(2) + Le32(0) +
                                index(object.size()) + index(objectAt);
    return Le32(0x9E2A83C1) + Le16(61) + Le16(0) + Le32(0) + Le32(3) + Le32(uint32_t(namesAt)) + Le32(1) +
           Le32(uint32_t(exportsAt)) + Le32(1) + Le32(uint32_t(importsAt)) + names + imports + object + exports;
}

using ModuleTest = decoderfixtures::FixtureTest;

TEST_F(ModuleTest, PrescanGivesTheExactLength) {
    const auto path = Write("tiny.mod", TinyMod());
    for (const auto& file : {path, Write("tiny.umx", Umx(TinyMod()))}) {
        SCOPED_TRACE(file);
        auto d = ModuleDecoder::Open(file, true);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->SampleRate(), 44100);
        EXPECT_EQ(d->Channels(), 2);
        EXPECT_EQ(d->LengthFrames(), std::llround(kModSeconds * 44100));
        EXPECT_EQ(int64_t(ReadToEnd(*d, 1000).size()), d->LengthFrames() * 2);
    }

    auto unscanned = ModuleDecoder::Open(path, false);
    ASSERT_TRUE(unscanned);
    EXPECT_EQ(unscanned->LengthFrames(), -1);

    auto ch = MusicLoad(path, flags::StreamDecode | flags::MusicPrescan | flags::SampleFloat);
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->GetLength(), std::llround(kModSeconds * 44100) * 8);
}

TEST_F(ModuleTest, NoteSoundsWhereItPlays) {
    auto d = ModuleDecoder::Open(Write("tiny.mod", TinyMod()), true);
    ASSERT_TRUE(d);
    const auto all = ReadToEnd(*d, 4096);
    EXPECT_LT(Rms(all, 44100, 2, 0.0, 0.9), 1e-4);
    EXPECT_GT(Rms(all, 44100, 2, 1.0, 2.8), 0.05);
    EXPECT_LT(Rms(all, 44100, 2, 3.0, kModSeconds), 1e-4);
}

TEST_F(ModuleTest, SeekThenReadEqualsContinuousRead) {
    auto d = ModuleDecoder::Open(Write("tiny.mod", TinyMod()), true);
    ASSERT_TRUE(d);
    const auto all = ReadToEnd(*d, 999);
    for (const int64_t target : {int64_t(44100 + 17), int64_t(5), int64_t(2 * 44100 + 1234), d->LengthFrames() - 3}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(d->Seek(target));
        const auto got = ReadFrames(*d, 3000);
        ASSERT_EQ(got.size(), std::min<size_t>(6000, all.size() - size_t(target) * 2));
        EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + target * 2));
    }
    EXPECT_FALSE(d->Seek(d->LengthFrames() + 1));
}

TEST_F(ModuleTest, GarbageFailsAndTruncationNeverCrashes) {
    for (const std::string& bytes : {std::string(), std::string(5000, '\x33'), TinyMod().substr(0, 600)}) {
        EXPECT_FALSE(ModuleDecoder::Open(Write("bad.mod", bytes), true));
    }
    EXPECT_FALSE(MusicLoad(dir_ / "missing.xm", flags::MusicPrescan));
    // Cut inside the pattern or the sample: whether libopenmpt takes what is
    // left is its call, but a stream that opens reads to its stated length.
    const std::string mod = TinyMod();
    for (const size_t cut : {size_t(1084 + 500), mod.size() - 10}) {
        SCOPED_TRACE(cut);
        if (auto d = ModuleDecoder::Open(Write("cut.mod", mod.substr(0, cut)), true)) {
            EXPECT_EQ(int64_t(ReadToEnd(*d, 4096).size()), d->LengthFrames() * 2);
        }
    }
}

} // namespace
