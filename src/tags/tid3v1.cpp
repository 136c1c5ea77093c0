#include "tags/tid3v1.h"

#include <algorithm>
#include <cstdio>

#include "encoding/textcodec.h"
#include "tags/saferewrite.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {

constexpr std::string_view kLyricsBegin = "LYRICSBEGIN";
constexpr std::string_view kLyricsEnd = "LYRICS200";
constexpr int kFooterSize = 15; // 6 size digits + "LYRICS200"
constexpr size_t kMaxFieldLength = 99999;

// A decimal number of exactly the given digits; -1 when any is not a digit.
int64_t Digits(std::string_view text) {
    if (text.empty()) return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string ZeroPadded(size_t value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*zu", width, value);
    return buffer;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// Field text of the tag block: trailing characters of code 0 to 32 removed.
std::string BlockText(std::string_view bytes) { return Cp1252ToUtf8(TrimRightControl(bytes)); }

// The first `count` Windows-1252 bytes of a UTF-8 text.
std::string FirstBytes(std::string_view utf8, size_t count) {
    std::string bytes = Utf8ToCp1252(TrimRightControl(utf8));
    if (bytes.size() > count) bytes.resize(count);
    return bytes;
}

constexpr std::array<std::string_view, TID3v1::kGenreCount> kGenres = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella",
    "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
    "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "Synthpop",
};

} // namespace

TID3v1::TID3v1() { ResetData(); }

void TID3v1::ResetData() {
    Exists_ = false;
    VersionID_ = 1;
    Title_.clear(), Artist_.clear(), Album_.clear(), Comment_.clear();
    Year_.clear();
    Track_ = 0;
    GenreID_ = kNoGenre;
    ExtTitle_.clear(), ExtArtist_.clear(), ExtAlbum_.clear(), ExtComment_.clear();
    Lyrics3Exists_ = false;
    Lyrics3Size_ = 0;
    Lyrics_.clear(), Author_.clear(), Image_.clear();
}

const std::array<std::string_view, TID3v1::kGenreCount>& TID3v1::Genres() { return kGenres; }

std::string_view TID3v1::GenreName(int index) {
    return (index >= 0 && index < kGenreCount) ? kGenres[static_cast<size_t>(index)] : std::string_view{};
}

uint8_t TID3v1::GenreIndex(std::string_view name) {
    for (size_t i = 0; i < kGenres.size(); ++i)
        if (EqualsIgnoringCase(kGenres[i], name)) return static_cast<uint8_t>(i);
    return kNoGenre;
}

std::string TID3v1::Genre() const { return std::string(GenreName(GenreID_)); }

void TID3v1::SetText(std::string& plain, std::string& extended, std::string_view text) {
    plain = TrimRightControl(text);
    if (Utf8Length(plain) >= 31)
        extended = plain;
    else
        extended.clear();
}

void TID3v1::SetTitle(std::string_view text) { SetText(Title_, ExtTitle_, text); }
void TID3v1::SetArtist(std::string_view text) { SetText(Artist_, ExtArtist_, text); }
void TID3v1::SetAlbum(std::string_view text) { SetText(Album_, ExtAlbum_, text); }
void TID3v1::SetComment(std::string_view text) { SetText(Comment_, ExtComment_, text); }

void TID3v1::SetYear(std::string_view text) {
    std::string year = TrimRightControl(text);
    // four characters, not four bytes
    size_t pos = 0, chars = 0;
    while (pos < year.size() && chars < 4) {
        ++pos;
        while (pos < year.size() && (static_cast<unsigned char>(year[pos]) & 0xC0) == 0x80) ++pos;
        ++chars;
    }
    Year_ = year.substr(0, pos);
}

void TID3v1::SetGenre(std::string_view name) { GenreID_ = GenreIndex(name); }

