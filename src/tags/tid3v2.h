#pragma once
// ID3v2 tag (versions 2.2, 2.3, 2.4) at the start of a file. Reading fills
// a fixed set of text fields; saving writes those fields and keeps every
// other frame of the file's tag unchanged. A 2.4 tag stays 2.4, anything
// else is written as 2.3. Texts are UTF-8 here.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tags/frontcover.h"

namespace kelvora {

class TID3v2 {
public:
    static constexpr int kSlotCount = 19;
    // slots 0..11 and 17.. are written by a save; 12..16 are only read
    static constexpr bool IsWrittenSlot(int slot) { return slot < 12 || slot >= 17; }
    static constexpr int64_t kDefaultTagSize = 4096;
    // Larger tags are not loaded; a save refuses them instead of losing frames.
    static constexpr int64_t kMaxTagSize = 64 << 20;

    struct Frame {
        std::string ID;     // 3 letters (2.2) or 4 letters
        uint16_t Flags = 0; // the two flag bytes, first byte high (0 for 2.2)
        std::string Data;   // the frame data as stored
        bool FromFile = false; // kept from the file's tag (not rendered from a field)
    };

    // The 10-byte header facts.
    struct Header {
        bool Exists = false;
        uint8_t VersionID = 0;
        uint8_t Revision = 0;
        uint8_t Flags = 0;
        int64_t Size = 0; // whole tag with header (and footer); 0 when more than the file holds
    };

    TID3v2();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    [[nodiscard]] bool SaveToFile(const std::filesystem::path& path);

    static Header ParseHeader(std::string_view first10, int64_t fileSize);
    // Reads the fields from the tag bytes (header included; the tag may be cut
    // short). fileSize is that of the whole file, for the size rule.
    void Parse(std::string_view tag, int64_t fileSize);
    // The frames a save writes into a file whose tag bytes are `existing`:
    // every frame of that tag is kept unchanged unless it stands for a field
    // whose value differs from what the tag holds; such fields are written
    // anew. Unlike the field read, this walk honours the extended header and
    // whole-tag unsynchronisation, so that no frame is lost.
    std::vector<Frame> MergeFrames(std::string_view existing, int64_t fileSize) const;
    // A complete tag of the given version (3 or 4), padded with zeros to
    // totalSize bytes when that is larger than the frames need.
    static std::string Render(int version, const std::vector<Frame>& frames, int64_t totalSize = 0);
    // The frames of the fields alone, as a save into an untagged file writes them.
    std::vector<Frame> FieldFrames(int version) const;

    // The text with characters of code 0 to 32 removed at both ends.
    void SetTitle(std::string_view text);
    void SetArtist(std::string_view text);
    void SetAlbum(std::string_view text);
    void SetYear(std::string_view text);
    void SetGenre(std::string_view text);
    void SetComment(std::string_view text);
    void SetTrack(uint16_t track) { Track_ = track; }
    void SetComposer(std::string_view text) { Composer_ = text; }
    void SetEncoder(std::string_view text) { Encoder_ = text; }
    void SetCopyright(std::string_view text) { Copyright_ = text; }
    void SetLanguage(std::string_view text) { Language_ = text; }
    void SetLink(std::string_view text) { Link_ = text; }
    void SetTrackTotal(uint16_t total) { TrackTotal_ = total; }
    void SetDisc(uint16_t disc, uint16_t total) { Disc_ = disc, DiscTotal_ = total; }
    void SetAlbumArtist(std::string_view text);
    // Artists after the first (the further strings of the artist frame).
    void SetMoreArtists(std::vector<std::string> artists) { MoreArtists_ = std::move(artists); }
    // Genres after the first (the further strings of the genre frame).
    void SetMoreGenres(std::vector<std::string> genres) { MoreGenres_ = std::move(genres); }
    void SetCover(FrontCover cover) { Cover_ = std::move(cover); }

    bool Exists() const { return Exists_; }
    uint8_t VersionID() const { return VersionID_; }
    int32_t Size() const { return Size_; }
    const std::string& Title() const { return Title_; }
    const std::string& Artist() const { return Artist_; }
    const std::string& Album() const { return Album_; }
    uint16_t Track() const { return Track_; }
    const std::string& TrackString() const { return TrackString_; }
    const std::string& Year() const { return Year_; }
    const std::string& Genre() const { return Genre_; }
    const std::string& Comment() const { return Comment_; }
    const std::string& Composer() const { return Composer_; }
    const std::string& Encoder() const { return Encoder_; }
    const std::string& Copyright() const { return Copyright_; }
    const std::string& Language() const { return Language_; }
    const std::string& Link() const { return Link_; }
    const std::string& SizeString() const { return SizeString_; }
    uint16_t TrackTotal() const { return TrackTotal_; }
    uint16_t Disc() const { return Disc_; }
    uint16_t DiscTotal() const { return DiscTotal_; }
    const std::string& AlbumArtist() const { return AlbumArtist_; }
    const std::vector<std::string>& MoreArtists() const { return MoreArtists_; }
    const std::vector<std::string>& MoreGenres() const { return MoreGenres_; }
    const FrontCover& Cover() const { return Cover_; } // the front cover (else the first picture)

    const std::string& Error() const { return Error_; }

private:
    bool Exists_ = false;
    uint8_t VersionID_ = 0;
    int32_t Size_ = 0;
    std::string Title_, Artist_, Album_;
    uint16_t Track_ = 0;
    std::string TrackString_;
    std::string Year_, Genre_, Comment_, Composer_, Encoder_, Copyright_, Language_, Link_;
    std::string SizeString_;
    uint16_t TrackTotal_ = 0, Disc_ = 0, DiscTotal_ = 0;
    std::string AlbumArtist_;
    std::vector<std::string> MoreArtists_;
    std::vector<std::string> MoreGenres_;
    FrontCover Cover_;
    std::string Error_;
};

} // namespace kelvora
