#include "audio_backend/programencoder.h"
#include "audio_backend/flacseektable.h"
#include "audio_backend/wavfileencoder.h"

#include "support/flaclayout.h"
#include "support/testsupport.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstring>
#include <sstream>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

using namespace kelvora;
using testsupport::TempDir;

namespace {

// A name that a shell would split, expand or cut short.
const std::string kHostileName = "-lead \"quoted\" $HOME; rm x `id` Grüße.out";

std::vector<float> Sine(int frames, int chans, double hz, int rate) {
    std::vector<float> s(size_t(frames) * chans);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < chans; ++c)
            s[size_t(i) * chans + c] = float(0.6 * std::sin(2 * M_PI * hz * (c + 1) * i / rate));
    return s;
}

} // namespace

TEST(ProgramEncoder, ProgramReceivesTheWavStreamUnderAnUnchangedName) {
    TempDir dir;
    const auto out = dir / kHostileName;
    const ChannelInfo info{44100, 2, 0, SampleFormat::Float32, 0};
    const auto pcm = Sine(1000, 2, 440, 44100);
    std::string error;
    auto enc = MakeProgramEncoder(CommandLine{"tee", {out.string()}}, 24, info, &error);
    ASSERT_TRUE(enc) << error;
    enc->Consume(pcm.data(), uint32_t(pcm.size() * 4), info);
    EXPECT_TRUE(enc->IsActive());
    enc->Stop(); // waits for tee to exit, so the file is complete here
    EXPECT_FALSE(enc->IsActive());

    std::string expected = WavHeader(44100, 2, 24, 0xFFFFFFFFu);
    EXPECT_EQ(expected.substr(4, 4), "\xFF\xFF\xFF\xFF");
    EXPECT_EQ(expected.substr(40, 4), "\xFF\xFF\xFF\xFF");
    AppendIntegerPcm(pcm.data(), uint32_t(pcm.size() * 4), SampleFormat::Float32, 24, expected);
    ASSERT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(testsupport::ReadFile(out), expected);
}

TEST(ProgramEncoder, FlacOutputDecodesToTheSameSamples) {
    TempDir dir;
    const auto out = dir / ("flac " + kHostileName + ".flac");
    const ChannelInfo info{48000, 2, 0, SampleFormat::Float32, 0};
    const auto pcm = Sine(48000 / 2, 2, 997, 48000);
    std::string error;
    auto enc = MakeProgramEncoder(CommandLine{"flac", {"--silent", "-f", "-o", out.string(), "-"}}, 16, info, &error);
    ASSERT_TRUE(enc) << error;
    // Blocks of the size a conversion reads.
    for (size_t at = 0; at < pcm.size(); at += 4800) {
        const size_t n = std::min<size_t>(4800, pcm.size() - at);
        enc->Consume(pcm.data() + at, uint32_t(n * 4), info);
        ASSERT_TRUE(enc->IsActive());
    }
    enc->Stop();

    std::string ints;
    AppendIntegerPcm(pcm.data(), uint32_t(pcm.size() * 4), SampleFormat::Float32, 16, ints);
    std::vector<int16_t> expected(ints.size() / 2);
    std::memcpy(expected.data(), ints.data(), ints.size());
    EXPECT_EQ(testsupport::DecodeS16(out), expected);
    const auto facts = testsupport::FfProbe(out);
    EXPECT_EQ(facts.sampleRate, 48000);
    EXPECT_EQ(facts.channels, 2);
}

