#pragma once
// ID3v1 (1.0 and 1.1) tag at the end of a file, with the Lyrics3 version 2
// block that may stand right in front of it. Texts are UTF-8 here and
// Windows-1252 in the file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelvora {

class TID3v1 {
public:
    static constexpr int kGenreCount = 148;
    static constexpr uint8_t kNoGenre = 255;
    static constexpr int kTagSize = 128;
    // The largest tail of a file the reader needs: tag, Lyrics3 footer and
    // the largest block a 6-digit size can name.
    static constexpr int64_t kMaxTail = 128 + 15 + 999999;

    TID3v1();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    [[nodiscard]] bool SaveToFile(const std::filesystem::path& path);
    [[nodiscard]] bool RemoveFromFile(const std::filesystem::path& path);

    // Runs the read on the last bytes of a file (at most kMaxTail of them;
    // fewer when the file is shorter). With parseFields false only the
    // presence fields are set.
    void Parse(std::string_view fileTail, bool parseFields = true);
    // The bytes a save appends: the Lyrics3 block when one is due, then the
    // 128-byte tag.
    std::string Render(bool withLyrics3 = true) const;
    std::string RenderTag() const;
    std::string RenderLyrics3() const; // empty when no block is due
    bool Lyrics3Due() const;
    // The block a save writes in place of a file's Lyrics3 v2 block
    // (fileTail: the file's last bytes, block and ID3v1 tag included): a
    // field whose value the object still shows keeps its bytes, fields this
    // class does not know stay, changed ones take the new value and emptied
    // ones go. Empty when no field is left.
    std::string MergeLyrics3(std::string_view fileTail) const;

    // Trailing characters of code 0 to 32 are removed; from 31 characters on
    // the text is kept as the extended value too.
    void SetTitle(std::string_view text);
    void SetArtist(std::string_view text);
    void SetAlbum(std::string_view text);
    void SetComment(std::string_view text);
    void SetYear(std::string_view text); // at most 4 characters kept
    void SetGenre(std::string_view name); // 255 when not in the table
    void SetGenreID(uint8_t id) { GenreID_ = id; }
    void SetTrack(uint8_t track) { Track_ = track; }
    void SetLyrics(std::string_view text) { Lyrics_ = text; }
    void SetAuthor(std::string_view text) { Author_ = text; }
    void SetImage(std::string_view text) { Image_ = text; }

    // Extended value first, else the plain value.
    std::string Title() const { return ExtTitle_.empty() ? Title_ : ExtTitle_; }
    std::string Artist() const { return ExtArtist_.empty() ? Artist_ : ExtArtist_; }
    std::string Album() const { return ExtAlbum_.empty() ? Album_ : ExtAlbum_; }
    std::string Comment() const { return ExtComment_.empty() ? Comment_ : ExtComment_; }
    std::string Genre() const; // empty for an index outside the table

    bool Exists() const { return Exists_; }
    uint8_t VersionID() const { return VersionID_; } // 1 = ID3v1.0, 2 = ID3v1.1
    const std::string& Year() const { return Year_; }
    uint8_t Track() const { return Track_; }
    uint8_t GenreID() const { return GenreID_; }
    const std::string& ExtTitle() const { return ExtTitle_; }
    const std::string& ExtArtist() const { return ExtArtist_; }
    const std::string& ExtAlbum() const { return ExtAlbum_; }
    const std::string& ExtComment() const { return ExtComment_; }
    bool Lyrics3Exists() const { return Lyrics3Exists_; }
    int32_t Lyrics3Size() const { return Lyrics3Size_; }
    const std::string& Lyrics() const { return Lyrics_; }
    const std::string& Author() const { return Author_; }
    const std::string& Image() const { return Image_; }

    int Lyrics3TotalSize() const { return Lyrics3Size_ > 0 ? Lyrics3Size_ + 15 : 0; }
    int TotalSize() const { return Lyrics3TotalSize() + (Exists_ ? kTagSize : 0); }

    // The genre table, index 0 ("Blues") to 147 ("Synthpop").
    static const std::array<std::string_view, kGenreCount>& Genres();
    static std::string_view GenreName(int index); // empty outside the table
    static uint8_t GenreIndex(std::string_view name); // case-insensitive; 255 when none

    const std::string& Error() const { return Error_; }

private:
    void SetText(std::string& plain, std::string& extended, std::string_view text);

    bool Exists_ = false;
    uint8_t VersionID_ = 1;
    std::string Title_, Artist_, Album_, Comment_;
    std::string Year_;
    uint8_t Track_ = 0;
    uint8_t GenreID_ = kNoGenre;
    std::string ExtTitle_, ExtArtist_, ExtAlbum_, ExtComment_;
    bool Lyrics3Exists_ = false;
    int32_t Lyrics3Size_ = 0;
    std::string Lyrics_, Author_, Image_;
    std::string Error_;
};

} // namespace kelvora
