#include "tags/tid3v2.h"

#include <algorithm>
#include <array>

#include "encoding/bytefields.h"
#include "encoding/textcodec.h"
#include "tags/saferewrite.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {

struct SlotIds {
    std::string_view v3; // 2.3 and 2.4
    std::string_view v2;
};

constexpr std::array<SlotIds, TID3v2::kSlotCount> kSlots = {{
    {"TIT2", "TT2"}, {"TPE1", "TP1"}, {"TALB", "TAL"}, {"TRCK", "TRK"}, {"TYER", "TYE"},
    {"TCON", "TCO"}, {"COMM", "COM"}, {"TCOM", "TCM"}, {"TENC", "TEN"}, {"TCOP", "TCR"},
    {"TLAN", "TLA"}, {"WXXX", "WXX"}, {"TDRC", "TOR"}, {"TOPE", "TOA"}, {"TIT1", "TT1"},
    {"TOAL", "TOT"}, {"TSIZ", "TSI"}, {"TPE2", "TP2"}, {"TPOS", "TPA"},
}};

enum Slot { kTitle, kArtist, kAlbum, kTrack, kYear, kGenre, kComment, kComposer, kEncoder,
            kCopyright, kLanguage, kLink, kDate, kOrigArtist, kGroup, kOrigAlbum, kSizeText,
            kAlbumArtist, kDisc };

uint32_t BigEndian(std::string_view b, size_t at, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

uint32_t SyncSafe(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 7) | (static_cast<unsigned char>(b[at + i]) & 0x7F);
    return v;
}

void PutBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutSyncSafe(std::string& out, uint32_t v) {
    for (int shift = 21; shift >= 0; shift -= 7) out += static_cast<char>((v >> shift) & 0x7F);
}

// Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
std::string Resync(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        out += in[i];
        if (static_cast<unsigned char>(in[i]) == 0xFF && i + 1 < in.size() && in[i + 1] == '\0') ++i;
    }
    return out;
}

struct RawFrame {
    std::string_view ID;
    uint16_t Flags = 0;
    std::string_view Data;
    bool Complete = true; // the whole frame lies inside the tag
};

// Walks the frames of a tag body. `limit` is where the walk must stop (tag
// size, file size); a frame that claims more than the bytes at hand yields
// what is there and ends the walk.
template <typename Visit>
void WalkFrames(std::string_view tag, size_t start, int64_t limit, int version, Visit visit) {
    const size_t headerSize = version == 2 ? 6 : 10;
    int64_t pos = static_cast<int64_t>(start);
    while (pos < limit && pos + static_cast<int64_t>(headerSize) <= static_cast<int64_t>(tag.size())) {
        size_t p = static_cast<size_t>(pos);
        RawFrame frame;
        frame.ID = tag.substr(p, version == 2 ? 3 : 4);
        if (frame.ID[0] < 'A' || frame.ID[0] > 'Z') break;
        int64_t size;
        if (version == 2) {
            size = BigEndian(tag, p + 3, 3);
        } else {
            size = version == 4 ? SyncSafe(tag, p + 4) : BigEndian(tag, p + 4, 4);
            frame.Flags = static_cast<uint16_t>(BigEndian(tag, p + 8, 2));
        }
        int64_t dataStart = pos + static_cast<int64_t>(headerSize);
        int64_t available = static_cast<int64_t>(tag.size()) - dataStart;
        frame.Complete = size <= available && dataStart + size <= limit;
        frame.Data = tag.substr(static_cast<size_t>(dataStart), static_cast<size_t>(std::min(size, available)));
        visit(frame);
        if (!frame.Complete) break;
        pos = dataStart + size;
    }
}

