#include "conversion/waveview.h"

#include "catalogue/decoderkind.h"
#include "conversion/pipeline.h"
#include "encoding/uitext.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace kelvora {

namespace fs = std::filesystem;

WaveView::WaveView(int barWidth) : Levels(barWidth) {}

void WaveView::Close() {
    WaveChannel.reset();
    IsCueTrack = false;
    TrackStartBytes = TrackEndBytes = 0;
    BytesPerPixel = 0;
}

std::string WaveView::Open(const TAudioItem& entry) {
    Close();
    std::error_code ec;
    if (!fs::exists(fs::path(entry.FileName), ec)) return "Not Find " + entry.FileName;
    auto channel = OpenChannel(entry.Kind, fs::path(entry.FileName), ChannelPurpose::WaveView);
    if (!channel) return UiText("Engine", "Error creating stream!");

    IsCueTrack = entry.EntryKind == EntryCueTrack;
    const int width = std::max(1, BarWidth());
    int64_t span = channel->GetLength();
    if (IsCueTrack) {
        Pipeline::CueTrackBounds(entry, *channel, TrackStartBytes, TrackEndBytes);
        channel->SetPosition(TrackStartBytes);
        ScanStop = false;
        // The sheet's end is exact: the reading that reaches it stops there,
        // so the last column holds no audio of the next track.
        channel->SetSync(SyncType::Pos, TrackEndBytes, [this](Channel& stream) {
            ScanStop = true;
            stream.End();
        });
        span = TrackEndBytes - TrackStartBytes;
    }
    const int64_t minimum = std::max<int64_t>(channel->Seconds2Bytes(0.02), channel->FrameBytes());
    const int64_t perPixel = std::max(span / width, minimum);
    BytesPerPixel = static_cast<uint32_t>(std::min<int64_t>(perPixel, std::numeric_limits<uint32_t>::max()));
    WaveChannel = std::move(channel);
    return {};
}

int64_t WaveView::ColumnBytes(int64_t column) const {
    return std::max<int64_t>(0, column) * static_cast<int64_t>(BytesPerPixel);
}

double WaveView::ColumnSeconds(int64_t column) const {
    return WaveChannel ? WaveChannel->Bytes2Seconds(ColumnBytes(column)) : 0.0;
}

} // namespace kelvora
