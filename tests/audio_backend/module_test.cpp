#include "audio_backend/channel.h"
#include "audio_backend/moduledecoder.h"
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

namespace {

// A four-channel ProTracker module: one looping 32-byte square-wave sample,
// one pattern of 64 rows at speed 3 (60 ms a row, 3.84 s). The note starts
// at row 16 (0.96 s) and is silenced at row 48 (2.88 s).
constexpr double kModSeconds = 3.84;
std::string TinyMod() {
    std::string m(1084, '\0');
    m.replace(0, 4, "tiny");
    const size_t s1 = 20; // first sample header
    m.replace(s1, 6, "square");
    m[s1 + 22] = 0; m[s1 + 23] = 16; // length in words
    m[s1 + 25] = 64;                 // volume
    m[s1 + 26] = 0; m[s1 + 27] = 0;  // loop start
    m[s1 + 28] = 0; m[s1 + 29] = 16; // loop length in words
    for (int i = 1; i < 31; ++i)
        m[20 + i * 30 + 29] = 1;     // unused samples: loop length 1 (none)
    m[950] = 1;                      // song length
    m[951] = 127;
    m.replace(1080, 4, "M.K.");
    std::string pattern(64 * 4 * 4, '\0');
    auto cell = [&](int row, int channel, int sample, int period, int effect, int param) {
        char* c = &pattern[size_t((row * 4 + channel) * 4)];
        c[0] = char((sample & 0xF0) | (period >> 8));
        c[1] = char(period & 0xFF);
        c[2] = char(((sample & 0x0F) << 4) | effect);
        c[3] = char(param);
    };
    cell(0, 1, 0, 0, 0xF, 3);     // speed 3
    cell(16, 0, 1, 428, 0, 0);    // C-2 with the square
    cell(48, 0, 0, 0, 0xC, 0);    // volume 0
    std::string sample;
    for (int i = 0; i < 32; ++i)
        sample += char(i < 16 ? 100 : -100);
    return m + pattern + sample;
}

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