// The text of a frame's data as the fields use it: encoding byte first.
std::string PlainText(std::string_view data) {
    std::string text;
    if (!data.empty() && data[0] == 3) {
        // UTF-8 (version 2.4)
        std::string_view bytes = data.substr(1);
        bytes = bytes.substr(0, bytes.find('\0'));
        // Text that claims UTF-8 but is not is read as single-byte text.
        text = IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
        const std::string bom = "\xEF\xBB\xBF"; // as in the UTF-16 encodings: a mark is not text
        for (size_t at; (at = text.find(bom)) != std::string::npos;) text.erase(at, bom.size());
    } else if (!data.empty() && data[0] == 2) {
        // UTF-16 big-endian without a byte-order mark (version 2.4)
        std::string_view units = data.substr(1);
        size_t end = 0;
        while (end + 1 < units.size() && (units[end] != 0 || units[end + 1] != 0)) end += 2;
        text = Utf16ToUtf8(units.substr(0, end), true);
        const std::string bom = "\xEF\xBB\xBF"; // as in encoding 1: a mark is not text
        for (size_t at; (at = text.find(bom)) != std::string::npos;) text.erase(at, bom.size());
    } else if (!data.empty() && data[0] == 1) {
        std::string_view units = data.substr(1);
        bool bigEndian = false;
        if (units.size() >= 2) {
            auto b0 = static_cast<unsigned char>(units[0]), b1 = static_cast<unsigned char>(units[1]);
            if (b0 == 0xFE && b1 == 0xFF) bigEndian = true;
            if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE)) units.remove_prefix(2);
        }
        size_t end = 0;
        while (end + 1 < units.size() && (units[end] != 0 || units[end + 1] != 0)) end += 2;
        text = Utf16ToUtf8(units.substr(0, end), bigEndian);
        // further byte-order marks (one per string of a list) are not text
        const std::string bom = "\xEF\xBB\xBF";
        for (size_t at; (at = text.find(bom)) != std::string::npos;) text.erase(at, bom.size());
    } else {
        std::string_view bytes = data.empty() ? data : data.substr(1);
        bytes = bytes.substr(0, bytes.find('\0'));
        text = Cp1252ToUtf8(bytes);
    }
    return TrimControl(text);
}

// Every string of a text frame (a frame may list several, separated by a
// terminator of its encoding).
std::vector<std::string> PlainTexts(std::string_view data) {
    std::vector<std::string> texts;
    if (data.empty()) return texts;
    const char encoding = data[0];
    std::string_view rest = data.substr(1);
    const bool wide = encoding == 1 || encoding == 2;
    while (!rest.empty()) {
        size_t end = rest.size(), next = rest.size();
        if (wide) {
            for (size_t i = 0; i + 1 < rest.size(); i += 2)
                if (rest[i] == 0 && rest[i + 1] == 0) {
                    end = i, next = i + 2;
                    break;
                }
        } else if (size_t z = rest.find('\0'); z != std::string_view::npos) {
            end = z, next = z + 1;
        }
        std::string text = PlainText(std::string(1, encoding) + std::string(rest.substr(0, end)));
        if (!text.empty()) texts.push_back(std::move(text));
        rest.remove_prefix(next);
    }
    return texts;
}

// Comment and link frames carry a description before the text.
std::string DescribedText(std::string_view data, size_t skip) {
    if (data.empty()) return {};
    char encoding = data[0];
    std::string_view rest = data.size() > skip ? data.substr(skip) : std::string_view{};
    size_t cut = std::string_view::npos;
    if (encoding == 1 || encoding == 2) {
        for (size_t i = 0; i + 1 < rest.size(); i += 2)
            if (rest[i] == 0 && rest[i + 1] == 0) {
                cut = i + 2;
                break;
            }
    } else if (size_t z = rest.find('\0'); z != std::string_view::npos) {
        cut = z + 1;
    }
    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut);
    return PlainText(std::string(1, encoding) + std::string(rest));
}

// Whether a comment or link frame has an empty description (the kind a
// save writes); others (iTunes data, named links) are always kept.
bool HasEmptyDescription(std::string_view data, size_t skip) {
    if (data.size() <= skip) return true;
    std::string_view rest = data.substr(skip);
    bool wide = data[0] == 1 || data[0] == 2;
    if (wide && rest.size() >= 2 &&
        ((rest[0] == '\xFF' && rest[1] == '\xFE') || (rest[0] == '\xFE' && rest[1] == '\xFF')))
        rest.remove_prefix(2);
    if (wide) return rest.size() < 2 || (rest[0] == 0 && rest[1] == 0);
    return rest.empty() || rest[0] == 0;
}

int ParseNumber(std::string_view number) { return std::max(0, DecimalNumber(number, 9)); }

int ParseTrack(const std::string& text) { return ParseNumber(std::string_view(text).substr(0, text.find('/'))); }

// The total after the "/" of a "3/12" text; 0 when there is none.
uint16_t ParseTotal(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return 0;
    return static_cast<uint16_t>(std::min(ParseNumber(std::string_view(text).substr(slash + 1)), 65535));
}

