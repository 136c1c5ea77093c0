#include "audio_backend/wmaencoder.h"

#include "support/testsupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace kelvora;
using testsupport::TempDir;

namespace {

// Two seconds of a 440 Hz tone in the sample format the flags ask for.
std::string Tone(int rate, int chans, uint32_t flags) {
    std::string bytes;
    for (int i = 0; i < rate * 2; ++i)
        for (int c = 0; c < chans; ++c) {
            const double v = 0.5 * std::sin(2 * M_PI * 440 * i / rate);
            if (flags & wmaflags::SampleFloat) {
                const float f = float(v);
                bytes.append(reinterpret_cast<const char*>(&f), 4);
            } else if (flags & wmaflags::Sample8Bits) {
                bytes += char(uint8_t(128 + std::lrint(v * 127)));
            } else {
                const int16_t s = int16_t(std::lrint(v * 32767));
                bytes.append(reinterpret_cast<const char*>(&s), 2);
            }
        }
    return bytes;
}

} // namespace

TEST(WmaEncoder, OutputDecodesWithTheRightFormatAndDuration) {
    struct Case {
        int rate, chans;
        uint32_t flags, bitrate;
    };
    const Case cases[] = {
        {44100, 2, wmaflags::Standard, 128000},
        {22050, 1, wmaflags::Standard | wmaflags::Sample8Bits, 32000},
        {48000, 2, wmaflags::Standard | wmaflags::SampleFloat, 192000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.chans) + " ch, flags " +
                     std::to_string(c.flags));
        TempDir dir;
        const auto path = dir / "tone Grüße.wma";
        std::string error;
        auto enc = WmaEncodeOpenFile(c.rate, c.chans, c.flags, c.bitrate, path, &error);
        ASSERT_TRUE(enc) << error;
        const std::string pcm = Tone(c.rate, c.chans, c.flags);
        // Odd block sizes that split frames and samples across writes.
        for (size_t at = 0; at < pcm.size(); at += 7777)
            ASSERT_TRUE(enc->Write(pcm.data() + at, uint32_t(std::min<size_t>(7777, pcm.size() - at))));
        EXPECT_TRUE(enc->Close());
        EXPECT_TRUE(enc->Close());

        const auto facts = testsupport::FfProbe(path);
        EXPECT_EQ(facts.codec, "wmav2");
        EXPECT_EQ(facts.sampleRate, c.rate);
        EXPECT_EQ(facts.channels, c.chans);
        const auto decoded = testsupport::DecodeF32(path);
        // The codec delays and pads by up to a frame or two (2048 samples).
        EXPECT_NEAR(double(decoded.size()) / c.chans / c.rate, 2.0, 0.1);
        // The tone survives: its level is near the input's RMS (0.35).
        double sum = 0;
        for (size_t i = decoded.size() / 4; i < decoded.size() * 3 / 4; ++i) sum += double(decoded[i]) * decoded[i];
        EXPECT_NEAR(std::sqrt(sum / double(decoded.size() / 2)), 0.354, 0.05);
    }
}

TEST(WmaEncoder, ListedRatesAllTakeNoiseAndVbrOrProListNone) {
    TempDir dir;
    for (int rate : {8000, 22050, 44100, 48000}) {
        for (int chans : {1, 2}) {
            const auto rates = WmaEncodeGetRates(rate, chans, wmaflags::Standard);
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(chans) + " ch");
            ASSERT_FALSE(rates.empty());
            EXPECT_TRUE(std::is_sorted(rates.begin(), rates.end()));
            // Every rate offered takes a second of full-band noise, the
            // hardest input there is for the frame's byte budget.
            std::vector<int16_t> noise(size_t(rate) * size_t(chans));
            uint32_t seed = 99;
            for (int16_t& sample : noise) sample = int16_t((seed = seed * 1664525u + 1013904223u) >> 16);
            for (uint32_t bitrate : rates) {
                std::string error;
                auto enc = WmaEncodeOpenFile(rate, chans, wmaflags::Standard, bitrate, dir / "probe.wma", &error);
                ASSERT_TRUE(enc) << bitrate << ": " << error;
                EXPECT_TRUE(enc->Write(noise.data(), uint32_t(noise.size() * 2)) && enc->Close())
                    << bitrate << ": " << enc->FailureReason();
            }
        }
    }
    EXPECT_TRUE(WmaEncodeGetRates(96000, 2, wmaflags::Standard).empty()); // wmav2 stops at 48 kHz
    for (uint32_t flags : {wmaflags::Standard | wmaflags::Vbr, wmaflags::Pro, wmaflags::Pro24}) {
        EXPECT_TRUE(WmaEncodeGetRates(44100, 2, flags).empty());
        std::string error;
        EXPECT_FALSE(WmaEncodeOpenFile(44100, 2, flags, 128000, dir / "no.wma", &error));
        EXPECT_NE(error.find("not available"), std::string::npos) << error;
    }
}

TEST(WmaEncoder, UncreatableFileFailsWithItsReason) {
    TempDir dir;
    const auto path = dir / "missing" / "out.wma";
    std::string error;
    EXPECT_FALSE(WmaEncodeOpenFile(44100, 2, wmaflags::Standard, 128000, path, &error));
    EXPECT_EQ(error.rfind("Cannot create file \"" + path.string() + "\". ", 0), 0u) << error;
}

TEST(WmaEncoder, EveryInputSampleComesOutInPlace) {
    // A second of silence with a 50 ms tone at each end: the decoded stream
    // starts with the first tone and still holds the last one.
    for (const int rate : {44100, 22050, 8000}) {
        SCOPED_TRACE(rate);
        TempDir dir;
        const auto path = dir / "edges.wma";
        auto enc = WmaEncodeOpenFile(rate, 1, wmaflags::Standard, 32000, path);
        ASSERT_TRUE(enc);
        const int frames = rate, edge = rate / 20;
        std::string pcm;
        for (int i = 0; i < frames; ++i) {
            const bool loud = i < edge || i >= frames - edge;
            const int16_t s = loud ? int16_t(std::lrint(16000 * std::sin(2 * M_PI * 440 * i / rate))) : 0;
            pcm.append(reinterpret_cast<const char*>(&s), 2);
        }
        ASSERT_TRUE(enc->Write(pcm.data(), uint32_t(pcm.size())));
        ASSERT_TRUE(enc->Close());

        const auto decoded = testsupport::DecodeS16(path);
        ASSERT_GE(decoded.size(), size_t(frames));
        auto rms = [&](int from, int to) {
            double sum = 0;
            for (int i = from; i < to; ++i) sum += double(decoded[size_t(i)]) * decoded[size_t(i)];
            return std::sqrt(sum / (to - from));
        };
        const double toneRms = 16000 / std::sqrt(2.0);
        EXPECT_NEAR(rms(edge / 5, edge * 4 / 5), toneRms, toneRms * 0.2);
        EXPECT_NEAR(rms(frames - edge * 4 / 5, frames - edge / 5), toneRms, toneRms * 0.2);
        EXPECT_LT(rms(edge * 2, frames - edge * 2), toneRms * 0.05);
    }
}
