#pragma once
// The player's window parts on a real session: SDL's disk driver writing
// what reaches the device to a file, and a rig of session, controller and
// widgets.
#include "gui/analyserwidget.h"
#include "gui/playercontroller.h"
#include "gui/seekbarwidget.h"
#include "catalogue/decoderkind.h"
#include "session/convertersession.h"

#include "support/recordingui.h"
#include "support/sessionseam.h"
#include "support/testsupport.h"
#include "support/tonewav.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace playerfixtures {

using namespace kelvora;

constexpr int Rate = testsupport::ToneRate;
using Frame = testsupport::StereoFrame;
using testsupport::Tone;
using testsupport::WriteWav;

// SDL's disk driver for the rig's lifetime: every block the device plays is
// appended to `file`, `delayMs` apart (faster than real time).
class DiskDriver {
public:
    DiskDriver(const std::filesystem::path& file, int delayMs) : file_(file) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", std::to_string(delayMs).c_str(), 1);
    }
    ~DiskDriver() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    int64_t Size() const { return QFileInfo(QString::fromStdString(file_.string())).size(); }
    // Everything written, and the frames that are not silence, in order.
    std::vector<Frame> All() const {
        const std::string bytes = testsupport::ReadFile(file_);
        std::vector<Frame> frames(bytes.size() / 4);
        std::memcpy(frames.data(), bytes.data(), frames.size() * 4);
        return frames;
    }
    // From the first to the last frame that is not silence.
    std::vector<Frame> Trimmed() const {
        const auto all = All();
        size_t first = 0, end = all.size();
        while (first < end && all[first] == 0) ++first;
        while (end > first && all[end - 1] == 0) --end;
        return {all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(end)};
    }
    std::vector<Frame> Audio() const {
        std::vector<Frame> out;
        for (Frame f : All())
            if (f != 0) out.push_back(f);
        return out;
    }

private:
    std::filesystem::path file_;
};

inline Settings QuietSettings(int playMode) {
    Settings settings = DefaultSettings();
    settings.cnorm = false; // the normaliser would change every sample
    settings.playmodecom = playMode;
    return settings;
}

// A session with its player controller and both widgets; with a disk file
// the device plays into it.
struct Rig {
    explicit Rig(int playMode = 0, bool disk = true, int delayMs = 2)
        : driver(disk ? std::make_unique<DiskDriver>(dir / "device.raw", delayMs) : nullptr),
          session(host, QuietSettings(playMode)) {
        deviceError = session.InitPlayback();
        controller = std::make_unique<PlayerController>(session);
        seekBar = std::make_unique<SeekBarWidget>(session);
        analyser = std::make_unique<AnalyserWidget>(session);
        seekBar->resize(Player::DefaultBarWidth, Player::DefaultBarHeight);
        seekBar->show();
        controller->ConnectWidgets(seekBar.get(), analyser.get());
    }
    ~Rig() {
        seekBar.reset();
        analyser.reset();
        controller.reset();
        SessionTestSeam::Device(session).Free(); // the disk file is complete
    }
    int Add(const std::filesystem::path& file) {
        EXPECT_EQ(SessionTestSeam::Rows(session).AddAudioFile(file.string()), AddOutcome::Added) << file;
        return static_cast<int>(session.List().Count()) - 1;
    }
    const Player& player() { return session.Player(); }
    // Waits (events running) until the condition holds.
    template <class F>
    bool WaitFor(F&& condition, int ms = 20000) {
        return QTest::qWaitFor(std::forward<F>(condition), ms);
    }
    bool WaitIdle() {
        return WaitFor([this] { return player().State() == PlayerState::Idle; });
    }
    // Waits until `frames` frames of audio have reached the device.
    bool WaitForFrames(int64_t frames) {
        return WaitFor([&] { return static_cast<int64_t>(driver->Audio().size()) > frames; });
    }

    testsupport::TempDir dir;
    std::unique_ptr<DiskDriver> driver;
    testsupport::RecordingUi host;
    ConverterSession session;
    std::string deviceError;
    std::unique_ptr<PlayerController> controller;
    std::unique_ptr<SeekBarWidget> seekBar;
    std::unique_ptr<AnalyserWidget> analyser;
};

inline std::vector<Frame> Slice(const std::vector<Frame>& v, int64_t from, int64_t to) {
    return {v.begin() + from, v.begin() + to};
}

} // namespace playerfixtures
