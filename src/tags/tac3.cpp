#include "tags/tac3.h"

#include <array>

#include "encoding/bytefields.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

TAC3::TAC3() { ResetData(); }

void TAC3::ResetData() {
    FileSize = 0;
    SampleRate = 0;
    BitRate = 0;
    Channels = 0;
    BitsPerSample = 0;
    IsValid = false;
}

bool TAC3::Parse(std::string_view b, int64_t fileSize) {
    if (b.size() < 7 || ByteAt(b, 0) != 0x0B || ByteAt(b, 1) != 0x77) return false;
    static constexpr std::array<int32_t, 4> rates = {48000, 44100, 32000, 0};
    static constexpr std::array<int32_t, 19> bitRates = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                                         192, 224, 256, 320, 384, 448, 512, 576, 640};
    static constexpr std::array<int32_t, 8> channels = {2, 1, 2, 3, 3, 4, 4, 5};
    const uint8_t b4 = ByteAt(b, 4);
    SampleRate = rates[b4 >> 6];
    const size_t index = (b4 >> 1) & 31;
    BitRate = index < bitRates.size() ? bitRates[index] : 0;
    Channels = channels[ByteAt(b, 6) >> 5];
    BitsPerSample = 16;
    FileSize = fileSize;
    IsValid = true;
    return true;
}

bool TAC3::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    return Parse(ReadAt(stream, 0, 7), stream.Size());
}

float TAC3::Duration() const {
    return BitRate > 0 ? static_cast<float>(FileSize * 8.0 / 1000 / BitRate) : 0.0f;
}

float TAC3::Ratio() const {
    if (!IsValid) return 0.0f;
    return static_cast<float>(FileSize / (SampleRate * static_cast<double>(Duration()) * Channels * 16 / 8 + 44) * 100);
}

} // namespace kelvora