void TID3v1::Parse(std::string_view tail, bool parseFields) {
    const int64_t size = static_cast<int64_t>(tail.size());
    if (size >= kTagSize) {
        std::string_view tag = tail.substr(tail.size() - kTagSize);
        if (tag.substr(0, 3) == "TAG") {
            Exists_ = true;
            if (parseFields) {
                auto b = [&](int i) { return static_cast<unsigned char>(tag[static_cast<size_t>(i)]); };
                // ID3v1 has no track 0, so a zero before a non-zero byte marks 1.1;
                // a space before a non-space is taken the same way.
                bool v11 = (b(125) == 0 && b(126) != 0) || (b(125) == 32 && b(126) != 32);
                VersionID_ = v11 ? 2 : 1;
                SetTitle(BlockText(tag.substr(3, 30)));
                SetArtist(BlockText(tag.substr(33, 30)));
                SetAlbum(BlockText(tag.substr(63, 30)));
                SetYear(BlockText(tag.substr(93, 4)));
                SetComment(BlockText(tag.substr(97, v11 ? 28 : 30)));
                if (v11) Track_ = b(126);
                GenreID_ = b(127);
            }
        }
    }

    const int64_t footer = size - kFooterSize - (Exists_ ? kTagSize : 0);
    if (footer < 0) return;
    std::string_view foot = tail.substr(static_cast<size_t>(footer), kFooterSize);
    if (foot.substr(6) != kLyricsEnd) return;
    int64_t blockSize = Digits(foot.substr(0, 6));
    if (blockSize <= 0) return;
    const int64_t start = footer - blockSize;
    if (start < 0 || tail.substr(static_cast<size_t>(start), kLyricsBegin.size()) != kLyricsBegin) return;
    Lyrics3Size_ = static_cast<int32_t>(blockSize);
    Lyrics3Exists_ = true;
    if (!parseFields) return;

    size_t pos = static_cast<size_t>(start) + kLyricsBegin.size();
    while (pos + 8 <= tail.size()) {
        std::string_view id = tail.substr(pos, 3);
        int64_t length = Digits(tail.substr(pos + 3, 5));
        if (length < 0) break;
        pos += 8;
        std::string_view raw = tail.substr(pos, static_cast<size_t>(length));
        pos += raw.size();
        std::string data = Cp1252ToUtf8(raw);
        std::string trimmed = TrimControl(data);
        if (id == "IND") {
        } else if (id == "LYR") {
            // bare CRs become CR LF; existing CR LF pairs stay as they are
            Lyrics_ = ReplaceAll(ReplaceAll(trimmed, "\r", "\r\n"), "\r\n\n", "\r\n");
        } else if (id == "INF") {
            SetComment(trimmed);
        } else if (id == "AUT") {
            Author_ = trimmed;
        } else if (id == "EAL") {
            SetAlbum(trimmed);
        } else if (id == "EAR") {
            SetArtist(trimmed);
        } else if (id == "ETT") {
            SetTitle(trimmed);
        } else if (id == "IMG") {
            Image_ = data;
        } else {
            break;
        }
    }
}

bool TID3v1::Lyrics3Due() const {
    bool extra = !Lyrics_.empty() || !Author_.empty() || !Image_.empty();
    bool content = !Lyrics_.empty() || !Author_.empty() || !ExtArtist_.empty() || !ExtAlbum_.empty() ||
                   !ExtComment_.empty() || !ExtTitle_.empty();
    return extra && content;
}

std::string TID3v1::RenderLyrics3() const {
    if (!Lyrics3Due()) return {};
    std::string block(kLyricsBegin);
    block += Lyrics_.empty() ? "IND0000200" : "IND0000210";
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"EAL", &ExtAlbum_}, {"EAR", &ExtArtist_}, {"ETT", &ExtTitle_}, {"INF", &ExtComment_},
        {"AUT", &Author_},   {"LYR", &Lyrics_},    {"IMG", &Image_},
    };
    for (const auto& [id, value] : fields) {
        if (TrimControl(*value).empty()) continue;
        std::string bytes = Utf8ToCp1252(*value);
        // the length field has five digits; a longer value would break the block
        if (bytes.size() > kMaxFieldLength) bytes.resize(kMaxFieldLength);
        block += id;
        block += ZeroPadded(bytes.size(), 5);
        block += bytes;
    }
    block += ZeroPadded(block.size(), 6);
    block += kLyricsEnd;
    return block;
}

std::string TID3v1::MergeLyrics3(std::string_view tail) const {
    TID3v1 shown;
    shown.Parse(tail);
    if (!shown.Lyrics3Exists_) return RenderLyrics3();
    const size_t end = tail.size() - (shown.Exists_ ? kTagSize : 0) - kFooterSize;
    const size_t start = end - static_cast<size_t>(shown.Lyrics3Size_) + kLyricsBegin.size();
    // What each field stands for, as this object and the file's block show it.
    struct Known {
        std::string_view ID;
        std::string Mine, Shown;
        bool Extended; // needed only when the ID3v1 field cannot hold the text
    };
    Known known[] = {
        {"EAL", Album(), shown.Album(), true},     {"EAR", Artist(), shown.Artist(), true},
        {"ETT", Title(), shown.Title(), true},     {"INF", Comment(), shown.Comment(), true},
        {"AUT", Author_, shown.Author_, false},    {"LYR", Lyrics_, shown.Lyrics_, false},
        {"IMG", Image_, shown.Image_, false},
    };
    auto field = [](std::string_view id, const std::string& value) {
        std::string bytes = Utf8ToCp1252(value);
        if (bytes.size() > kMaxFieldLength) bytes.resize(kMaxFieldLength);
        return std::string(id) + ZeroPadded(bytes.size(), 5) + bytes;
    };
    auto wanted = [&](const Known& k) {
        if (TrimControl(k.Mine).empty()) return false;
        return !k.Extended || Utf8Length(TrimRightControl(k.Mine)) >= 31;
    };
    std::string fields;
    std::string indicator;
    bool lyrics = false;
    bool placed[std::size(known)] = {};
    for (size_t pos = start; pos + 8 <= end;) {
        const std::string_view id = tail.substr(pos, 3);
        const int64_t length = Digits(tail.substr(pos + 3, 5));
        if (length < 0 || pos + 8 + static_cast<size_t>(length) > end) {
            fields += tail.substr(pos, end - pos); // whatever follows is kept as it is
            break;
        }
        const std::string_view raw = tail.substr(pos, 8 + static_cast<size_t>(length));
        pos += raw.size();
        if (id == "IND") {
            indicator = raw.substr(8);
            continue;
        }
        auto it = std::find_if(std::begin(known), std::end(known), [&](const Known& k) { return k.ID == id; });
        if (it == std::end(known)) {
            fields += raw;
            continue;
        }
        const size_t index = static_cast<size_t>(it - std::begin(known));
        if (placed[index]) continue;
        placed[index] = true;
        if (it->Mine == it->Shown) fields += raw;
        else if (wanted(*it)) fields += field(it->ID, it->Mine);
        else continue;
        lyrics = lyrics || id == "LYR";
    }
    for (size_t i = 0; i < std::size(known); ++i)
        if (!placed[i] && known[i].Mine != known[i].Shown && wanted(known[i])) {
            fields += field(known[i].ID, known[i].Mine);
            lyrics = lyrics || known[i].ID == "LYR";
        }
    if (fields.empty()) return {};
    // The indicator's first flag tells whether lyrics are present.
    if (indicator.empty()) indicator = "00";
    indicator[0] = lyrics ? '1' : '0';
    std::string block = std::string(kLyricsBegin) + field("IND", indicator) + fields;
    block += ZeroPadded(block.size(), 6);
    block += kLyricsEnd;
    return block;
}

