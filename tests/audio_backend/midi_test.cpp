#include "audio_backend/channel.h"
#include "audio_backend/mididecoder.h"
#include "audio_backend/openers.h"
#include "audio_backend/soundfonts.h"
#include "decoderfixtures.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kelvora;
using decoderfixtures::ReadFrames;
using decoderfixtures::ReadToEnd;
using decoderfixtures::Rms;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::filesystem::path kTestFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

using decoderfixtures::Be16;
using decoderfixtures::Be32;
using decoderfixtures::Le16;
using decoderfixtures::Le32;

std::string Chunk(const std::string& id, const std::string& body, bool bigEndian) {
    return id + (bigEndian ? Be32(uint32_t(body.size())) : Le32(uint32_t(body.size()))) + body;
}

// Division 480. Track 0: tempo 120 bpm, then 240 bpm from tick 960.
// Track 1: a rest, a piano note at tick 480 (0.5 s) held to 960 (1.0 s),
// a second note from 960 to 1200, end of track at 1440.
// Length: 960 ticks at 120 bpm (1 s) + 480 ticks at 240 bpm (0.25 s).
constexpr double kSmfSeconds = 1.25;
std::string TwoTempoSmf() {
    const std::string tempoTrack = std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7) +      // 500000 us
                                   std::string("\x87\x40\xFF\x51\x03\x03\xD0\x90", 8) +  // +960: 250000 us
                                   std::string("\x00\xFF\x2F\x00", 4);
    const std::string noteTrack = std::string("\x00\xC0\x00", 3) +          // piano
                                  std::string("\x83\x60\x90\x3C\x64", 5) +  // +480 note on C4
                                  std::string("\x83\x60\x3C\x00", 4) +      // +480 off (running status)
                                  std::string("\x00\x40\x64", 3) +          // on E3
                                  std::string("\x81\x70\x80\x40\x00", 5) +  // +240 off
                                  std::string("\x81\x70\xFF\x2F\x00", 5);   // +240 end
    return Chunk("MThd", Be16(1) + Be16(2) + Be16(480), true) + Chunk("MTrk", tempoTrack, true) +
           Chunk("MTrk", noteTrack, true);
}

std::string Rmi(const std::string& smf) {
    return Chunk("RIFF", "RMID" + Chunk("data", smf, false), false);
}

// A well-formed SF2 with no presets at all: notes played with it are silent.
std::string EmptySoundFont() {
    auto terminal = [](const char* name, size_t size) {
        std::string r(size, '\0');
        r.replace(0, std::char_traits<char>::length(name), name);
        return r;
    };
    const std::string info = "INFO" + Chunk("ifil", Le16(2) + Le16(1), false) +
                             Chunk("isng", std::string("EMU8000\0", 8), false) +
                             Chunk("INAM", std::string("Empty\0", 6), false);
    const std::string sdta = "sdta" + Chunk("smpl", std::string(92, '\0'), false);
    const std::string pdta = "pdta" + Chunk("phdr", terminal("EOP", 38), false) +
                             Chunk("pbag", std::string(4, '\0'), false) + Chunk("pmod", std::string(10, '\0'), false) +
                             Chunk("pgen", std::string(4, '\0'), false) + Chunk("inst", terminal("EOI", 22), false) +
                             Chunk("ibag", std::string(4, '\0'), false) + Chunk("imod", std::string(10, '\0'), false) +
                             Chunk("igen", std::string(4, '\0'), false) + Chunk("shdr", terminal("EOS", 46), false);
    return Chunk("RIFF", "sfbk" + Chunk("LIST", info, false) + Chunk("LIST", sdta, false) + Chunk("LIST", pdta, false),
                 false);
}

SoundFontList TestFonts() {
    const FontHandle h = MidiFontInit(kTestFont);
    EXPECT_NE(h, 0u);
    MidiFont f{h, -1, 0};
    EXPECT_TRUE(MidiStreamSetFonts(nullptr, &f, 1));
    return DefaultMidiFonts();
}

