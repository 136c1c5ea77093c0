#include "conversion/tscanthread.h"

#include "encoding/uitext.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kelvora {

namespace {
constexpr uint32_t NoLevel = 0xFFFFFFFF;
constexpr uint32_t EndColumn = std::numeric_limits<uint32_t>::max();
} // namespace

void ScanLevels(WaveView& view, ScanHandOver& handOver, const std::atomic<bool>& abandon) {
    if (!view.WaveChannel) return; // nothing opened: nothing to scan or play
    view.ScanStop = false;
    view.Levels.Clear();
    Channel& stream = *view.WaveChannel;
    const int width = view.Levels.Width();
    const int64_t perPixel = std::max<int64_t>(1, view.BytesPerPixel);
    uint32_t lastColumn = 0;
    int64_t index = 0;
    uint32_t maxL = 0, maxR = 0;
    while (!view.ScanStop && !abandon) {
        const uint32_t level = stream.GetLevel();
        // No reading (the end, or a stream that gives nothing) adds no peak
        // and counts as the end, so the loop cannot spin on a dead stream.
        const bool ended = level == NoLevel || stream.IsActive() != ActiveState::Playing;
        if (level != NoLevel) {
            maxL = std::max(maxL, level & 0xFFFF);
            maxR = std::max(maxR, level >> 16);
        }
        uint32_t column = EndColumn;
        if (!ended) {
            int64_t pos = stream.GetPosition();
            if (view.IsCueTrack) pos -= view.TrackStartBytes;
            column = static_cast<uint32_t>(std::clamp<int64_t>(pos / perPixel, 0, EndColumn - 1));
        }
        if (column > lastColumn) {
            ++index;
            if (index < width) view.Levels.Set(static_cast<int>(index), maxL, maxR);
            maxL = maxR = 0;
            if (column >= static_cast<uint32_t>(width)) break;
            lastColumn = column;
        }
        const int64_t percent = width > 0 ? static_cast<int64_t>(column) * 100 / width : 0;
        handOver.ScanStatus(Fill(UiText("Engine", "Scan File's Peak %1% Please Wait"), {std::to_string(percent)}));
    }
    if (abandon) return;
    handOver.ScanStatus(UiText("Engine", "Welcome to use Brimtone"));
    handOver.ScanFinished();
}

TScanThread::TScanThread(WaveView& view, ScanHandOver& handOver)
    : thread_([this, &view, &handOver] {
          ScanLevels(view, handOver, abandon_);
          finished_ = true;
      }) {}

TScanThread::~TScanThread() {
    abandon_ = true;
    if (thread_.joinable()) thread_.join();
}

void TScanThread::Wait() {
    if (thread_.joinable()) thread_.join();
}

} // namespace kelvora
