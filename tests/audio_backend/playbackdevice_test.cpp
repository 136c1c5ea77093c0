#include "audio_backend/playbackdevice.h"

#include "syntheticdecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace kelvora;

namespace {

// A sine of `hz`, or (hz 0) a ramp whose frame i is (i % 1000) / 2000, so
// that a frame's value tells where it came from.
std::unique_ptr<Channel> Tone(int rate, int chans, double hz, int64_t frames) {
    synth::SyntheticDecoder::Signal signal = [rate, hz](int64_t i, int) {
        return hz > 0 ? float(0.5 * std::sin(2 * M_PI * hz * double(i) / rate)) : float(i % 1000) / 2000.0f;
    };
    return std::make_unique<Channel>(std::make_unique<synth::SyntheticDecoder>(rate, chans, frames, signal), 0);
}

std::vector<int16_t> Render(PlaybackDevice& device, int frames) {
    std::vector<int16_t> out(size_t(frames) * 2, 12345);
    device.Render(reinterpret_cast<uint8_t*>(out.data()), frames * 4);
    return out;
}

bool Silent(const std::vector<int16_t>& block) {
    return std::all_of(block.begin(), block.end(), [](int16_t s) { return s == 0; });
}

} // namespace

// Rendering without Init runs the callback's work on this thread alone.
TEST(PlaybackDevice, SpectrumOfAPlayingSinePeaksAtItsBin) {
    struct Case {
        int rate, chans;
    };
    for (Case c : {Case{44100, 2}, Case{22050, 1}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.chans) + " channels");
        auto channel = Tone(c.rate, c.chans, 1000, c.rate);
        PlaybackDevice device; // declared after the channel it borrows
        ASSERT_TRUE(device.Play(*channel));
        const auto block = Render(device, 3000);
        EXPECT_FALSE(Silent(block));
        for (size_t i = 0; i < block.size(); i += 2) ASSERT_EQ(block[i], block[i + 1]) << "frame " << i / 2;

        const auto bins = device.GetFFT();
        const int expected = int(std::lround(1000.0 * PlaybackDevice::kFftSize / 44100)); // 23
        const int peak = int(std::max_element(bins.begin(), bins.end()) - bins.begin());
        EXPECT_EQ(peak, expected);
        EXPECT_NEAR(bins[peak], 0.5, 0.06); // amplitude 0.5
        for (int k = 0; k < PlaybackDevice::kFftBins; ++k)
            if (std::abs(k - peak) > 4) {
                ASSERT_LT(bins[k], 0.01) << "bin " << k;
            }
    }
}

TEST(PlaybackDevice, PauseResumeStopAndTheChannelState) {
    auto channel = Tone(44100, 2, 440, 44100);
    PlaybackDevice device;
    ASSERT_TRUE(device.Play(*channel));
    EXPECT_EQ(device.State(), ActiveState::Playing);
    EXPECT_FALSE(Silent(Render(device, 512)));

    ASSERT_TRUE(device.Pause());
    EXPECT_EQ(device.State(), ActiveState::Paused);
    EXPECT_EQ(channel->IsActive(), ActiveState::Paused);
    const int64_t pausedAt = channel->GetPosition();
    EXPECT_TRUE(Silent(Render(device, 512)));
    EXPECT_EQ(channel->GetPosition(), pausedAt);

    ASSERT_TRUE(device.Resume());
    EXPECT_EQ(channel->IsActive(), ActiveState::Playing);
    EXPECT_FALSE(Silent(Render(device, 4096)));
    EXPECT_GT(channel->GetPosition(), pausedAt);

    device.Stop();
    EXPECT_EQ(device.State(), ActiveState::Stopped);
    EXPECT_EQ(channel->IsActive(), ActiveState::Stopped);
    EXPECT_EQ(device.Current(), nullptr);
    const int64_t stoppedAt = channel->GetPosition();
    EXPECT_TRUE(Silent(Render(device, 512)));
    EXPECT_EQ(channel->GetPosition(), stoppedAt);
    EXPECT_FALSE(device.Pause());
    EXPECT_FALSE(device.Resume());
}

TEST(PlaybackDevice, SeekDropsWhatWasConvertedAhead) {
    auto channel = Tone(44100, 2, 0, 44100);
    PlaybackDevice device;
    ASSERT_TRUE(device.Play(*channel));
    Render(device, 700);
    ASSERT_TRUE(device.SetPosition(channel->Seconds2Bytes(0.5))); // frame 22050: ramp value 50
    const auto block = Render(device, 10);
    EXPECT_EQ(block[0], int16_t(std::lrint(50 / 2000.0 * 32768)));
    EXPECT_EQ(block[2], int16_t(std::lrint(51 / 2000.0 * 32768)));
}

