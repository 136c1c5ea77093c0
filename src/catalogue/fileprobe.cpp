#include "catalogue/fileprobe.h"

#include "catalogue/decoderkind.h"
#include "encoding/uitext.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace kelvora {

namespace fs = std::filesystem;

std::string UnreadableReason(const fs::path& file) {
    // Without blocking: a FIFO would wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return Fill(UiText("Engine", "Cannot open %1: %2"), {file.string(), std::strerror(errno)});
}

bool FileProbe::ProbeFile(const std::string& ext, const fs::path& path, ProbeResult& result) {
    channel_.reset();
    result = ProbeResult{};
    // Only a regular file (or a link to one): opening a FIFO would wait for
    // a writer for ever, and a device or a folder is no audio file.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    DecoderKind kind = KindOfExtension(ext);
    channel_ = OpenChannel(kind, path, ChannelPurpose::Probe);
    if (!channel_ && kind == kinds::Mp4) {
        kind = kinds::Alac;
        channel_ = OpenChannel(kind, path, ChannelPurpose::Probe);
    }
    if (!channel_) return false;
    result.Kind = kind;
    const int64_t length = channel_->GetLength();
    if (length < 0) return false;
    result.Duration = channel_->Bytes2Seconds(length);
    const ChannelInfo info = channel_->GetInfo();
    if (info.freq <= 0 || info.chans <= 0) return false;
    result.SampleRate = info.freq;
    result.Channels = info.chans;
    result.Bits = info.origres;
    result.Codec = info.codec;
    channel_.reset();
    return true;
}

TAudioItem WholeFileItem(const std::string& fileName, const ProbeResult& probed) {
    TAudioItem item;
    item.EntryKind = EntryWholeFile;
    item.Kind = probed.Kind;
    item.FileName = fileName;
    item.Duration = probed.Duration;
    item.SampleRate = probed.SampleRate;
    item.Bits = probed.Bits;
    item.Channels = probed.Channels;
    item.Codec = probed.Codec;
    return item;
}

std::string FormatSize(int64_t bytes) {
    if (bytes <= 1024) return std::to_string(bytes) + " Bytes";
    if (bytes <= 1048576) return std::to_string(bytes / 1024) + " KB";
    if (bytes <= 1073741824) return std::to_string(bytes / 1048576) + " MB";
    return std::to_string(bytes / 1073741824) + " GB";
}

std::string FileSizeText(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return {};
    const auto size = fs::file_size(absolute, ec);
    if (ec) return {};
    return FormatSize(static_cast<int64_t>(size));
}

std::string CdTrackSizeText(double duration) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f MB", duration * 176400.0 / 1048576.0);
    return text;
}

std::string LengthText(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
    // Whole seconds of the time rounded to the millisecond; hours wrap at a day.
    const auto millis = static_cast<int64_t>(std::llround(seconds * 1000.0));
    const int64_t whole = millis / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>((whole / 3600) % 24),
                  static_cast<int>((whole / 60) % 60), static_cast<int>(whole % 60));
    return text;
}

std::string InfoText(int32_t sampleRate, int32_t channels, int32_t bits, const std::string& codec) {
    return "Sampele Rate:" + std::to_string(sampleRate) + " Hz,Channel:" + std::to_string(channels) +
           ",BPS:" + (bits == 0 ? std::string("undefined") : std::to_string(bits) + "bit") +
           (codec.empty() ? std::string() : ",Codec:" + codec);
}

std::string SizeTextFor(DecoderKind kind, double duration, const fs::path& path) {
    return kind == kinds::CdTrack ? CdTrackSizeText(duration) : FileSizeText(path);
}

} // namespace kelvora