using MidiTest = decoderfixtures::FixtureTest;

TEST_F(MidiTest, LengthComesFromTicksAndTempoMap) {
    struct Case { const char* file; std::string bytes; int rate; int expectRate; };
    const Case cases[] = {
        {"a.mid", TwoTempoSmf(), 0, 44100},
        {"b.mid", TwoTempoSmf(), 22050, 22050},
        {"c.rmi", Rmi(TwoTempoSmf()), 48000, 48000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto d = MidiDecoder::Open(Write(c.file, c.bytes), c.rate, {});
        ASSERT_TRUE(d);
        EXPECT_EQ(d->SampleRate(), c.expectRate);
        EXPECT_EQ(d->Channels(), 2);
        EXPECT_EQ(d->LengthFrames(), std::llround(kSmfSeconds * c.expectRate));
        // The stream delivers exactly the length it announced.
        EXPECT_EQ(int64_t(ReadToEnd(*d, 3000).size()), d->LengthFrames() * 2);
    }
}

TEST_F(MidiTest, NotesSoundWhereTheyPlay) {
    auto d = MidiDecoder::Open(Write("a.mid", TwoTempoSmf()), 44100, TestFonts());
    ASSERT_TRUE(d);
    const auto all = ReadToEnd(*d, 1024);
    EXPECT_LT(Rms(all, 44100, 2, 0.0, 0.45), 1e-4); // the opening rest
    EXPECT_GT(Rms(all, 44100, 2, 0.55, 0.95), 2e-3);
    EXPECT_GT(Rms(all, 44100, 2, 1.02, 1.12), 2e-3);
}

TEST_F(MidiTest, SeekThenReadEqualsContinuousRead) {
    auto d = MidiDecoder::Open(Write("a.mid", TwoTempoSmf()), 44100, TestFonts());
    ASSERT_TRUE(d);
    const auto all = ReadToEnd(*d, 777);
    ASSERT_EQ(int64_t(all.size()), d->LengthFrames() * 2);
    // Forward from the end-of-stream position is a restart; then backwards,
    // forwards again across a note onset, and to the very end.
    for (const int64_t target : {int64_t(30001), int64_t(100), int64_t(22050 + 13), d->LengthFrames() - 5}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(d->Seek(target));
        const auto got = ReadFrames(*d, 4000);
        const auto n = std::min<size_t>(got.size(), all.size() - size_t(target) * 2);
        ASSERT_EQ(got.size(), n);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), all.begin() + target * 2));
    }
    EXPECT_FALSE(d->Seek(d->LengthFrames() + 1));
}

