#include "tags/mp4tags.h"

#include <optional>

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include "tags/saferewrite.h"
#include "tags/tagio.h"
#include "tags/tid3v1.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {

std::string Utf8(const TagLib::String& text) { return text.to8Bit(true); }
TagLib::String Wide(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }

std::string ItemText(const TagLib::MP4::Tag& tag, const char* key) {
    if (!tag.contains(key)) return {};
    TagLib::StringList list = tag.item(key).toStringList();
    return list.isEmpty() ? std::string() : Utf8(list.front());
}

// The values of a list item after the first.
std::vector<std::string> MoreTexts(const TagLib::MP4::Tag& tag, const char* key) {
    std::vector<std::string> more;
    if (!tag.contains(key)) return more;
    const TagLib::StringList list = tag.item(key).toStringList();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it != list.begin()) more.push_back(Utf8(*it));
    return more;
}

// An item of several values (one data atom each), written when they differ
// from the file's.
void SetTexts(TagLib::MP4::Tag& tag, const char* key, const std::string& first, const std::vector<std::string>& more) {
    if (first.empty()) return;
    TagLib::StringList values(Wide(first));
    for (const auto& value : more) values.append(Wide(value));
    if (!tag.contains(key) || tag.item(key).toStringList() != values) tag.setItem(key, values);
}

// A value equal to what the file shows (the first of a list) leaves the
// item as it is.
void SetText(TagLib::MP4::Tag& tag, const char* key, const std::string& value) {
    if (ItemText(tag, key) == value) return;
    if (value.empty()) tag.removeItem(key);
    else tag.setItem(key, TagLib::StringList(Wide(value)));
}

void SetPair(TagLib::MP4::Tag& tag, const char* key, int first, int second) {
    const TagLib::MP4::Item::IntPair old = tag.contains(key) ? tag.item(key).toIntPair() : TagLib::MP4::Item::IntPair{0, 0};
    if (old.first == first && old.second == second) return;
    if (first <= 0 && second <= 0) tag.removeItem(key);
    else tag.setItem(key, TagLib::MP4::Item(first, second));
}

FrontCover CoverOf(const TagLib::MP4::Tag& tag) {
    FrontCover cover;
    if (!tag.contains("covr")) return cover;
    const TagLib::MP4::CoverArtList list = tag.item("covr").toCoverArtList();
    if (list.isEmpty()) return cover;
    const TagLib::ByteVector data = list.front().data();
    cover.Data.assign(data.data(), data.size());
    cover.Mime = list.front().format() == TagLib::MP4::CoverArt::PNG ? "image/png" : ImageMimeOf(cover.Data);
    return cover;
}

void SetCover(TagLib::MP4::Tag& tag, const FrontCover& cover) {
    if (CoverOf(tag).Data == cover.Data) return;
    if (cover.Empty()) {
        tag.removeItem("covr");
        return;
    }
    const std::string mime = cover.Mime.empty() ? ImageMimeOf(cover.Data) : cover.Mime;
    const auto format = mime == "image/png"   ? TagLib::MP4::CoverArt::PNG
                        : mime == "image/gif" ? TagLib::MP4::CoverArt::GIF
                        : mime == "image/bmp" ? TagLib::MP4::CoverArt::BMP
                                              : TagLib::MP4::CoverArt::JPEG;
    TagLib::MP4::CoverArtList list;
    if (tag.contains("covr")) list = tag.item("covr").toCoverArtList();
    // the new front cover takes the first place; other pictures stay
    TagLib::MP4::CoverArt art(format, TagLib::ByteVector(cover.Data.data(), static_cast<unsigned>(cover.Data.size())));
    if (list.isEmpty()) list.append(art);
    else list[0] = art;
    tag.setItem("covr", TagLib::MP4::Item(list));
}

} // namespace

struct Mp4Tags::Open {
    std::filesystem::path Path;
    std::unique_ptr<TagLib::MP4::File> File;
    std::optional<Mp4TagRecord> Pending;
};

Mp4Tags::Mp4Tags() = default;
Mp4Tags::~Mp4Tags() { CloseMp4(); }

int32_t Mp4Tags::OpenMp4(const std::filesystem::path& path) {
    CloseMp4();
    auto open = std::make_unique<Open>();
    open->Path = path;
    open->File = std::make_unique<TagLib::MP4::File>(path.c_str(), true);
    if (!open->File->isValid() || !open->File->tag()) {
        error_ = "Cannot read the MP4 atoms of \"" + path.string() + "\"";
        return 0;
    }
    open_ = std::move(open);
    return 1;
}