std::string NumberText(uint16_t number, uint16_t total) {
    if (number == 0) return {};
    return std::to_string(number) + (total != 0 ? "/" + std::to_string(total) : std::string());
}

// A picture frame: APIC (encoding, MIME, type, description, data) or the
// 2.2 PIC (encoding, 3-letter format, type, description, data).
bool ParsePicture(std::string_view data, bool v22, FrontCover& cover, int& type) {
    if (data.size() < 2) return false;
    const char encoding = data[0];
    size_t pos = 1;
    FrontCover read;
    if (v22) {
        if (data.size() < 5) return false;
        std::string format = UpperAscii(data.substr(1, 3));
        read.Mime = format == "PNG" ? "image/png" : format == "JPG" ? "image/jpeg" : std::string();
        pos = 4;
    } else {
        const size_t end = data.find('\0', pos);
        if (end == std::string_view::npos) return false;
        read.Mime = std::string(data.substr(pos, end - pos));
        pos = end + 1;
    }
    if (pos >= data.size()) return false;
    type = static_cast<unsigned char>(data[pos++]);
    size_t descEnd = std::string_view::npos;
    if (encoding == 1 || encoding == 2) {
        for (size_t i = pos; i + 1 < data.size(); i += 2)
            if (data[i] == 0 && data[i + 1] == 0) {
                descEnd = i;
                break;
            }
        if (descEnd == std::string_view::npos) return false;
        read.Description = PlainText(std::string(1, encoding) + std::string(data.substr(pos, descEnd - pos)));
        pos = descEnd + 2;
    } else {
        descEnd = data.find('\0', pos);
        if (descEnd == std::string_view::npos) return false;
        read.Description = PlainText(std::string(1, encoding) + std::string(data.substr(pos, descEnd - pos)));
        pos = descEnd + 1;
    }
    read.Data = std::string(data.substr(pos));
    if (read.Mime.empty()) read.Mime = ImageMimeOf(read.Data);
    cover = std::move(read);
    return true;
}

std::string RenderPicture(const FrontCover& cover) {
    std::string out(1, '\0');
    out += Utf8ToLatin1(cover.Mime.empty() ? ImageMimeOf(cover.Data) : cover.Mime);
    out += '\0';
    out += static_cast<char>(kPictureFrontCover);
    out += '\0'; // no description
    return out + cover.Data;
}

int PictureType(std::string_view data) {
    if (data.size() < 2) return -1;
    const size_t end = data.find('\0', 1);
    return end == std::string_view::npos || end + 1 >= data.size() ? -1 : static_cast<unsigned char>(data[end + 1]);
}

// Text frame data: ISO-8859-1 when the text fits, else UTF-16 with a BOM.
// Single-byte frames are read as Windows-1252, so the C1 controls that
// ISO-8859-1 would hold (U+0080..U+009F) go to UTF-16 as well.
std::string EncodeText(std::string_view text) {
    std::string latin = Utf8ToLatin1(text);
    if (FitsLatin1(text) && Cp1252ToUtf8(latin) == text) return std::string(1, '\0') + latin;
    return std::string(1, '\1') + Utf8ToUtf16(text, false, true);
}

// Several strings in one text frame: ISO-8859-1 when all fit, else UTF-16
// with a BOM for each, separated by the encoding's terminator.
std::string EncodeTextList(const std::vector<std::string>& texts) {
    bool latin = true;
    for (const auto& text : texts) latin = latin && EncodeText(text)[0] == '\0';
    std::string out(1, latin ? '\0' : '\1');
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += latin ? std::string(1, '\0') : std::string(2, '\0');
        out += latin ? Utf8ToLatin1(texts[i]) : Utf8ToUtf16(texts[i], false, true);
    }
    return out;
}

} // namespace

TID3v2::TID3v2() { ResetData(); }

void TID3v2::ResetData() {
    Exists_ = false;
    VersionID_ = 0;
    Size_ = 0;
    Title_.clear(), Artist_.clear(), Album_.clear();
    Track_ = 0;
    TrackString_.clear();
    Year_.clear(), Genre_.clear(), Comment_.clear(), Composer_.clear(), Encoder_.clear();
    Copyright_.clear(), Language_.clear(), Link_.clear(), SizeString_.clear();
    TrackTotal_ = Disc_ = DiscTotal_ = 0;
    AlbumArtist_.clear();
    MoreArtists_.clear();
    MoreGenres_.clear();
    Cover_ = {};
}