std::string TID3v1::RenderTag() const {
    std::string tag(kTagSize, '\0');
    auto put = [&](size_t offset, const std::string& bytes) { tag.replace(offset, bytes.size(), bytes); };
    put(0, "TAG");
    put(3, FirstBytes(Title(), 30));
    put(33, FirstBytes(Artist(), 30));
    put(63, FirstBytes(Album(), 30));
    put(93, FirstBytes(Year_, 4));
    put(97, FirstBytes(Comment(), 30));
    if (Track_ != 0) {
        tag[125] = '\0';
        tag[126] = static_cast<char>(Track_);
    }
    tag[127] = static_cast<char>(GenreID_);
    return tag;
}

std::string TID3v1::Render(bool withLyrics3) const {
    return (withLyrics3 ? RenderLyrics3() : std::string()) + RenderTag();
}

bool TID3v1::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    int64_t size = stream.Size();
    if (size < 0) return false;
    int64_t count = std::min(size, kMaxTail);
    std::string tail = ReadAt(stream, size - count, count);
    if (static_cast<int64_t>(tail.size()) != count) {
        Error_ = stream.Error();
        return false;
    }
    Parse(tail);
    return true;
}

bool TID3v1::RemoveFromFile(const std::filesystem::path& path) {
    Exists_ = false;
    Lyrics3Exists_ = false;
    Lyrics3Size_ = 0;
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    int64_t size = stream.Size();
    int64_t count = std::min(size, kMaxTail);
    std::string tail = ReadAt(stream, size - count, count);
    if (static_cast<int64_t>(tail.size()) != count) return false;
    TID3v1 found;
    found.Parse(tail, false);
    stream.Close();
    if (found.TotalSize() == 0) return true;

    MakeWritable(path);
    if (!stream.Open(path, TTntFileStream::Mode::ReadWrite) || !stream.Truncate(size - found.TotalSize())) {
        Error_ = stream.Error();
        return false;
    }
    return true;
}

bool TID3v1::SaveToFile(const std::filesystem::path& path) {
    Exists_ = false;
    Lyrics3Exists_ = false;
    Lyrics3Size_ = 0;
    MakeWritable(path);
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    int64_t size = stream.Size();
    int64_t count = std::min(size, kMaxTail);
    std::string tail = ReadAt(stream, size - count, count);
    if (size < 0 || static_cast<int64_t>(tail.size()) != count) {
        Error_ = stream.Error();
        return false;
    }
    TID3v1 found;
    found.Parse(tail, false);
    stream.Close();
    // The blocks at the end are replaced as one piece: the audio in front of
    // them is never touched, and the old blocks stay until the new ones are
    // complete.
    // A block the file has stays in its place with what it holds beyond the
    // fields this object shows.
    std::string lyrics = found.Lyrics3Exists() ? MergeLyrics3(tail) : RenderLyrics3();
    SafeRewrite rewrite(path);
    if (!rewrite.Replace(size - found.TotalSize(), found.TotalSize(), lyrics + RenderTag())) {
        Error_ = rewrite.Error();
        return false;
    }
    Exists_ = true;
    if (!lyrics.empty()) {
        Lyrics3Exists_ = true;
        Lyrics3Size_ = static_cast<int32_t>(lyrics.size()) - kFooterSize;
    }
    return true;
}

} // namespace kelvora
