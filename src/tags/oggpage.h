#pragma once
// One Ogg page header (RFC 3533) with its lacing values, the page checksum,
// and the file steps the Ogg readers share: reading a page header, gathering
// a packet across pages, and finding the last granule position.
#include <cstdint>
#include <string>
#include <string_view>

#include "tags/ttntfilestream.h"

namespace kelvora {

class OggPage {
public:
    static constexpr int kHeaderSize = 27;
    static constexpr uint8_t kContinued = 0x01;
    static constexpr uint8_t kFirst = 0x02;
    static constexpr uint8_t kLast = 0x04;
    static constexpr uint64_t kNoGranule = ~uint64_t{0};

    uint8_t Version = 0;
    uint8_t HeaderType = 0;
    uint64_t Granule = 0;
    uint32_t Serial = 0;
    uint32_t Sequence = 0;
    uint32_t Crc = 0;
    std::string Lacing;    // the segment table
    int64_t Position = 0;  // file position of "OggS" (when read from a file)

    int64_t HeaderLength() const { return kHeaderSize + static_cast<int64_t>(Lacing.size()); }
    int64_t DataLength() const;
    int64_t TotalLength() const { return HeaderLength() + DataLength(); }

    // Header and segment table from bytes that start with "OggS"; false when
    // they do not or are too short for the table.
    static bool Parse(std::string_view bytes, OggPage& page);
    // The header with the given checksum field and the segment table.
    std::string RenderHeader(uint32_t crc) const;
    // A whole page over data, with its checksum computed.
    std::string Render(std::string_view data) const;

    // CRC-32, polynomial 0x04C11DB7, MSB first, initial 0, no final inversion;
    // continuing from crc so that a page can be summed in pieces.
    static uint32_t Checksum(std::string_view bytes, uint32_t crc = 0);

    // Reads the page header at position; false when none is there.
    static bool Read(TTntFileStream& stream, int64_t position, OggPage& page);

    // The packet that starts at the data start of the page at pagePosition,
    // followed across continuation pages of the same stream until a lacing
    // value below 255 ends it. Stops (Complete false) at a page that is not
    // there, of another stream, not marked continued, with a sequence number
    // of maxSequence or more, or when the packet would exceed maxBytes.
    static struct OggPacket ReadPacket(TTntFileStream& stream, int64_t pagePosition, int64_t maxBytes,
                                       uint32_t maxSequence = ~uint32_t{0});

    // The low 32 bits of the granule position of the last page: "OggS" is
    // searched backwards in `windows` windows of 251 bytes, window k starting
    // at fileSize - 241k - 10, offsets 241 down to 0; 0 when none is found.
    // kWholePageWindows reach back over the longest page (FLAC in Ogg fills
    // its pages far beyond what Vorbis does).
    static constexpr int kWholePageWindows = (27 + 255 + 255 * 255) / 241 + 2;
    static uint32_t LastGranule(TTntFileStream& stream, int64_t fileSize, int windows = 50);
};

struct OggPacket {
    std::string Bytes;
    bool Complete = false;
    int Pages = 0;           // pages the packet touched
    OggPage LastPage;        // the page on which it ended (or stopped)
    int64_t EndPosition = 0; // file position just after its last byte
};

} // namespace kelvora