void TID3v2::SetAlbumArtist(std::string_view text) { AlbumArtist_ = TrimControl(text); }

void TID3v2::SetTitle(std::string_view text) { Title_ = TrimControl(text); }
void TID3v2::SetArtist(std::string_view text) { Artist_ = TrimControl(text); }
void TID3v2::SetAlbum(std::string_view text) { Album_ = TrimControl(text); }
void TID3v2::SetYear(std::string_view text) { Year_ = TrimControl(text); }
void TID3v2::SetGenre(std::string_view text) { Genre_ = TrimControl(text); }
void TID3v2::SetComment(std::string_view text) { Comment_ = TrimControl(text); }

TID3v2::Header TID3v2::ParseHeader(std::string_view first10, int64_t fileSize) {
    Header header;
    if (first10.size() < 10 || first10.substr(0, 3) != "ID3") return header;
    header.Exists = true;
    header.VersionID = static_cast<uint8_t>(first10[3]);
    header.Revision = static_cast<uint8_t>(first10[4]);
    header.Flags = static_cast<uint8_t>(first10[5]);
    int64_t size = int64_t(SyncSafe(first10, 6)) + 10 + ((header.Flags & 0x10) ? 10 : 0);
    header.Size = size > fileSize ? 0 : size;
    return header;
}

void TID3v2::Parse(std::string_view tag, int64_t fileSize) {
    Header header = ParseHeader(tag.substr(0, std::min<size_t>(tag.size(), 10)), fileSize);
    if (!header.Exists) return;
    Exists_ = true;
    VersionID_ = header.VersionID;
    Size_ = static_cast<int32_t>(std::min<int64_t>(header.Size, INT32_MAX));
    const int version = header.VersionID;
    if (version < 2 || version > 4 || header.Size <= 0) return;

    std::array<std::string, kSlotCount> slots;
    std::vector<std::string> comments;
    int coverType = -1;
    WalkFrames(tag, 10, std::min(header.Size, fileSize), version, [&](const RawFrame& frame) {
        std::string data(frame.Data);
        if (version == 3 && (frame.Flags & 0xC0)) return; // compressed or encrypted
        if (version == 4) {
            if (frame.Flags & 0x0C) return; // compressed or encrypted
            if (frame.Flags & 0x02) data = Resync(data);
            if (frame.Flags & 0x01) data.erase(0, std::min<size_t>(4, data.size())); // data length indicator
        }
        if (data.empty() || static_cast<unsigned char>(data[0]) > 3) return;
        if (frame.ID == (version == 2 ? "PIC" : "APIC")) {
            // the front cover wins over any other picture; else the first one
            FrontCover cover;
            int type = -1;
            if (coverType != static_cast<int>(kPictureFrontCover) && ParsePicture(data, version == 2, cover, type) &&
                (coverType < 0 || type == static_cast<int>(kPictureFrontCover))) {
                Cover_ = std::move(cover);
                coverType = type;
            }
            return;
        }
        if (frame.ID == (version == 2 ? kSlots[kComment].v2 : kSlots[kComment].v3)) {
            comments.push_back(data);
            return;
        }
        for (size_t i = 0; i < kSlots.size(); ++i)
            if (frame.ID == (version == 2 ? kSlots[i].v2 : kSlots[i].v3)) slots[i] = data;
    });
    // The main comment is one without a description (others are notes of
    // players and taggers), in English when there is one, else the first;
    // a tag with described comments only shows its first.
    if (!comments.empty()) slots[kComment] = comments.front();
    bool plain = false;
    for (const std::string& data : comments) {
        if (!HasEmptyDescription(data, 4)) continue;
        const bool english = data.size() >= 4 && EqualsIgnoringCase(std::string_view(data).substr(1, 3), "eng");
        if (!plain || english) slots[kComment] = data;
        plain = true;
        if (english) break;
    }

    auto text = [&](int slot) { return PlainText(slots[static_cast<size_t>(slot)]); };
    auto either = [&](int first, int second) {
        std::string value = text(first);
        return value.empty() ? text(second) : value;
    };
    Title_ = either(kTitle, kGroup);
    Artist_ = either(kArtist, kOrigArtist);
    if (const auto artists = PlainTexts(slots[kArtist]); artists.size() > 1 && artists[0] == Artist_)
        MoreArtists_.assign(artists.begin() + 1, artists.end());
    Album_ = either(kAlbum, kOrigAlbum);
    TrackString_ = text(kTrack);
    Track_ = static_cast<uint16_t>(std::min(ParseTrack(TrackString_), 65535));
    TrackTotal_ = ParseTotal(TrackString_);
    const std::string disc = text(kDisc);
    Disc_ = static_cast<uint16_t>(std::min(ParseTrack(disc), 65535));
    DiscTotal_ = ParseTotal(disc);
    AlbumArtist_ = text(kAlbumArtist);
    Year_ = text(kYear);
    if (Year_.empty()) {
        std::string date = text(kDate);
        Year_ = date.substr(0, 4);
    }
    // A 2.3 genre may begin with ID3v1 genre numbers in parentheses.
    auto genreText = [](std::string genre) {
        if (size_t close = genre.rfind(')'); close != std::string::npos) genre.erase(0, close + 1);
        return genre;
    };
    Genre_ = genreText(text(kGenre));
    if (const auto genres = PlainTexts(slots[kGenre]); genres.size() > 1 && genreText(genres[0]) == Genre_)
        for (size_t i = 1; i < genres.size(); ++i) MoreGenres_.push_back(genreText(genres[i]));
    Comment_ = DescribedText(slots[kComment], 4);
    Link_ = DescribedText(slots[kLink], 1);
    Composer_ = text(kComposer);
    Encoder_ = text(kEncoder);
    Copyright_ = text(kCopyright);
    Language_ = text(kLanguage);
    SizeString_ = text(kSizeText);
}

