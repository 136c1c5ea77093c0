#pragma once
// Ogg Vorbis and Ogg Opus (and, for reading, FLAC and Speex in Ogg): the identification and comment headers and the sample count
// of the last page. A save writes a new comment header and lays the header
// pages out again; comments it does not write itself are kept after its own.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tags/commentlist.h"
#include "tags/oggpage.h"
#include "tags/tid3v2.h"

namespace kelvora {

class TOggVorbis {
public:
    static constexpr int kNameCount = 9;
    // TITLE, ARTIST, ALBUM, TRACKNUMBER, DATE, GENRE, COMMENT, PERFORMER, DESCRIPTION
    static const std::array<std::string_view, kNameCount>& CommentNames();
    // A comment header larger than this is not loaded (and not rewritten).
    static constexpr int64_t kMaxHeaderBytes = 64 << 20;

    // What a read of the file finds; a save reads it afresh.
    struct FileInfo {
        OggPage FirstPage;
        std::string Identification; // the identification header (Vorbis 30, Opus 19, FLAC 51, Speex 80 bytes)
        OggPage SecondPage;
        std::string CommentStart;   // 7 bytes: 3, "vorbis"
        uint32_t CommentCount = 0;
        std::string Vendor;
        std::array<std::string, kNameCount> Values; // the first comment of each name
        std::vector<std::string> RawComments;       // every comment, raw, in file order
        bool CommentsComplete = false;          // the whole list could be read
        std::string CommentPacket;              // the whole packet
        size_t CommentEnd = 0;                  // E: packet offset after the last comment
        int64_t FileSize = 0;
        uint32_t LastGranule = 0;
        int64_t ID3v2Size = 0;
        int64_t P2 = 0;                         // where the second page begins
    };

    TOggVorbis();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    [[nodiscard]] bool SaveToFile(const std::filesystem::path& path);

    // The comment packet (starting with 3, "vorbis") into info.
    static void ParseCommentPacket(std::string_view packet, FileInfo& info);
    // Values, vendor and kept comments of info into the fields of this object.
    void TakeFields(const FileInfo& info);
    // The new comment packet for a file whose current facts are info: the
    // file's comments, with every field this object changed (the six, Track,
    // and any name changed in Comments) in place of the file's values.
    std::string RenderCommentPacket(const FileInfo& info) const;
    // Header pages for the packets, numbered from `like`'s sequence number
    // with its serial; each page takes at most 255 lacing values. The last
    // page gets lastGranule and, when lastFlags has it, the end-of-stream bit.
    static std::string LayOutPages(const std::vector<std::string>& packets, const OggPage& like,
                                   uint64_t lastGranule, uint8_t lastFlags, int& pageCount);
    // The track number of a TRACKNUMBER text ("3/12" gives 3), low 8 bits.
    static uint16_t TrackFromText(std::string_view text);

    float Duration() const;
    uint16_t BitRate() const;
    bool HasID3v2() const { return ID3v2Size > 0; }
    bool IsValid() const;
    std::string ChannelMode() const;

    int64_t FileSize = 0;
    uint8_t Channels = 0;
    int32_t SampleRate = 0;
    uint16_t BitRateNominal = 0;
    int32_t Samples = 0;
    int64_t ID3v2Size = 0;
    std::string Title, Artist, Album, Year, Genre, Comment; // UTF-8
    uint16_t Track = 0;
    std::string VendorString;
    bool Exists = false;
    // Every comment of the last file read, in file order; the fields above
    // show the first comment of their names.
    CommentList Comments;
    TID3v2 ID3v2;

    const std::string& Error() const { return Error_; }

private:
    bool ReadInfo(TTntFileStream& stream, FileInfo& info);
    std::string Error_;
};

} // namespace kelvora
