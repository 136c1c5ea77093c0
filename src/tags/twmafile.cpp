#include "tags/twmafile.h"

#include <algorithm>

#include "encoding/bytefields.h"
#include "tags/tagio.h"
#include "encoding/textcodec.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {

// The on-disk form of a GUID: the first three groups little-endian.
std::string GuidBytes(uint32_t a, uint16_t b, uint16_t c, uint64_t d) {
    std::string out;
    PutLE32(out, a);
    out += static_cast<char>(b & 0xFF);
    out += static_cast<char>(b >> 8);
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
    for (int i = 7; i >= 0; --i) out += static_cast<char>((d >> (8 * i)) & 0xFF);
    return out;
}

const std::string& HeaderObject() {
    static const std::string id = GuidBytes(0x75B22630, 0x668E, 0x11CF, 0xA6D900AA0062CE6Cull);
    return id;
}
const std::string& FilePropertiesObject() {
    static const std::string id = GuidBytes(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE400C00C205365ull);
    return id;
}
const std::string& StreamPropertiesObject() {
    static const std::string id = GuidBytes(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE600C00C205365ull);
    return id;
}
const std::string& ExtendedContentDescriptionObject() {
    static const std::string id = GuidBytes(0xD2D0A440, 0xE307, 0x11D2, 0x97F000A0C95EA850ull);
    return id;
}

constexpr int64_t kObjectHeader = 24;

} // namespace

TWMAfile::TWMAfile() { ResetData(); }

void TWMAfile::ResetData() {
    Exists = false;
    FileSize = 0;
    Channels = 0;
    SampleRate = 0;
    Duration = 0;
    BitRate = 0;
    AttributeNames.clear();
    AttributeTexts.clear();
}

void TWMAfile::Parse(std::string_view bytes, int64_t fileSize) {
    FileSize = fileSize;
    if (bytes.substr(0, 16) != HeaderObject()) return;
    const uint32_t count = LE32(bytes, 24);
    uint32_t maxBitRate = 0;
    uint32_t averageBytes = 0;
    int64_t start = 30;
    // Every object is at least its 24 header bytes long, so a hostile count
    // or size ends the walk with the bytes at hand.
    for (uint32_t i = 0; i < count && start + kObjectHeader <= static_cast<int64_t>(bytes.size()); ++i) {
        const auto at = static_cast<size_t>(start);
        std::string_view id = bytes.substr(at, 16);
        const uint64_t size = LE64(bytes, at + 16);
        if (id == FilePropertiesObject()) {
            maxBitRate = LE32(bytes, at + 100);
        } else if (id == StreamPropertiesObject()) {
            Channels = LE16(bytes, at + 80);
            SampleRate = static_cast<int32_t>(LE32(bytes, at + 82));
            averageBytes = LE32(bytes, at + 86);
        } else if (id == ExtendedContentDescriptionObject()) {
            std::string_view object = bytes.substr(at, static_cast<size_t>(std::min<uint64_t>(size, bytes.size() - at)));
            uint16_t descriptors = LE16(object, 24);
            size_t pos = 26;
            for (uint16_t k = 0; k < descriptors && pos + 2 <= object.size(); ++k) {
                uint16_t nameLength = LE16(object, pos);
                if (pos + 2 + nameLength + 4 > object.size()) break;
                auto text = [](std::string_view utf16) {
                    std::string value = Utf16ToUtf8(utf16, false);
                    while (!value.empty() && value.back() == '\0') value.pop_back();
                    return value;
                };
                AttributeNames.push_back(text(object.substr(pos + 2, nameLength)));
                pos += 2 + nameLength;
                const uint16_t valueType = LE16(object, pos);
                const uint16_t valueLength = LE16(object, pos + 2);
                AttributeTexts.push_back(valueType == 0 && pos + 4 + valueLength <= object.size()
                                             ? text(object.substr(pos + 4, valueLength))
                                             : std::string());
                pos += 4 + valueLength;
            }
        }
        if (size < kObjectHeader) break;
        if (size > static_cast<uint64_t>(bytes.size())) break;
        start += static_cast<int64_t>(size);
    }
    if (maxBitRate >= 1 && maxBitRate < 320000 && (Channels == 1 || Channels == 2) && SampleRate >= 8000 &&
        SampleRate <= 96000 && averageBytes >= 1 && averageBytes < 40000) {
        Exists = true;
        Duration = static_cast<double>(FileSize) * 8 / maxBitRate;
        BitRate = static_cast<int32_t>(averageBytes * 8 / 1000);
    }
}

bool TWMAfile::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    const int64_t fileSize = stream.Size();
    std::string head = ReadAt(stream, 0, 30);
    // The header object holds all the objects read here; its size is only
    // trusted as far as the file and the read limit go.
    int64_t headerSize = static_cast<int64_t>(LE64(head, 16));
    headerSize = std::clamp<int64_t>(headerSize, 30, std::min<int64_t>(fileSize, kMaxHeaderBytes));
    Parse(ReadAt(stream, 0, headerSize), fileSize);
    return true;
}

std::string TWMAfile::ChannelMode() const {
    return Channels == 1 ? "Mono" : Channels == 2 ? "Stereo" : "Unknown";
}

} // namespace kelvora