std::vector<TID3v2::Frame> TID3v2::FieldFrames(int version) const {
    std::vector<Frame> frames;
    auto add = [&](std::string_view id, std::string data) { frames.push_back({std::string(id), 0, std::move(data)}); };
    auto addText = [&](int slot, const std::string& value) {
        if (!value.empty()) add(kSlots[static_cast<size_t>(slot)].v3, EncodeText(value));
    };
    addText(kTitle, Title_);
    if (!Artist_.empty()) {
        std::vector<std::string> artists{Artist_};
        artists.insert(artists.end(), MoreArtists_.begin(), MoreArtists_.end());
        add(kSlots[kArtist].v3, artists.size() > 1 ? EncodeTextList(artists) : EncodeText(Artist_));
    }
    addText(kAlbum, Album_);
    addText(kTrack, NumberText(Track_, TrackTotal_));
    // 2.4 has no year frame; its recording time frame carries the year
    if (!Year_.empty()) add(version == 4 ? "TDRC" : "TYER", EncodeText(Year_));
    if (!Genre_.empty()) {
        std::vector<std::string> genres{Genre_};
        genres.insert(genres.end(), MoreGenres_.begin(), MoreGenres_.end());
        add(kSlots[kGenre].v3, genres.size() > 1 ? EncodeTextList(genres) : EncodeText(Genre_));
    }
    if (!Comment_.empty()) {
        std::string text = EncodeText(Comment_);
        std::string data = text.substr(0, 1) + "eng";
        data += text[0] == 0 ? std::string(1, '\0') : std::string("\xFF\xFE\0\0", 4);
        add("COMM", data + text.substr(1));
    }
    addText(kComposer, Composer_);
    addText(kEncoder, Encoder_);
    addText(kCopyright, Copyright_);
    addText(kLanguage, Language_);
    if (!Link_.empty()) add("WXXX", std::string(2, '\0') + Utf8ToLatin1(Link_)); // URLs are ISO-8859-1
    addText(kAlbumArtist, AlbumArtist_);
    addText(kDisc, NumberText(Disc_, DiscTotal_));
    if (!Cover_.Empty()) add("APIC", RenderPicture(Cover_));
    return frames;
}

