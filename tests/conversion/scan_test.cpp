#include "conversion/scanmailbox.h"
#include "conversion/tscanthread.h"
#include "conversion/waveview.h"

#include "modefixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kelvora;
using modefixtures::Probed;
using testsupport::TempDir;

namespace {

constexpr int BarWidth = 500;
constexpr int64_t FramesPer20ms = 882; // at 44.1 kHz

// Records the hand-over on the scan thread; read after the thread has ended.
struct RecordingHandOver : ScanHandOver {
    void ScanStatus(const std::string& text) override { statuses.push_back(text); }
    void ScanFinished() override {
        ++finished;
        statusesAtFinish = statuses.size();
    }
    std::vector<std::string> statuses;
    int finished = 0;
    size_t statusesAtFinish = 0;
};

// What the bar should hold for samples[from, to) of a stereo 16-bit decode:
// column k + 1 has the peaks of the k-th 20 ms reading, column 0 and the
// columns past the last reading stay 0.
std::vector<std::pair<uint32_t, uint32_t>> ExpectedColumns(const std::vector<int16_t>& samples, int64_t from,
                                                           int64_t to) {
    std::vector<std::pair<uint32_t, uint32_t>> columns(BarWidth, {0, 0});
    int column = 1;
    for (int64_t block = from; block < to && column < BarWidth; block += FramesPer20ms, ++column) {
        for (int64_t f = block; f < std::min(to, block + FramesPer20ms); ++f) {
            columns[column].first = std::max<uint32_t>(columns[column].first, std::abs(int(samples[2 * f])));
            columns[column].second = std::max<uint32_t>(columns[column].second, std::abs(int(samples[2 * f + 1])));
        }
    }
    return columns;
}

void ExpectLevels(const WaveView& view, const std::vector<std::pair<uint32_t, uint32_t>>& expected) {
    for (int i = 0; i < BarWidth; ++i) {
        ASSERT_EQ(view.Levels.Left(i), expected[i].first) << "column " << i;
        ASSERT_EQ(view.Levels.Right(i), expected[i].second) << "column " << i;
    }
}

// A stereo WAV whose left channel ramps up and whose right ramps down, so
// that any reading past a range's end shows in its peak.
void WriteRampWav(const std::filesystem::path& file, int64_t frames) {
    std::string data;
    for (int64_t f = 0; f < frames; ++f) {
        const int16_t left = static_cast<int16_t>(f % 30000), right = static_cast<int16_t>(-(f % 30000));
        data.append(reinterpret_cast<const char*>(&left), 2);
        data.append(reinterpret_cast<const char*>(&right), 2);
    }
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string header = "RIFF" + le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(2) +
                               le32(44100) + le32(44100 * 4) + le16(4) + le16(16) + "data" + le32(data.size());
    testsupport::WriteFile(file, header + data);
}

} // namespace

TEST(WaveformScan, TenSecondFileFillsOneColumnPerReading) {
    TempDir dir;
    const auto source = dir / "ten.flac";
    testsupport::MakeSignal(source, 10.0, 44100, 2);
    const auto samples = testsupport::DecodeS16(source);
    ASSERT_EQ(samples.size(), size_t(441000 * 2));

    WaveView view(BarWidth);
    ASSERT_EQ(view.Open(Probed(source)), "");
    EXPECT_EQ(view.BytesPerPixel, 3528u); // exactly 0.02 s of 16-bit stereo
    RecordingHandOver handOver;
    TScanThread scan(view, handOver);
    // The repaint timer's reads, on this thread while the scan writes.
    uint64_t painted = 0;
    while (!scan.Finished())
        for (int i = 0; i < BarWidth; ++i) painted += view.Levels.Left(i) + view.Levels.Right(i);
    scan.Wait();
    (void)painted;

    // 500 readings reach column 500, past the bar: columns 1..499 hold the
    // first 499 readings.
    ExpectLevels(view, ExpectedColumns(samples, 0, 441000));
    ASSERT_GE(handOver.statuses.size(), 2u);
    EXPECT_EQ(handOver.statuses.front(), "Scan File's Peak 0% Please Wait");
    EXPECT_EQ(handOver.statuses[handOver.statuses.size() - 2], "Scan File's Peak 99% Please Wait");
    EXPECT_EQ(handOver.statuses.back(), "Welcome to use Brimtone");
    EXPECT_EQ(handOver.finished, 1);
    EXPECT_EQ(handOver.statusesAtFinish, handOver.statuses.size()); // Play comes after the last text
}