// flac told the exact length, more than it gets (an upper bound), nothing
// (a stream of unknown length) or more than a WAV header holds: once the
// seek points beyond the end are trimmed, its file has the seek table and
// (but where the bound passes 20 minutes) the padding of the file flac makes
// of a WAV file with the right length, and the same samples.
TEST(ProgramEncoder, FlacIsSizedForTheLengthItGets) {
    TempDir dir;
    const int rate = 8000;
    const ChannelInfo info{rate, 1, 0, SampleFormat::Float32, 0};
    const auto pcm = Sine(25 * rate, 1, 440, rate); // seek points at 0, 10 and 20 s
    std::string ints;
    AppendIntegerPcm(pcm.data(), uint32_t(pcm.size() * 4), SampleFormat::Float32, 16, ints);
    const auto ref = dir / "ref.flac";
    testsupport::Run({"flac", "-s", "-f", "-o", ref.string(), "-"},
                     WavHeader(rate, 1, 16, uint32_t(ints.size())) + ints);
    const testsupport::FlacLayout expected = testsupport::ReadFlacLayout(ref);
    ASSERT_EQ(expected.points.size(), 3u);
    const std::string expectedPcm = testsupport::RunOk({"flac", "-s", "-dc", ref.string()}).out;

    struct Case {
        const char* name;
        int64_t framesAtMost;
        bool paddingForReal;
    };
    for (const Case& c : {Case{"exact", int64_t(pcm.size()), true}, Case{"more", int64_t(pcm.size()) + 20 * rate, true},
                          Case{"unknown", -1, true}, Case{"beyond WAV (RF64)", (int64_t{1} << 31) + 1, false}}) {
        SCOPED_TRACE(c.name);
        const auto out = dir / (std::string(c.name) + ".flac");
        std::string error;
        auto enc = MakeFlacEncoder(CommandLine{"flac", {"--silent", "-f", "-o", out.string(), "-"}}, 16, info, &error,
                                   c.framesAtMost);
        ASSERT_TRUE(enc) << error;
        for (size_t at = 0; at < pcm.size(); at += 4800)
            enc->Consume(pcm.data() + at, uint32_t(std::min<size_t>(4800, pcm.size() - at) * 4), info);
        enc->Stop();
        ASSERT_TRUE(enc->Succeeded()) << enc->FailureReason();
        ASSERT_TRUE(TrimFlacSeekTable(out, &error)) << error;
        const testsupport::FlacLayout layout = testsupport::ReadFlacLayout(out);
        EXPECT_EQ(layout.totalSamples, int64_t(pcm.size()));
        EXPECT_EQ(layout.points, expected.points);
        // What the trimmed points took is padding now.
        if (c.paddingForReal) {
            EXPECT_NEAR(layout.paddingBytes, expected.paddingBytes, 64);
        }
        EXPECT_EQ(testsupport::RunOk({"flac", "-s", "-dc", out.string()}).out, expectedPcm);
    }
}

TEST(ProgramEncoder, MissingProgramGivesNull) {
    std::string error;
    EXPECT_FALSE(MakeProgramEncoder(CommandLine{"no-such-encoder-kelvora", {"-"}}, 16,
                                    ChannelInfo{44100, 2, 0, SampleFormat::Float32, 0}, &error));
    EXPECT_NE(error.find("no-such-encoder-kelvora"), std::string::npos);
}

TEST(ProgramEncoder, ProgramEndingMidStreamMakesItInactive) {
    // head leaves after 1000 bytes; the writes that follow must neither hang
    // nor raise SIGPIPE in this process.
    const ChannelInfo info{44100, 2, 0, SampleFormat::Int16, 0};
    std::vector<int16_t> block(32768, 1000);
    auto enc = MakeProgramEncoder(CommandLine{"head", {"-c", "1000"}}, 16, info);
    ASSERT_TRUE(enc);
    int blocks = 0;
    while (enc->IsActive() && blocks < 2000) {
        enc->Consume(block.data(), uint32_t(block.size() * 2), info);
        ++blocks;
    }
    EXPECT_FALSE(enc->IsActive());
    EXPECT_LT(blocks, 2000);
    enc->Consume(block.data(), uint32_t(block.size() * 2), info); // ignored once inactive
    enc->Stop();
}

TEST(ProgramEncoder, ProgramThatExitsWellBeforeReadingEverythingDidNotSucceed) {
    // The whole stream fits in the pipe, so every write succeeds; head still
    // leaves most of it unread and exits with 0.
    const ChannelInfo info{44100, 2, 0, SampleFormat::Int16, 0};
    std::vector<int16_t> block(8192, 1000);
    auto enc = MakeProgramEncoder(CommandLine{"head", {"-c", "1000"}}, 16, info);
    ASSERT_TRUE(enc);
    enc->Consume(block.data(), uint32_t(block.size() * 2), info);
    enc->Stop();
    EXPECT_FALSE(enc->Succeeded());

    auto whole = MakeProgramEncoder(CommandLine{"cat", {}}, 16, info); // reads everything
    ASSERT_TRUE(whole);
    whole->Consume(block.data(), uint32_t(block.size() * 2), info);
    whole->Stop();
    EXPECT_TRUE(whole->Succeeded());
}

// A program told the length (flac) may exit as soon as it has read it all:
// that is its normal end, also while the encoder is still open. Audio
// beyond the announced length would be lost, and fails the encoder.
TEST(ProgramEncoder, AProgramToldTheLengthMayEndOnceItHasReadIt) {
    const ChannelInfo info{8000, 1, 0, SampleFormat::Int16, 0};
    const std::vector<int16_t> block(1000, 1000);
    // head takes the 44-byte header and the 2000 bytes announced, then exits.
    auto enc = MakeProgramEncoder(CommandLine{"head", {"-c", "2044"}}, 16, info, nullptr, 1000);
    ASSERT_TRUE(enc);
    enc->Consume(block.data(), uint32_t(block.size() * 2), info);
    auto& program = static_cast<ProgramEncoder&>(*enc);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (program.WaitStatus() == -1 && std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(enc->IsActive()); // reaps the program once it has ended
        std::this_thread::yield();
    }
    EXPECT_TRUE(WIFEXITED(program.WaitStatus()));
    EXPECT_TRUE(enc->IsActive());
    enc->Stop();
    EXPECT_TRUE(enc->Succeeded());

    auto over = MakeProgramEncoder(CommandLine{"cat", {}}, 16, info, nullptr, 999);
    ASSERT_TRUE(over);
    over->Consume(block.data(), uint32_t(block.size() * 2), info);
    EXPECT_FALSE(over->IsActive());
    over->Stop();
    EXPECT_FALSE(over->Succeeded());
}