std::vector<TID3v2::Frame> TID3v2::MergeFrames(std::string_view existing, int64_t fileSize) const {
    Header header = ParseHeader(existing.substr(0, std::min<size_t>(existing.size(), 10)), fileSize);
    const int version = (header.Exists && header.VersionID == 4) ? 4 : 3;

    auto slotOf = [&](std::string_view id) -> int {
        // Either version may hold either year frame (2.3 tags written by
        // some taggers carry TDRC): an edit of the year replaces both.
        if (id == "TDRC") return kYear;
        for (int i = 0; i < kSlotCount; ++i)
            if (IsWrittenSlot(i) && id == kSlots[static_cast<size_t>(i)].v3) return i;
        return -1;
    };

    // Every whole frame of the old tag, found by a walk that honours the
    // extended header and whole-tag unsynchronisation. 2.2 frames cannot be
    // carried into a 2.3 tag unchanged; the fields hold their text.
    std::vector<Frame> candidates;
    if (header.Exists && header.Size > 0 && (header.VersionID == 3 || header.VersionID == 4)) {
        std::string body(existing.substr(0, std::min<int64_t>(header.Size, static_cast<int64_t>(existing.size()))));
        if (version == 3 && (header.Flags & 0x80)) body = body.substr(0, 10) + Resync(std::string_view(body).substr(10));
        size_t start = 10;
        if ((header.Flags & 0x40) && body.size() >= 14) {
            // extended header: 2.3 counts the bytes after its size field, 2.4 the whole
            int64_t extSize = version == 4 ? SyncSafe(body, 10) : int64_t(BigEndian(body, 10, 4)) + 4;
            start = static_cast<size_t>(std::min<int64_t>(10 + extSize, static_cast<int64_t>(body.size())));
        }
        WalkFrames(body, start, static_cast<int64_t>(body.size()), version, [&](const RawFrame& raw) {
            if (raw.Complete) candidates.push_back({std::string(raw.ID), raw.Flags, std::string(raw.Data), true});
        });
    }

    // A field is written anew when its value differs from what the file's
    // tag shows, or when the frames kept would not give it back (a 2.2 tag,
    // a frame cut short).
    TID3v2 shown, keptOnly;
    shown.Parse(existing, fileSize);
    std::string keptTag = Render(version, candidates);
    keptOnly.Parse(keptTag, static_cast<int64_t>(keptTag.size()));
    const std::array<std::pair<const std::string*, std::string (*)(const TID3v2&)>, kSlotCount> fields = {{
        {&Title_, [](const TID3v2& t) { return t.Title_; }},
        {&Artist_, [](const TID3v2& t) { return t.Artist_; }},
        {&Album_, [](const TID3v2& t) { return t.Album_; }},
        {nullptr, nullptr}, // the track number, below
        {&Year_, [](const TID3v2& t) { return t.Year_; }},
        {&Genre_, [](const TID3v2& t) { return t.Genre_; }},
        {&Comment_, [](const TID3v2& t) { return t.Comment_; }},
        {&Composer_, [](const TID3v2& t) { return t.Composer_; }},
        {&Encoder_, [](const TID3v2& t) { return t.Encoder_; }},
        {&Copyright_, [](const TID3v2& t) { return t.Copyright_; }},
        {&Language_, [](const TID3v2& t) { return t.Language_; }},
        {&Link_, [](const TID3v2& t) { return t.Link_; }},
        {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},
        {&AlbumArtist_, [](const TID3v2& t) { return t.AlbumArtist_; }},
        {nullptr, nullptr}, // the disc number, below
    }};
    std::array<bool, kSlotCount> changed{};
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].first) continue;
        const std::string& value = *fields[i].first;
        changed[i] = value != fields[i].second(shown) || (!value.empty() && value != fields[i].second(keptOnly));
    }
    auto numbersDiffer = [](uint16_t a, uint16_t at, const TID3v2& t, bool disc) {
        return disc ? (a != t.Disc_ || at != t.DiscTotal_) : (a != t.Track_ || at != t.TrackTotal_);
    };
    changed[kArtist] = changed[kArtist] || MoreArtists_ != shown.MoreArtists_ ||
                       (!Artist_.empty() && MoreArtists_ != keptOnly.MoreArtists_);
    changed[kGenre] = changed[kGenre] || MoreGenres_ != shown.MoreGenres_ ||
                      (!Genre_.empty() && MoreGenres_ != keptOnly.MoreGenres_);
    changed[kTrack] = numbersDiffer(Track_, TrackTotal_, shown, false) ||
                      (Track_ != 0 && numbersDiffer(Track_, TrackTotal_, keptOnly, false));
    changed[kDisc] = numbersDiffer(Disc_, DiscTotal_, shown, true) ||
                     (Disc_ != 0 && numbersDiffer(Disc_, DiscTotal_, keptOnly, true));
    const bool coverChanged = Cover_ != shown.Cover_ || (!Cover_.Empty() && Cover_ != keptOnly.Cover_);

    std::vector<Frame> frames;
    for (Frame& frame : candidates) {
        // a new front cover replaces the old one (or the picture shown in its stead)
        if (coverChanged && frame.ID == "APIC" &&
            (PictureType(frame.Data) == static_cast<int>(kPictureFrontCover) ||
             (!shown.Cover_.Empty() && frame.Data.ends_with(shown.Cover_.Data))))
            continue;
        int slot = slotOf(frame.ID);
        if (slot >= 0 && changed[static_cast<size_t>(slot)]) {
            bool described = (slot == kComment && !HasEmptyDescription(frame.Data, 4)) ||
                             (slot == kLink && !HasEmptyDescription(frame.Data, 1));
            if (!described) continue; // replaced by the new value below
        }
        frames.push_back(std::move(frame));
    }
    // New values go last: the field read takes the last frame of an id.
    for (Frame& frame : FieldFrames(version)) {
        if (frame.ID == "APIC") {
            if (coverChanged) frames.push_back(std::move(frame));
            continue;
        }
        int slot = frame.ID == "TDRC" ? kYear : slotOf(frame.ID);
        if (slot >= 0 && changed[static_cast<size_t>(slot)]) frames.push_back(std::move(frame));
    }
    return frames;
}