TEST_F(MidiTest, MalformedFilesFailToOpen) {
    const std::string smf = TwoTempoSmf();
    std::string smpte = smf;
    smpte[12] = char(0xE7); // -25 fps
    smpte[13] = 40;
    std::string runaway = smf; // the note track's last event claims a long meta body
    runaway[runaway.size() - 1] = char(0x7F);
    struct Case { const char* name; std::string bytes; };
    const Case cases[] = {
        {"empty", ""},
        {"garbage", std::string(300, '\x5A')},
        {"header only", smf.substr(0, 14)},
        {"truncated in a track", smf.substr(0, smf.size() - 9)},
        {"event past its chunk", runaway},
        {"SMPTE time", smpte},
        {"RIFF without data", Chunk("RIFF", "RMID" + Chunk("junk", "xx", false), false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(MidiDecoder::Open(Write("x.mid", c.bytes), 0, {}));
    }
    EXPECT_FALSE(MidiStreamCreateFile(dir_ / "missing.mid", 0, 0));
    // A rate the synthesizer would silently clamp.
    EXPECT_FALSE(MidiDecoder::Open(Write("ok.mid", smf), 192000, {}));
}

TEST_F(MidiTest, SoundFontsThatDoNotLoadAreRefused) {
    std::string font = testsupport::ReadFile(kTestFont);
    EXPECT_EQ(MidiFontInit(dir_ / "missing.sf2"), 0u);
    EXPECT_EQ(MidiFontInit(Write("garbage.sf2", std::string(4096, '\x11'))), 0u);
    EXPECT_EQ(MidiFontInit(Write("cut.sf2", font.substr(0, font.size() / 2))), 0u);
    EXPECT_EQ(MidiFontInit(dir_.path()), 0u);

    // A refused font leaves the default as it was.
    const FontHandle good = MidiFontInit(kTestFont);
    ASSERT_NE(good, 0u);
    MidiFont record{good, -1, 0};
    ASSERT_TRUE(MidiStreamSetFonts(nullptr, &record, 1));
    MidiFont bad{MidiFontInit(dir_ / "missing.sf2"), -1, 0};
    EXPECT_FALSE(MidiStreamSetFonts(nullptr, &bad, 1));
    MidiFont current{};
    ASSERT_EQ(MidiStreamGetFonts(nullptr, &current, 1), 1);
    EXPECT_EQ(current.font, good);
    EXPECT_TRUE(MidiFontFree(good));
    EXPECT_FALSE(MidiFontFree(good));
}

TEST_F(MidiTest, FontSetOnAPlayingStreamTakesEffectAtOnce) {
    TestFonts();
    const FontHandle empty = MidiFontInit(Write("empty.sf2", EmptySoundFont()));
    ASSERT_NE(empty, 0u);
    const auto mid = Write("a.mid", TwoTempoSmf());
    auto playing = MidiStreamCreateFile(mid, flags::StreamDecode | flags::SampleFloat, 0);
    auto other = MidiStreamCreateFile(mid, flags::StreamDecode | flags::SampleFloat, 0);
    ASSERT_TRUE(playing && other);
    EXPECT_EQ(playing->GetLength(), std::llround(kSmfSeconds * 44100) * 8);

    std::vector<float> buf(44100 / 4 * 2);
    ASSERT_EQ(playing->GetData(buf.data(), uint32_t(buf.size() * 4)), int64_t(buf.size() * 4)); // 0.25 s of rest
    MidiFont record{empty, -1, 0};
    ASSERT_TRUE(MidiStreamSetFonts(playing.get(), &record, 1));
    MidiFont reported{};
    ASSERT_EQ(MidiStreamGetFonts(playing.get(), &reported, 1), 1);
    EXPECT_EQ(reported.font, empty);

    // The first note (at 0.5 s) now finds no instrument; the other stream
    // still plays it with the default font.
    auto playAt = [&](Channel& ch) {
        ch.SetPosition(ch.Seconds2Bytes(0.55));
        std::vector<float> out(44100 / 4 * 2);
        ch.GetData(out.data(), uint32_t(out.size() * 4));
        return Rms(out, 44100, 2, 0, 0.25);
    };
    EXPECT_LT(playAt(*playing), 1e-4);
    EXPECT_GT(playAt(*other), 2e-3);
    EXPECT_TRUE(MidiFontFree(empty));
}

// Runs in a freshly started copy of the test program, where no test has
// chosen fonts yet.
TEST(MidiDefaultFont, SystemFontPlaysNewStreams) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    TempDir dir;
    WriteFile(dir / "a.mid", TwoTempoSmf());
    EXPECT_EXIT(
        {
            MidiFont f{};
            const bool one = MidiStreamGetFonts(nullptr, &f, 1) == 1 && f.font != 0;
            auto ch = MidiStreamCreateFile(dir / "a.mid", flags::StreamDecode | flags::SampleFloat, 0);
            std::vector<float> out(44100 * 2);
            const bool sounds = ch && ch->GetData(out.data(), uint32_t(out.size() * 4)) > 0 &&
                                Rms(out, 44100, 2, 0.55, 0.95) > 2e-3;
            std::fprintf(stderr, "font %d, sounds %d\n", int(one), int(sounds));
            std::exit(one && sounds ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "font 1, sounds 1");
}

} // namespace
