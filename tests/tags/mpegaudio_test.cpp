#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/testsupport.h"
#include "tagfixtures.h"
#include "tags/tmpegaudio.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using tagfixtures::BigEndian32;
using tagfixtures::Bytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no padding: 417-byte frames.
std::string Frame128(int modeBits = 0x00, const std::string& payloadAt = {}, size_t at = 0) {
    std::string frame = Bytes({0xFF, 0xFB, 0x90, modeBits}) + std::string(413, '\0');
    if (!payloadAt.empty()) frame.replace(at, payloadAt.size(), payloadAt);
    return frame;
}

std::string Frames(int count, int modeBits = 0x00) {
    std::string out;
    for (int i = 0; i < count; ++i) out += Frame128(modeBits);
    return out;
}


TEST(MPEGaudio, FrameSearchOnByteLayouts) {
    const std::string vbri = "VBRI" + Bytes({0, 1, 0, 0, 0, 0}) + BigEndian32(41700) + BigEndian32(100);
    const std::string xing = "Xing" + BigEndian32(3) + BigEndian32(100) + BigEndian32(41700);
    struct Case {
        const char* what;
        std::string bytes;
        bool found;
        int position;
        const char* vbr; // "" when none
    } cases[] = {
        {"plain frames", Frames(10), true, 0, ""},
        {"Xing in stereo at 36", Frame128(0x00, xing, 36) + Frames(9), true, 0, "Xing"},
        {"Xing in mono at 21", Frame128(0xC0, xing, 21) + Frames(9, 0xC0), true, 0, "Xing"},
        {"VBRI in stereo at 36", Frame128(0x00, vbri, 36) + Frames(9), true, 0, "VBRI"},
        {"VBRI in mono is looked for at 21", Frame128(0xC0, vbri, 36) + Frames(9, 0xC0), true, 0, ""},
        {"free format is not recognised", std::string(Bytes({0xFF, 0xFB, 0x00, 0x00})) + std::string(2000, '\0'), false, 0, ""},
        {"a header without a second one", Frame128() + std::string(1000, '\0'), false, 0, ""},
        {"reserved version", Bytes({0xFF, 0xEB, 0x90, 0x00}) + std::string(413, '\0') + Frames(3), true, 417, ""},
        {"100 bytes of junk first", std::string(100, 'j') + Frames(10), true, 100, ""},
        // frame starts above 1729 are never tried: the next buffer (from 3458) finds one
        {"2000 bytes of junk first", std::string(2000, 'j') + Frames(20), true, 2000 + 4 * 417, ""},
        {"nothing but zeros", std::string(9000, '\0'), false, 0, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = dir / "f.mp3";
        WriteFile(file, c.bytes);
        TMPEGaudio mpeg;
        ASSERT_TRUE(mpeg.ReadFromFile(file));
        EXPECT_EQ(mpeg.Frame().Found, c.found);
        if (!c.found) {
            EXPECT_FALSE(mpeg.IsValid());
            EXPECT_EQ(mpeg.Duration(), 0.0f);
            EXPECT_EQ(mpeg.ChannelMode(), "Unknown");
            continue;
        }
        EXPECT_EQ(mpeg.Frame().Position, c.position);
        EXPECT_EQ(mpeg.Frame().Size, 417);
        EXPECT_EQ(mpeg.VBR().ID, c.vbr);
        if (std::string(c.vbr).empty()) {
            EXPECT_EQ(mpeg.BitRate(), 128);
            EXPECT_NEAR(mpeg.Duration(), (c.bytes.size() - c.position) * 8.0 / 128000, 1e-4);
        } else {
            // 100 frames of 417 bytes: 128 kbit/s, 100 * 1152 samples
            EXPECT_EQ(mpeg.VBR().Frames, 100);
            EXPECT_EQ(mpeg.BitRate(), 128);
            EXPECT_NEAR(mpeg.Duration(), 100 * 1152 / 44100.0, 1e-4);
        }
    }
}

TEST(MPEGaudio, FileWithoutFramesClearsItsTags) {
    TempDir dir;
    auto file = dir / "f.mp3";
    WriteFile(file, std::string(5000, '\0') + "TAG" + std::string(30, 'T') + std::string(95, '\0'));
    TMPEGaudio mpeg;
    ASSERT_TRUE(mpeg.ReadFromFile(file));
    EXPECT_FALSE(mpeg.IsValid());
    EXPECT_FALSE(mpeg.ID3v1.Exists());
    EXPECT_EQ(mpeg.ID3v1.Title(), "");
    EXPECT_FALSE(mpeg.ReadFromFile(dir / "missing.mp3"));
}

TEST(MPEGaudio, LameFilesAgainstFfprobe) {
    struct Case {
        const char* what;
        std::vector<std::string> lameArgs;
        int channels, rate;
        int bitRate;          // 0: a VBR file, checked against its byte rate
        const char* mode;
        const char* vbr;
    } cases[] = {
        {"CBR 128 stereo", {"-b", "128", "-m", "s"}, 2, 44100, 128, "Stereo", ""},
        {"CBR 64 mono MPEG-2", {"-b", "64", "-m", "m"}, 1, 22050, 64, "Mono", ""},
        {"CBR 32 MPEG-2.5", {"-b", "32", "-m", "m"}, 1, 11025, 32, "Mono", ""},
        {"VBR joint stereo with Xing", {"-V", "2", "-m", "j"}, 2, 44100, 0, "Joint Stereo", "Xing"},
        {"ABR 96 with Xing", {"--abr", "96", "--resample", "44.1"}, 2, 44100, 0, "Joint Stereo", "Xing"},
        {"CBR 160 without a Xing frame", {"-b", "160", "-t", "-m", "j"}, 2, 32000, 160, "Joint Stereo", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mp3 = tagfixtures::MakeMp3(dir, "a.mp3", c.lameArgs, 2.0, c.channels, c.rate);
        // a 4096-byte ID3v2 tag in front and an ID3v1 tag behind
        TID3v2 id3v2;
        id3v2.SetTitle("t");
        ASSERT_TRUE(id3v2.SaveToFile(mp3));
        TID3v1 id3v1;
        id3v1.SetTitle("t");
        ASSERT_TRUE(id3v1.SaveToFile(mp3));
        const auto probe = testsupport::FfProbe(mp3);

        TMPEGaudio mpeg;
        ASSERT_TRUE(mpeg.ReadFromFile(mp3));
        ASSERT_TRUE(mpeg.IsValid());
        EXPECT_EQ(mpeg.Frame().Position, 4096);
        EXPECT_EQ(mpeg.AudioStart(), 4096);
        EXPECT_EQ(mpeg.AudioEnd(), static_cast<int64_t>(fs::file_size(mp3)) - 128);
        EXPECT_EQ(mpeg.SampleRate(), probe.sampleRate);
        EXPECT_EQ(mpeg.SampleRate(), c.rate);
        EXPECT_EQ(mpeg.ChannelMode(), c.mode);
        EXPECT_EQ(mpeg.VBR().ID, c.vbr);
        EXPECT_EQ(mpeg.ID3v2.Title(), "t");
        EXPECT_EQ(mpeg.ID3v1.Title(), "t");
        if (c.bitRate) {
            EXPECT_EQ(mpeg.BitRate(), c.bitRate);
            int length = TMPEGaudio::FrameLength(mpeg.Frame());
            EXPECT_TRUE(mpeg.Frame().Size == length);
        } else {
            double byteRate = (mpeg.AudioEnd() - mpeg.AudioStart()) * 8.0 / probe.duration / 1000;
            EXPECT_NEAR(mpeg.BitRate(), byteRate, byteRate * 0.03);
        }
        // a CBR duration counts lame's Info frame as audio
        EXPECT_NEAR(mpeg.Duration(), probe.duration, 0.06);
    }
}

TEST(MPEGaudio, FrameLengthAndPaddingFromTheTables) {
    struct Case {
        int b1, b2;
        int length;
    } cases[] = {
        {0xFB, 0x90, 417}, // MPEG-1 Layer III 128k 44.1k: 144 * 128000 / 44100
        {0xFB, 0x92, 418}, // the same with padding
        {0xFD, 0x82, 418}, // MPEG-1 Layer II 128k, padding 1
        {0xFF, 0x42, 143}, // MPEG-1 Layer I 128k: 48 * 128000 / 44100, padding 4
        {0xF3, 0x80, 208}, // MPEG-2 Layer III 64k 22.05k: 72 * 64000 / 22050
        {0xE3, 0x40, 208}, // MPEG-2.5 Layer III 32k 11.025k
    };
    for (const Case& c : cases) {
        const unsigned char header[4] = {0xFF, static_cast<unsigned char>(c.b1), static_cast<unsigned char>(c.b2), 0};
        ASSERT_TRUE(TMPEGaudio::IsFrameHeader(header));
        EXPECT_EQ(TMPEGaudio::FrameLength(TMPEGaudio::DecodeHeader(header)), c.length) << std::hex << c.b1 << " " << c.b2;
    }
}

} // namespace
} // namespace kelvora
