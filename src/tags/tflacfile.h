#pragma once
// FLAC stream information and the VORBIS_COMMENT block. Every other
// metadata block is kept in memory so that the metadata can be laid out
// again when new comments do not fit the old space. An ID3v2 tag in front of
// the stream is read by the owned TID3v2 and kept by every save.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tags/frontcover.h"
#include "tags/tid3v2.h"

namespace kelvora {

class TFLACfile {
public:
    static constexpr int kFieldCount = 28;
    // Known comment names in the order they are written.
    static const std::array<std::string_view, kFieldCount>& FieldNames();
    static constexpr std::string_view kDefaultVendor = "reference libFLAC 1.1.0 20030126";
    static constexpr int kNewPadding = 4096;

    struct MetaBlock {
        std::string Header; // the 4-byte block header as read
        std::string Data;
        int Type() const { return Header.empty() ? -1 : static_cast<unsigned char>(Header[0]) & 0x7F; }
    };

    // Reads count bytes at a position of the file (fewer at its end).
    using ByteSource = std::function<std::string(int64_t position, int64_t count)>;

    TFLACfile();

    void ResetData(bool stream, bool tags);
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    [[nodiscard]] bool SaveToFile(const std::filesystem::path& path);

    // The structure walk over any byte source: streamStart is where "fLaC"
    // stands (after an ID3v2 tag), fileSize the size of the whole file.
    void ParseStructure(const ByteSource& source, int64_t streamStart, int64_t fileSize, bool parseComments);
    // Fills VendorString, Exists and the fields from comment block data.
    void ParseComments(std::string_view data);
    // The comment block data a save writes.
    std::string RenderComments() const;
    int CommentsWritten() const; // how many comments RenderComments holds

    bool IsValid() const;
    float Duration() const;
    float Ratio() const;
    std::string ChannelMode() const;

    // Known fields by name (case-insensitive); an unknown name reads empty
    // and is not set.
    const std::string& Field(std::string_view name) const;
    void SetField(std::string_view name, std::string_view value);
    // Any name: a known field, else the first comment of that name among
    // ExtraFields. Setting an empty value clears a known field and removes
    // every extra comment of the name; otherwise the first is replaced (or
    // the name added at the end).
    std::string Value(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);
    // The front cover of the PICTURE blocks (else the first picture). A
    // cover set here replaces the one shown at the next save (an empty one
    // removes it); other pictures stay.
    FrontCover Cover() const;
    void SetCover(FrontCover cover) { NewCover_ = std::move(cover), CoverSet_ = true; }

    std::string Header; // 42 bytes: "fLaC", STREAMINFO header and data
    std::filesystem::path FileName;
    int32_t PaddingIndex = 0;
    bool PaddingLast = false;
    int32_t PaddingLength = 0;
    bool ExtraPadding = false;
    int32_t VorbisIndex = 0;
    int64_t VCOffset = 0;
    int32_t TagSize = 0;
    int64_t AudioOffset = 0;
    uint8_t Channels = 0;
    int32_t SampleRate = 0;
    uint8_t BitsPerSample = 0;
    int64_t Samples = 0;
    int64_t FileLength = 0;
    int32_t BitRate = 0;
    std::vector<MetaBlock> MetaBlocksOther;
    std::string VendorString;
    bool Exists = false;
    TID3v2 ID3v2;
    std::array<std::string, kFieldCount> Fields;          // UTF-8, in FieldNames() order
    std::vector<std::pair<std::string, std::string>> ExtraFields; // name (upper case), value

    const std::string& Error() const { return Error_; }

private:
    // Puts the cover set into MetaBlocksOther; false when it was there already.
    bool PlaceCover();
    FrontCover NewCover_;
    bool CoverSet_ = false;
    int64_t StreamStart_ = 0;
    bool Complete_ = false; // the walk read every block it met in full
    std::string Error_;
};

} // namespace kelvora
