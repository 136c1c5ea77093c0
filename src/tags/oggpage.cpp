#include "tags/oggpage.h"

#include <array>

#include "encoding/bytefields.h"
#include "tags/tagio.h"

namespace kelvora {

namespace {

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
            t[i] = r;
        }
        return t;
    }();
    return table;
}

} // namespace

int64_t OggPage::DataLength() const {
    int64_t total = 0;
    for (unsigned char v : Lacing) total += v;
    return total;
}

bool OggPage::Parse(std::string_view bytes, OggPage& page) {
    if (bytes.size() < kHeaderSize || bytes.substr(0, 4) != "OggS") return false;
    size_t count = ByteAt(bytes, 26);
    if (bytes.size() < kHeaderSize + count) return false;
    page.Version = ByteAt(bytes, 4);
    page.HeaderType = ByteAt(bytes, 5);
    page.Granule = LE64(bytes, 6);
    page.Serial = LE32(bytes, 14);
    page.Sequence = LE32(bytes, 18);
    page.Crc = LE32(bytes, 22);
    page.Lacing.assign(bytes.substr(kHeaderSize, count));
    return true;
}

std::string OggPage::RenderHeader(uint32_t crc) const {
    std::string out = "OggS";
    out += static_cast<char>(Version);
    out += static_cast<char>(HeaderType);
    PutLE64(out, Granule);
    PutLE32(out, Serial);
    PutLE32(out, Sequence);
    PutLE32(out, crc);
    out += static_cast<char>(Lacing.size());
    out += Lacing;
    return out;
}

std::string OggPage::Render(std::string_view data) const {
    std::string out = RenderHeader(0);
    out += data;
    uint32_t crc = Checksum(out);
    for (int i = 0; i < 4; ++i) out[22 + static_cast<size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return out;
}

uint32_t OggPage::Checksum(std::string_view bytes, uint32_t crc) {
    const auto& table = CrcTable();
    for (unsigned char c : bytes) crc = (crc << 8) ^ table[((crc >> 24) ^ c) & 0xFF];
    return crc;
}

bool OggPage::Read(TTntFileStream& stream, int64_t position, OggPage& page) {
    std::string head = ReadAt(stream, position, kHeaderSize + 255);
    if (!Parse(head, page)) return false;
    page.Position = position;
    return true;
}

OggPacket OggPage::ReadPacket(TTntFileStream& stream, int64_t pagePosition, int64_t maxBytes,
                                    uint32_t maxSequence) {
    OggPacket packet;
    int64_t position = pagePosition;
    bool first = true;
    uint32_t serial = 0;
    // Positions only grow from page to page, so the walk ends with the file.
    while (true) {
        OggPage page;
        if (!Read(stream, position, page)) return packet;
        if (!first && (page.Serial != serial || !(page.HeaderType & kContinued) || page.Sequence >= maxSequence))
            return packet;
        serial = page.Serial;
        size_t take = 0;
        bool ended = false;
        for (unsigned char v : page.Lacing) {
            take += v;
            if (v < 255) {
                ended = true;
                break;
            }
        }
        if (static_cast<int64_t>(packet.Bytes.size() + take) > maxBytes) return packet;
        std::string data = ReadAt(stream, position + page.HeaderLength(), static_cast<int64_t>(take));
        if (data.size() < take) return packet;
        packet.Bytes += data;
        packet.Pages++;
        packet.LastPage = page;
        packet.EndPosition = position + page.HeaderLength() + static_cast<int64_t>(take);
        if (ended) {
            packet.Complete = true;
            return packet;
        }
        first = false;
        position += page.TotalLength();
    }
}

uint32_t OggPage::LastGranule(TTntFileStream& stream, int64_t fileSize, int windows) {
    for (int k = 1; k <= windows; ++k) {
        int64_t start = fileSize - 241LL * k - 10;
        int64_t shift = 0;
        if (start < 0) {
            shift = -start;
            start = 0;
        }
        std::string window = ReadAt(stream, start, 251 - shift);
        for (int64_t i = 241 - shift; i >= 0; --i) {
            if (static_cast<size_t>(i) + 4 <= window.size() && window.compare(static_cast<size_t>(i), 4, "OggS") == 0) {
                std::string head = ReadAt(stream, start + i, kHeaderSize);
                return static_cast<uint32_t>(LE64(head, 6));
            }
        }
        if (shift > 0) break;
    }
    return 0;
}

} // namespace kelvora
