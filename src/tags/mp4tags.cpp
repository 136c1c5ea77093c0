#include "tags/mp4tags.h"

#include <optional>

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include "tags/tagio.h"
#include "tags/tid3v1.h"
#include "tags/ttntfilestream.h"
#include "tags/wmatags.h"

namespace kelvora {

namespace {

std::string Utf8(const TagLib::String& text) { return text.to8Bit(true); }
TagLib::String Wide(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }

std::string ItemText(const TagLib::MP4::Tag& tag, const char* key) {
    if (!tag.contains(key)) return {};
    TagLib::StringList list = tag.item(key).toStringList();
    return list.isEmpty() ? std::string() : Utf8(list.front());
}

void SetText(TagLib::MP4::Tag& tag, const char* key, const std::string& value) {
    if (value.empty()) tag.removeItem(key);
    else tag.setItem(key, TagLib::StringList(Wide(value)));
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
    record.Artist = CutCharacters(Utf8(tag.artist()), 255);
    record.Album = CutCharacters(Utf8(tag.album()), 255);
    record.Title = CutCharacters(Utf8(tag.title()), 255);
    record.GenreText = CutCharacters(Utf8(tag.genre()), 31);
    record.Year = CutCharacters(ItemText(tag, "\251day"), 7);
    record.Comment = CutCharacters(Utf8(tag.comment()), 255);
    record.Encoder = CutCharacters(ItemText(tag, "\251too"), 255);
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
    TReplacementFile replacement(path);
    if (!replacement.Open() || !replacement.Stream().CopyFrom(source, source.Size())) {
        error_ = replacement.Error().empty() ? replacement.Stream().Error() : replacement.Error();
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
        SetText(*tag, "\251ART", CutCharacters(record.Artist, 255));
        SetText(*tag, "\251alb", CutCharacters(record.Album, 255));
        SetText(*tag, "\251nam", CutCharacters(record.Title, 255));
        SetText(*tag, "\251day", CutCharacters(record.Year, 7));
        SetText(*tag, "\251cmt", CutCharacters(record.Comment, 255));
        SetText(*tag, "\251too", CutCharacters(record.Encoder, 255));
        std::string genre;
        if (record.GenreNumber >= 1 && record.GenreNumber <= TID3v1::kGenreCount)
            genre = std::string(TID3v1::GenreName(record.GenreNumber - 1));
        else if (record.GenreNumber > TID3v1::kGenreCount)
            genre = CutCharacters(record.GenreText, 255);
        tag->removeItem("gnre");
        SetText(*tag, "\251gen", genre);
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