// A program that never reads is asked to stop (SIGTERM, so that it can
// remove its temporaries); one that ignores that is killed after the grace time.
TEST(ProgramEncoder, ProgramThatStopsReadingIsGivenUpAndStopDoesNotHang) {
    const ChannelInfo info{44100, 2, 0, SampleFormat::Int16, 0};
    const struct {
        CommandLine command;
        int signal;
    } cases[] = {
        {{"sleep", {"600"}}, SIGTERM},
        {{"sh", {"-c", "trap '' TERM; while :; do sleep 0.1; done"}}, SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.program);
        auto enc = ProgramEncoder::Start(c.command, 16, info, std::chrono::milliseconds(50), nullptr);
        ASSERT_TRUE(enc);
        std::vector<int16_t> block(1 << 21); // 4 MiB: larger than any pipe buffer (at most 1 MiB)
        enc->Consume(block.data(), uint32_t(block.size() * 2), info);
        EXPECT_FALSE(enc->IsActive());
        const auto start = std::chrono::steady_clock::now();
        enc->Stop(); // neither reads nor exits on its own
        EXPECT_LT(std::chrono::steady_clock::now() - start, ProgramEncoder::kTerminateGrace + std::chrono::seconds(2));
        ASSERT_TRUE(WIFSIGNALED(enc->WaitStatus()));
        EXPECT_EQ(WTERMSIG(enc->WaitStatus()), c.signal);
    }
}

TEST(ProgramEncoder, ProgramInheritsOnlyItsStandardDescriptors) {
    TempDir dir;
    // No O_CLOEXEC on purpose, and far above what ls opens for itself.
    const int null = open("/dev/null", O_RDONLY);
    const int leaked = fcntl(null, F_DUPFD, 40);
    close(null);
    ASSERT_GE(leaked, 40);
    const auto listing = dir / "fds.txt";
    auto enc = MakeProgramEncoder(
        CommandLine{"sh", {"-c", "exec ls /proc/self/fd > \"$1\"", "sh", listing.string()}}, 16,
        ChannelInfo{8000, 1, 0, SampleFormat::Int16, 0});
    ASSERT_TRUE(enc);
    enc->Stop();
    close(leaked);
    // ls sees 0, 1, 2 and the folder it is reading, nothing of ours.
    std::vector<std::string> fds;
    std::istringstream lines(testsupport::ReadFile(listing));
    for (std::string line; std::getline(lines, line);) fds.push_back(line);
    EXPECT_LE(fds.size(), 4u) << testsupport::ReadFile(listing);
    EXPECT_EQ(std::count(fds.begin(), fds.end(), std::to_string(leaked)), 0);
}

// A program that never exits once its input has ended is killed at the
// exit time-out, and a wait the hook gives up ends at once; either way the
// encoder has failed and says why.
TEST(ProgramEncoder, AProgramThatNeverExitsIsKilled) {
    const ChannelInfo info{44100, 2, 0, SampleFormat::Float32, 0};
    const auto pcm = Sine(441, 2, 440, 44100);
    const CommandLine lingering{"sh", {"-c", "cat >/dev/null; echo still here >&2; exec sleep 100"}};
    struct Case {
        const char* name;
        std::function<bool()> hook;
        const char* reason;
    };
    int pumps = 0;
    const Case cases[] = {
        {"time-out", [&] { return ++pumps > 0; }, "sh did not exit within 0 s after its input ended: still here"},
        {"given up", [] { return false; }, "sh was stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto enc = ProgramEncoder::Start(lingering, 16, info, std::chrono::milliseconds(60000), &error,
                                         -1, std::chrono::milliseconds(300));
        ASSERT_TRUE(enc) << error;
        enc->SetWaitHook(c.hook);
        enc->Consume(pcm.data(), uint32_t(pcm.size() * 4), info);
        const auto start = std::chrono::steady_clock::now();
        enc->Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(enc->Succeeded());
        EXPECT_NE(enc->FailureReason().find(c.reason), std::string::npos) << enc->FailureReason();
    }
    EXPECT_GT(pumps, 0); // the window was kept alive while it waited
}