void Mp4Tags::GetFileTags(Mp4TagRecord& record) const {
    record = Mp4TagRecord{};
    if (!open_) return;
    const TagLib::MP4::Tag& tag = *open_->File->tag();
    record.Artist = ItemText(tag, "\251ART");
    record.Album = ItemText(tag, "\251alb");
    record.Title = ItemText(tag, "\251nam");
    record.GenreText = ItemText(tag, "\251gen");
    record.Year = ItemText(tag, "\251day");
    record.Comment = ItemText(tag, "\251cmt");
    record.Encoder = ItemText(tag, "\251too");
    if (tag.contains("trkn")) {
        const auto pair = tag.item("trkn").toIntPair();
        record.Track = pair.first, record.TrackTotal = pair.second;
    }
    if (tag.contains("disk")) {
        const auto pair = tag.item("disk").toIntPair();
        record.Disc = pair.first, record.DiscTotal = pair.second;
    }
    record.AlbumArtist = ItemText(tag, "aART");
    record.MoreArtists = MoreTexts(tag, "\251ART");
    record.MoreGenres = MoreTexts(tag, "\251gen");
    record.Composer = ItemText(tag, "\251wrt");
    record.Cover = CoverOf(tag);
    if (const auto* properties = open_->File->audioProperties()) {
        record.Channels = properties->channels();
        record.SampleRate = properties->sampleRate();
        record.PlayingTime = properties->lengthInSeconds();
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(open_->Path, ec);
    record.ByteCount = ec ? 0 : static_cast<int32_t>(std::min<uintmax_t>(size, INT32_MAX));
}

void Mp4Tags::SetFileTags(const Mp4TagRecord& record) {
    if (open_) open_->Pending = record;
}

bool Mp4Tags::ChangeTags() {
    if (!open_ || !open_->Pending) {
        error_ = "no MP4 file is open for tagging";
        return false;
    }
    const Mp4TagRecord record = *open_->Pending;
    const std::filesystem::path path = open_->Path;
    MakeWritable(path);
    TTntFileStream source;
    if (!source.Open(path, TTntFileStream::Mode::Read)) {
        error_ = source.Error();
        return false;
    }
    // TagLib moves atoms in place; it works on a copy that replaces the
    // original only once it is complete and on disk.
    SafeRewrite replacement(path);
    if (!replacement.OpenCopy()) {
        error_ = replacement.Error();
        return false;
    }
    source.Close();
    {
        TagLib::MP4::File file(replacement.TempPath().c_str(), false);
        TagLib::MP4::Tag* tag = file.isValid() ? file.tag() : nullptr;
        if (!tag) {
            error_ = "Cannot read the MP4 atoms of \"" + path.string() + "\"";
            return false;
        }
        SetText(*tag, "\251ART", record.Artist);
        SetTexts(*tag, "\251ART", record.Artist, record.MoreArtists);
        SetText(*tag, "\251alb", record.Album);
        SetText(*tag, "\251nam", record.Title);
        SetText(*tag, "\251day", record.Year);
        SetText(*tag, "\251cmt", record.Comment);
        SetText(*tag, "\251too", record.Encoder);
        SetText(*tag, "aART", record.AlbumArtist);
        SetText(*tag, "\251wrt", record.Composer);
        SetPair(*tag, "trkn", record.Track, record.TrackTotal);
        SetPair(*tag, "disk", record.Disc, record.DiscTotal);
        SetCover(*tag, record.Cover);
        std::string genre;
        if (record.GenreNumber >= 1 && record.GenreNumber <= TID3v1::kGenreCount)
            genre = std::string(TID3v1::GenreName(record.GenreNumber - 1));
        else if (record.GenreNumber > TID3v1::kGenreCount)
            genre = record.GenreText;
        if (genre != ItemText(*tag, "\251gen") || (!genre.empty() && record.MoreGenres != MoreTexts(*tag, "\251gen"))) {
            tag->removeItem("gnre");
            SetText(*tag, "\251gen", genre);
            SetTexts(*tag, "\251gen", genre, record.MoreGenres);
        }
        if (!file.save()) {
            error_ = "Cannot write the MP4 atoms of \"" + path.string() + "\"";
            return false;
        }
    }
    open_->File.reset();
    if (!replacement.Commit()) {
        error_ = replacement.Error();
        open_->File = std::make_unique<TagLib::MP4::File>(path.c_str(), true);
        return false;
    }
    open_->File = std::make_unique<TagLib::MP4::File>(path.c_str(), true);
    open_->Pending.reset();
    return true;
}

void Mp4Tags::CloseMp4() { open_.reset(); }

} // namespace kelvora
