#include "playback/seekscale.h"

#include "conversion/pipeline.h"

#include <algorithm>
#include <cmath>

namespace kelvora {

SeekScale::SeekScale(int64_t startBytes, int64_t endBytes, int rate, int frameBytes, int width)
    : start_(std::max<int64_t>(0, startBytes)), end_(std::max(start_, endBytes)), rate_(std::max(0, rate)),
      frameBytes_(std::max(0, frameBytes)) {
    SetWidth(width);
}

SeekScale SeekScale::For(const TAudioItem& entry, const Channel& channel, int width) {
    int64_t start = 0, end = std::max<int64_t>(0, channel.GetLength());
    if (entry.EntryKind == EntryCueTrack) Pipeline::CueTrackBounds(entry, channel, start, end);
    return SeekScale(start, end, channel.GetInfo().freq, channel.FrameBytes(), width);
}

void SeekScale::SetWidth(int width) {
    width_ = std::max(1, width);
    bytesPerPixel_ = 0;
    if (rate_ <= 0 || frameBytes_ <= 0) return;
    const int64_t minimumFrames =
        std::max<int64_t>(1, std::llround(MinimumColumnSeconds * static_cast<double>(rate_)));
    bytesPerPixel_ = std::max((end_ - start_) / width_, minimumFrames * frameBytes_);
}

int64_t SeekScale::ColumnAt(int64_t channelBytes) const {
    if (!Valid()) return 0;
    const int64_t offset = std::clamp(channelBytes, start_, end_) - start_;
    return std::min<int64_t>(offset / bytesPerPixel_, width_ - 1);
}

int64_t SeekScale::BytesAt(int64_t column) const {
    int64_t offset = std::clamp<int64_t>(column, 0, width_ - 1) * bytesPerPixel_;
    // The first whole frame of the column: a channel positions on frames,
    // and rounding down would land in the column before.
    if (frameBytes_ > 0) offset = (offset + frameBytes_ - 1) / frameBytes_ * frameBytes_;
    return std::min(end_, start_ + offset);
}

double SeekScale::SecondsAt(int64_t channelBytes) const {
    if (rate_ <= 0 || frameBytes_ <= 0) return 0;
    const int64_t frames = std::max<int64_t>(0, channelBytes - start_) / frameBytes_;
    return static_cast<double>(frames) / rate_;
}

int64_t SeekScale::BytesOfFileSeconds(double seconds) const {
    if (!std::isfinite(seconds) || rate_ <= 0) return 0;
    return std::llround(std::max(0.0, seconds) * rate_) * frameBytes_;
}

} // namespace kelvora