TEST(PlaybackDevice, EndsAfterTheLastFrameAndAnEndHandlerMayStopOnTheAudioThread) {
    for (bool stopInHandler : {false, true}) {
        SCOPED_TRACE(stopInHandler ? "handler stops" : "handler records");
        auto channel = Tone(44100, 2, 0, 1000);
        PlaybackDevice device;
        bool endFired = false;
        ASSERT_GT(channel->SetSync(SyncType::End, 0, [&](Channel&) {
            endFired = true;
            if (stopInHandler) device.Stop();
        }), 0);
        ASSERT_TRUE(device.Play(*channel));
        const auto block = Render(device, 1500);
        EXPECT_TRUE(endFired);
        EXPECT_EQ(device.State(), ActiveState::Stopped);
        if (stopInHandler) {
            // Stop takes effect at once, even inside the read.
            EXPECT_EQ(device.Current(), nullptr);
            EXPECT_TRUE(Silent(Render(device, 100)));
        } else {
            // Every frame up to the last reaches the device, then silence.
            EXPECT_EQ(device.Current(), channel.get());
            EXPECT_EQ(block[2 * 999], int16_t(std::lrint(999 / 2000.0 * 32768)));
            EXPECT_TRUE(Silent(std::vector<int16_t>(block.begin() + 2000, block.end())));
        }
    }
}

TEST(PlaybackDevice, DummyDeviceConsumesTheChannelAndStopsWithoutARace) {
    auto channel = Tone(22050, 1, 440, 22050 / 5);
    PlaybackDevice device;
    std::string error;
    ASSERT_TRUE(device.Init(44100, &error)) << error;
    ASSERT_TRUE(device.Play(*channel));
    // The device thread plays in real time; this waits for it to get through
    // 0.2 s of audio, with a deadline far beyond that.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (device.State() != ActiveState::Stopped && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(device.State(), ActiveState::Stopped);
    EXPECT_EQ(channel->GetPosition(), channel->GetLength());
    EXPECT_EQ(channel->IsActive(), ActiveState::Stopped);

    // Once Stop returns the channel may go, while the device thread runs on.
    for (int i = 0; i < 200; ++i) {
        auto borrowed = Tone(48000, 2, 440, 48000);
        ASSERT_TRUE(device.Play(*borrowed));
        if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        device.Stop();
    }
    device.Free();
    device.Free();
    EXPECT_FALSE(device.IsOpen());
}

// What is heard lags behind what the device read: the converted audio still
// waiting and the part of the latest block the device has not played yet,
// by the clock. The spectrum is that of what is heard.
TEST(PlaybackDevice, LatencyAndTheSpectrumFollowWhatIsHeard) {
    using namespace std::chrono;
    constexpr int rate = 44100;
    // 2048 frames of silence, then a 1 kHz sine.
    synth::SyntheticDecoder::Signal signal = [](int64_t i, int) {
        return i < 2048 ? 0.0f : float(0.5 * std::sin(2 * M_PI * 1000 * double(i) / rate));
    };
    auto channel = std::make_unique<Channel>(std::make_unique<synth::SyntheticDecoder>(rate, 2, rate, signal), 0);
    PlaybackDevice device;
    steady_clock::time_point now{};
    device.SetClock([&] { return now; });
    ASSERT_TRUE(device.Play(*channel));
    EXPECT_EQ(device.LatencySeconds(), 0.0);
    Render(device, 4096);
    const int64_t waiting = channel->GetPosition() / 4 - 4096; // read ahead into the stream
    auto peak = [&] {
        const auto bins = device.GetFFT();
        return *std::max_element(bins.begin(), bins.end());
    };
    auto after = [&](double frames) { now += duration_cast<nanoseconds>(duration<double>(frames / rate)); };
    const double frame = 1.0 / rate;
    EXPECT_NEAR(device.LatencySeconds(), double(waiting + 4096) / rate, 2 * frame);
    EXPECT_LT(peak(), 0.01); // nothing heard yet
    after(2048);
    EXPECT_NEAR(device.LatencySeconds(), double(waiting + 2048) / rate, 2 * frame);
    EXPECT_LT(peak(), 0.01); // the silence is being heard
    after(1024);
    EXPECT_NEAR(peak(), 0.5, 0.06); // now the sine
    after(rate);
    EXPECT_NEAR(device.LatencySeconds(), double(waiting) / rate, frame / 2);
    // A seek is heard at once.
    Render(device, 4096);
    ASSERT_TRUE(device.SetPosition(0));
    EXPECT_EQ(device.LatencySeconds(), 0.0);
}
