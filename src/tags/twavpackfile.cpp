#include "tags/twavpackfile.h"

#include <array>

#include "encoding/bytefields.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {
constexpr std::array<int32_t, 15> kRates = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                            32000, 44100, 48000, 64000, 88200, 96000, 192000};
// A RIFF walk reads this far into the file (the old header follows the
// format chunk closely).
constexpr int64_t kRiffHead = 64 << 10;
} // namespace

TWAVPackfile::TWAVPackfile() { ResetData(); }

void TWAVPackfile::ResetData() {
    FileSize = 0;
    Channels = 0;
    SampleRate = 0;
    BitsPerSample = 0;
    Samples = 0;
    IsValid = false;
    APEtag.ResetData();
}

bool TWAVPackfile::Parse(std::string_view b, int64_t fileSize) {
    FileSize = fileSize;
    if (b.substr(0, 4) == "wvpk") {
        if (b.size() < 32) return false;
        const uint32_t flags = LE32(b, 24);
        Channels = (flags & 4) ? 1 : 2;
        BitsPerSample = static_cast<int32_t>(((flags & 3) + 1) * 8);
        const uint32_t index = (flags >> 23) & 31;
        SampleRate = index < kRates.size() ? kRates[index] : 44100;
        Samples = LE32(b, 12);
        IsValid = true;
        return true;
    }
    if (b.substr(0, 4) != "RIFF" || b.size() < 12 || b.substr(8, 4) != "WAVE") return false;
    int64_t position = 12;
    bool afterFormat = false;
    while (position < fileSize && position + 8 <= static_cast<int64_t>(b.size())) {
        const auto at = static_cast<size_t>(position);
        std::string_view id = b.substr(at, 4);
        const uint32_t length = LE32(b, at + 4);
        if (length == 0) break;
        if (id == "fmt " && length >= 16) {
            Channels = LE16(b, at + 8 + 2);
            SampleRate = static_cast<int32_t>(LE32(b, at + 8 + 4));
            BitsPerSample = LE16(b, at + 8 + 14);
            IsValid = true;
            afterFormat = true;
            position += 8 + int64_t{length};
            continue;
        }
        if (id == "data" && afterFormat) {
            std::string_view old = b.substr(std::min(b.size(), at + 8), 36);
            if (old.substr(0, 4) != "wvpk") break;
            Channels = (LE16(old, 12) & 1) ? 1 : 2;
            Samples = LE32(old, 16);
            if (SampleRate == 0) SampleRate = 44100;
        }
        break;
    }
    return true;
}

bool TWAVPackfile::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    (void)APEtag.ReadFromFile(path);
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    const int64_t size = stream.Size();
    return Parse(ReadAt(stream, 0, kRiffHead), size);
}

std::string TWAVPackfile::ChannelMode() const {
    return Channels == 1 ? "Mono" : Channels == 2 ? "Stereo" : "Surround";
}

float TWAVPackfile::Ratio() const {
    if (!IsValid) return 0.0f;
    return static_cast<float>(FileSize / (static_cast<double>(Samples) * Channels * BitsPerSample / 8 + 44) * 100);
}

} // namespace kelvora
