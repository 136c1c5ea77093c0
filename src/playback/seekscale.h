#pragma once
// How the entry in one opened channel lies on the seek bar: its bounds in
// the channel (a CUE track's exact start and end, or the whole stream), the
// bytes that make one pixel column, and the conversions between channel
// byte positions, seconds and columns. A plain value: it keeps the channel's
// rate and frame size, not the channel.
#include "audio_backend/channel.h"
#include "catalogue/taudioitem.h"

#include <cstdint>

namespace kelvora {

class SeekScale {
public:
    // A column never holds less than this much audio, so that a short entry
    // fills only the left part of the bar instead of stretching.
    static constexpr double MinimumColumnSeconds = 0.02;

    SeekScale() = default;
    // The entry spans [startBytes, endBytes) of a channel of `rate` frames of
    // `frameBytes` bytes a second.
    SeekScale(int64_t startBytes, int64_t endBytes, int rate, int frameBytes, int width);
    // The entry's span in `channel`: a CUE track from the sheet's exact
    // frames, a whole file from the channel's length.
    static SeekScale For(const TAudioItem& entry, const Channel& channel, int width);

    // The bar was resized: the columns are recomputed for the same span.
    void SetWidth(int width);
    int Width() const { return width_; }
    bool Valid() const { return bytesPerPixel_ > 0; }

    int64_t StartBytes() const { return start_; }
    int64_t EndBytes() const { return end_; }
    int64_t BytesPerPixel() const { return bytesPerPixel_; }

    // The column showing a channel position (one outside the entry shows at
    // its nearer end), 0..width - 1.
    int64_t ColumnAt(int64_t channelBytes) const;
    // The first frame at or after the left edge of a column (clamped to the
    // bar), never past the entry's end: where a click on it seeks to.
    int64_t BytesAt(int64_t column) const;
    // Seconds from the entry's start to a channel position.
    double SecondsAt(int64_t channelBytes) const;
    // The channel position of a time counted from the start of the file
    // (split points are), a whole number of frames.
    int64_t BytesOfFileSeconds(double seconds) const;
    // Whether a channel position lies within the entry.
    bool Contains(int64_t channelBytes) const { return channelBytes >= start_ && channelBytes <= end_; }

private:
    int64_t start_ = 0, end_ = 0;
    int rate_ = 0, frameBytes_ = 0, width_ = 0;
    int64_t bytesPerPixel_ = 0;
};

} // namespace kelvora