std::string TID3v2::Render(int version, const std::vector<Frame>& frames, int64_t totalSize) {
    std::string body;
    for (const Frame& frame : frames) {
        body += frame.ID;
        uint32_t size = static_cast<uint32_t>(frame.Data.size());
        if (version == 4)
            PutSyncSafe(body, size);
        else
            PutBigEndian(body, size);
        body += static_cast<char>(frame.Flags >> 8);
        body += static_cast<char>(frame.Flags & 0xFF);
        body += frame.Data;
    }
    int64_t size = 10 + static_cast<int64_t>(body.size());
    if (totalSize > size) body.append(static_cast<size_t>(totalSize - size), '\0');
    std::string tag = "ID3";
    tag += static_cast<char>(version);
    tag += std::string(2, '\0');
    PutSyncSafe(tag, static_cast<uint32_t>(body.size()));
    return tag + body;
}

bool TID3v2::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    int64_t fileSize = stream.Size();
    std::string first = ReadAt(stream, 0, 10);
    if (first.size() < 10) return false;
    Header header = ParseHeader(first, fileSize);
    if (!header.Exists) return true;
    Parse(ReadAt(stream, 0, std::min(std::max<int64_t>(header.Size, 10), kMaxTagSize)), fileSize);
    return true;
}

bool TID3v2::SaveToFile(const std::filesystem::path& path) {
    MakeWritable(path);
    TTntFileStream source;
    if (!source.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = source.Error();
        return false;
    }
    const int64_t fileSize = source.Size();
    Header header = ParseHeader(ReadAt(source, 0, 10), fileSize);
    if (header.Size > kMaxTagSize) {
        Error_ = "the tag is too large to be rewritten safely";
        return false;
    }
    std::string existing = header.Exists ? ReadAt(source, 0, std::max<int64_t>(header.Size, 10)) : std::string();
    if (header.Exists && static_cast<int64_t>(existing.size()) < std::min<int64_t>(std::max<int64_t>(header.Size, 10), fileSize)) {
        Error_ = source.Error();
        return false;
    }
    const int version = (header.Exists && header.VersionID == 4) ? 4 : 3;
    std::vector<Frame> frames = MergeFrames(existing, fileSize);
    int64_t needed = 10, kept = 0;
    for (const Frame& frame : frames) {
        needed += 10 + static_cast<int64_t>(frame.Data.size());
        if (frame.FromFile) kept += 10 + static_cast<int64_t>(frame.Data.size());
    }
    // The old space is reused when the new tag fits and leaves no more than
    // the default padding unused; kept frames (pictures) do not count
    // against that padding.
    bool inPlace = header.Exists && header.Size >= needed && header.Size - kept <= kDefaultTagSize;
    // A tag of the same size whose changes lie within a page is written in
    // place; any other goes through a copy of the file.
    const std::string tag = Render(version, frames, inPlace ? header.Size : kDefaultTagSize + kept);
    source.Close();
    SafeRewrite rewrite(path);
    if (!rewrite.Replace(0, header.Exists ? header.Size : 0, tag)) {
        Error_ = rewrite.Error();
        return false;
    }
    Exists_ = true;
    VersionID_ = static_cast<uint8_t>(version);
    Size_ = static_cast<int32_t>(inPlace ? header.Size : std::max(needed, kDefaultTagSize + kept));
    return true;
}

} // namespace kelvora