TEST(WaveformScan, CueTrackCountsFromItsStartAndStopsAtItsEnd) {
    TempDir dir;
    const auto source = dir / "image.wav";
    WriteRampWav(source, 441000);
    const auto samples = testsupport::DecodeS16(source);

    // A track from 2 s (CD frame 150) to 5.1067 s (frame 383): its last
    // reading is cut short by the end, 294 frames into the next 20 ms.
    const TAudioItem track = modefixtures::CueTrackOf(Probed(source), 150, 233);
    const int64_t from = 150 * 588, to = 383 * 588;

    WaveView view(BarWidth);
    ASSERT_EQ(view.Open(track), "");
    EXPECT_EQ(view.TrackStartBytes, from * 4);
    EXPECT_EQ(view.TrackEndBytes, to * 4);
    EXPECT_EQ(view.BytesPerPixel, 3528u); // the track's span / 500 is below 0.02 s
    RecordingHandOver handOver;
    TScanThread(view, handOver).Wait();

    EXPECT_TRUE(view.ScanStop);
    EXPECT_EQ(view.WaveChannel->GetPosition(), to * 4); // nothing of the next track was read
    ExpectLevels(view, ExpectedColumns(samples, from, to));
    EXPECT_NE(view.Levels.Left(156), 0u); // the short last reading has its column
    EXPECT_EQ(view.Levels.Left(157), 0u);
    EXPECT_EQ(handOver.finished, 1);
}

TEST(WaveformScan, ShortFileFillsTheLeftOfTheBarAndHandsOverThroughTheMailbox) {
    TempDir dir;
    const auto source = dir / "short.wav";
    testsupport::MakeSignal(source, 4.99, 44100, 2); // 249 readings and a short one
    const auto samples = testsupport::DecodeS16(source);
    const int64_t frames = static_cast<int64_t>(samples.size() / 2);

    WaveView view(BarWidth);
    ASSERT_EQ(view.Open(Probed(source)), "");
    EXPECT_EQ(view.BytesPerPixel, 3528u);
    int wakes = 0;
    ScanMailbox mailbox([&wakes] { ++wakes; });
    TScanThread(view, mailbox).Wait();

    const auto expected = ExpectedColumns(samples, 0, frames);
    ExpectLevels(view, expected);
    EXPECT_NE(expected[250].first, 0u); // the short tail reading lands in column 250
    EXPECT_EQ(expected[251].first, 0u);

    // The GUI thread gets the latest text only, then the Play command, once.
    RecordingHandOver gui;
    EXPECT_GT(wakes, 250);
    EXPECT_TRUE(mailbox.Deliver(gui));
    EXPECT_EQ(gui.statuses, std::vector<std::string>{"Welcome to use Brimtone"});
    EXPECT_EQ(gui.finished, 1);
    EXPECT_FALSE(mailbox.Deliver(gui));
    EXPECT_EQ(gui.finished, 1);
}

TEST(WaveformScan, OpenFailuresLeaveTheViewClosed) {
    TempDir dir;
    TAudioItem missing;
    missing.EntryKind = EntryWholeFile;
    missing.Kind = kinds::Core;
    missing.FileName = (dir / "gone.wav").string();
    WaveView view(BarWidth);
    EXPECT_EQ(view.Open(missing), "Not Find " + missing.FileName);
    EXPECT_FALSE(view.IsOpen());

    TAudioItem garbage = missing;
    garbage.FileName = (dir / "garbage.wav").string();
    testsupport::WriteFile(garbage.FileName, "not audio at all");
    EXPECT_EQ(view.Open(garbage), "Error creating stream!");
    EXPECT_FALSE(view.IsOpen());
}
