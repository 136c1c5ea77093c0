#include "audio_backend/oggopusheader.h"

#include "tags/oggpage.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace kelvora {

namespace {

// A page of the file: its header and its data, checked by its checksum.
struct Page {
    OggPage Header;
    std::string Data;
};

bool ChecksumHolds(std::string_view whole) {
    std::string copy(whole);
    std::fill(copy.begin() + 22, copy.begin() + 26, '\0');
    const uint32_t stored = static_cast<uint8_t>(whole[22]) | static_cast<uint8_t>(whole[23]) << 8 |
                            static_cast<uint8_t>(whole[24]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(whole[25])) << 24;
    return OggPage::Checksum(copy) == stored;
}

// The page at the file's read position; false at the end or on damage.
bool ReadPage(std::ifstream& file, Page& page) {
    std::string head(OggPage::kHeaderSize, '\0');
    if (!file.read(head.data(), OggPage::kHeaderSize)) return false;
    const size_t segments = static_cast<uint8_t>(head[26]);
    head.resize(OggPage::kHeaderSize + segments);
    if (!file.read(head.data() + OggPage::kHeaderSize, static_cast<std::streamsize>(segments)) ||
        !OggPage::Parse(head, page.Header))
        return false;
    page.Data.assign(static_cast<size_t>(page.Header.DataLength()), '\0');
    if (!file.read(page.Data.data(), static_cast<std::streamsize>(page.Data.size()))) return false;
    return ChecksumHolds(head + page.Data);
}

constexpr int64_t kTailBytes = 128 * 1024;

// The granule position of the stream's last page in the file's tail; -1 when none is there.
int64_t LastGranuleOf(std::ifstream& file, uint32_t serial) {
    file.clear();
    file.seekg(0, std::ios::end);
    const int64_t size = file.tellg();
    const int64_t from = std::max<int64_t>(0, size - kTailBytes);
    std::string tail(static_cast<size_t>(size - from), '\0');
    file.seekg(from);
    if (!file.read(tail.data(), static_cast<std::streamsize>(tail.size()))) return -1;
    int64_t granule = -1;
    for (size_t at = tail.find("OggS"); at != std::string::npos; at = tail.find("OggS", at + 1)) {
        OggPage page;
        const std::string_view rest = std::string_view(tail).substr(at);
        if (!OggPage::Parse(rest, page) || page.Serial != serial || page.Granule == OggPage::kNoGranule ||
            static_cast<size_t>(page.TotalLength()) > rest.size() ||
            !ChecksumHolds(rest.substr(0, static_cast<size_t>(page.TotalLength()))))
            continue;
        granule = static_cast<int64_t>(page.Granule);
        at += static_cast<size_t>(page.TotalLength()) - 1;
    }
    return granule;
}

} // namespace

int OpusPacketSamples(std::string_view packet) {
    if (packet.empty()) return 0;
    const int toc = static_cast<uint8_t>(packet[0]);
    const int config = toc >> 3;
    // Frame sizes in 48 kHz samples: SILK 10/20/40/60 ms, hybrid 10/20 ms,
    // CELT 2.5/5/10/20 ms.
    static constexpr int kSilk[4] = {480, 960, 1920, 2880}, kHybrid[2] = {480, 960}, kCelt[4] = {120, 240, 480, 960};
    const int frame = config < 12 ? kSilk[config & 3] : config < 16 ? kHybrid[config & 1] : kCelt[config & 3];
    switch (toc & 3) {
    case 0: return frame;
    case 1:
    case 2: return 2 * frame;
    default: return packet.size() < 2 ? 0 : frame * (static_cast<uint8_t>(packet[1]) & 0x3F);
    }
}

std::optional<int64_t> OggOpusSamples(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    Page page;
    if (!ReadPage(file, page) || !(page.Header.HeaderType & OggPage::kFirst) || page.Data.size() < 19 ||
        page.Data.compare(0, 8, "OpusHead") != 0)
        return std::nullopt;
    const uint32_t serial = page.Header.Serial;
    const int64_t preSkip = static_cast<uint8_t>(page.Data[10]) | static_cast<uint8_t>(page.Data[11]) << 8;

    // Packets by their order in the stream: 0 OpusHead, 1 OpusTags, then
    // audio. Of each audio packet only its first two bytes count.
    int packet = 1;
    std::string pending; // the start of the packet that runs on to the next page
    int64_t samples = 0;  // of the audio packets that end on the pages read
    int64_t firstGranule = -1;
    while (firstGranule < 0) {
        if (!ReadPage(file, page)) return std::nullopt;
        if (page.Header.Serial != serial) continue;
        size_t at = 0;
        bool ended = false;
        for (unsigned char lace : page.Header.Lacing) {
            if (packet >= 2 && pending.size() < 2)
                pending.append(page.Data, at, std::min<size_t>(lace, 2 - pending.size()));
            at += lace;
            if (lace < 255) {
                if (packet >= 2) samples += OpusPacketSamples(pending);
                pending.clear();
                ++packet;
                ended = true;
            }
        }
        if (packet > 2 && ended && page.Header.Granule != OggPage::kNoGranule)
            firstGranule = static_cast<int64_t>(page.Header.Granule);
    }
    const int64_t last = LastGranuleOf(file, serial);
    if (last < 0) return std::nullopt;
    const int64_t start = std::max<int64_t>(0, firstGranule - samples);
    const int64_t length = last - start - preSkip;
    if (length < 0) return std::nullopt;
    return length;
}

} // namespace kelvora
