#include "tags/wmatags.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/asfpicture.h>

#include "encoding/bytefields.h"
#include "tags/saferewrite.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"
#include "tags/twmafile.h"

namespace kelvora {

namespace {

constexpr size_t kShortText = 255;

std::string Utf8(const TagLib::String& text) { return text.to8Bit(true); }
TagLib::String Wide(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

FrontCover CoverOf(const TagLib::ASF::AttributeList& list) {
    FrontCover first;
    for (const auto& attribute : list) {
        if (attribute.type() != TagLib::ASF::Attribute::BytesType) continue;
        const TagLib::ASF::Picture picture = attribute.toPicture();
        if (!picture.isValid()) continue;
        FrontCover cover;
        const TagLib::ByteVector data = picture.picture();
        cover.Data.assign(data.data(), data.size());
        cover.Mime = Utf8(picture.mimeType());
        if (cover.Mime.empty()) cover.Mime = ImageMimeOf(cover.Data);
        if (picture.type() == TagLib::ASF::Picture::FrontCover) return cover;
        if (first.Empty()) first = std::move(cover);
    }
    return first;
}

// What the file shows for an attribute now, whole.
std::string CurrentValue(const TagLib::ASF::Tag& tag, const std::string& name) {
    if (name == "Author") return Utf8(tag.artist());
    if (name == "Title") return Utf8(tag.title());
    if (name == "Copyright") return Utf8(tag.copyright());
    if (name == "Description") return Utf8(tag.comment());
    for (const auto& [key, list] : tag.attributeListMap())
        if (UpperAscii(Utf8(key)) == UpperAscii(name) && !list.isEmpty() &&
            list.back().type() == TagLib::ASF::Attribute::UnicodeType)
            return Utf8(list.back().toString());
    return {};
}

} // namespace

std::string CutCharacters(const std::string& text, size_t count) {
    size_t i = 0;
    size_t chars = 0;
    while (i < text.size() && chars < count) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        i = std::min(text.size(), i + n);
        ++chars;
    }
    return text.substr(0, i);
}

bool ReadWMATags(const std::filesystem::path& path, TTagsData& record, std::string* error) {
    record = TTagsData{};
    TagLib::ASF::File file(path.c_str(), false);
    if (!file.isValid() || !file.tag()) {
        SetError(error, "Cannot read the ASF header of \"" + path.string() + "\"");
        return false;
    }
    const TagLib::ASF::Tag* tag = file.tag();

    // TagLib groups attributes by name; which genre attribute comes later is
    // taken from the header itself.
    TWMAfile header;
    (void)header.ReadFromFile(path);
    int genrePosition = -1;
    auto positionOf = [&](std::string_view upper) {
        int found = -1;
        for (size_t i = 0; i < header.AttributeNames.size(); ++i)
            if (UpperAscii(header.AttributeNames[i]) == upper) found = static_cast<int>(i);
        return found;
    };
    for (const auto& [name, list] : tag->attributeListMap()) {
        if (list.isEmpty()) continue;
        const TagLib::ASF::Attribute& attribute = list.back();
        const std::string upper = UpperAscii(Utf8(name));
        if (upper == "WM/PICTURE") {
            record.Cover = CoverOf(list);
            continue;
        }
        if (attribute.type() == TagLib::ASF::Attribute::BoolType) {
            if (upper == "ISVBR") record.IsVBR = attribute.toBool();
            continue;
        }
        if (attribute.type() != TagLib::ASF::Attribute::UnicodeType) continue;
        const std::string value = Utf8(attribute.toString());
        const std::string shortValue = CutCharacters(value, kShortText);
        if (upper == "WM/ENCODEDBY") record.EncodedBy = shortValue;
        else if (upper == "WMFSDKVERSION") record.SDKVersion = shortValue;
        else if (upper == "WM/GENRE" || upper == "WM/GENREID") {
            int position = positionOf(upper);
            if (record.Genre.empty() || position >= genrePosition) {
                record.Genre = shortValue;
                genrePosition = position;
            }
        } else if (upper == "AUTHOR") record.Author = shortValue;
        else if (upper == "TITLE") record.Title = shortValue;
        else if (upper == "WM/ALBUMTITLE") record.Album = shortValue;
        else if (upper == "WM/COMPOSER") record.Composer = shortValue;
        else if (upper == "WM/URL") record.URL = shortValue;
        else if (upper == "WM/YEAR") record.Year = shortValue;
        else if (upper == "WM/TRACKNUMBER") record.TrackNumber = shortValue;
        else if (upper == "DESCRIPTION") record.Description = value;
        else if (upper == "WM/LYRICS") record.Lyrics = value;
        else if (upper == "COPYRIGHT") record.Copyright = shortValue;
        else if (upper == "WM/ALBUMARTIST") record.AlbumArtist = shortValue;
        else if (upper == "WM/PARTOFSET") record.PartOfSet = shortValue;
    }
    // The Content Description object's own fields come first when set.
    auto prefer = [](std::string& field, const TagLib::String& value, size_t cut) {
        if (!value.isEmpty()) field = CutCharacters(Utf8(value), cut);
    };
    prefer(record.Title, tag->title(), kShortText);
    prefer(record.Author, tag->artist(), kShortText);
    prefer(record.Copyright, tag->copyright(), kShortText);
    prefer(record.Description, tag->comment(), std::string::npos);
    return true;
}

bool SaveWMATags(const std::filesystem::path& path, const TTagsData& record, std::string* error) {
    MakeWritable(path);
    TTntFileStream source;
    if (!source.Open(path, TTntFileStream::Mode::Read)) {
        SetError(error, source.Error());
        return false;
    }
    {
        TagLib::ASF::File check(path.c_str(), false);
        if (!check.isValid() || !check.tag()) {
            SetError(error, "Cannot read the ASF header of \"" + path.string() + "\"");
            return false;
        }
    }
    // TagLib rewrites the header in place; it works on a copy that replaces
    // the original only once it is complete and on disk.
    SafeRewrite replacement(path);
    if (!replacement.OpenCopy()) {
        SetError(error, replacement.Error());
        return false;
    }
    source.Close();
    {
        TagLib::ASF::File file(replacement.TempPath().c_str(), false);
        TagLib::ASF::Tag* tag = file.isValid() ? file.tag() : nullptr;
        if (!tag) {
            SetError(error, "Cannot read the ASF header of \"" + path.string() + "\"");
            return false;
        }
        const std::pair<const char*, const std::string*> writes[] = {
            {"WM/EncodedBy", &record.EncodedBy}, {"WM/Genre", &record.Genre},
            {"Author", &record.Author},          {"WM/Composer", &record.Composer},
            {"Title", &record.Title},            {"WM/AlbumTitle", &record.Album},
            {"WM/Year", &record.Year},           {"WM/TrackNumber", &record.TrackNumber},
            {"WM/URL", &record.URL},             {"Copyright", &record.Copyright},
            {"Description", &record.Description}, {"WM/Lyrics", &record.Lyrics},
            {"WM/AlbumArtist", &record.AlbumArtist}, {"WM/PartOfSet", &record.PartOfSet},
        };
        for (const auto& [name, value] : writes) {
            const std::string attribute = name;
            const std::string current = CurrentValue(*tag, attribute);
            if (current == *value || (CutCharacters(current, kShortText) == *value && attribute != "Description" &&
                                      attribute != "WM/Lyrics"))
                continue; // unchanged: kept as it is, whole
            // A copy of the attribute under another spelling ("title" beside
            // "Title") would show the old value again after the save.
            std::vector<TagLib::String> variants;
            for (const auto& entry : tag->attributeListMap())
                if (UpperAscii(Utf8(entry.first)) == UpperAscii(attribute) && Utf8(entry.first) != attribute)
                    variants.push_back(entry.first);
            for (const auto& variant : variants) tag->removeItem(variant);
            // These four live in the Content Description object.
            if (attribute == "Author") tag->setArtist(Wide(*value));
            else if (attribute == "Title") tag->setTitle(Wide(*value));
            else if (attribute == "Copyright") tag->setCopyright(Wide(*value));
            else if (attribute == "Description") tag->setComment(Wide(*value));
            else if (!value->empty()) tag->setAttribute(name, TagLib::ASF::Attribute(Wide(*value)));
            else if (tag->contains(name)) tag->removeItem(name);
        }
        const TagLib::ASF::AttributeList pictures =
            tag->contains("WM/Picture") ? tag->attribute("WM/Picture") : TagLib::ASF::AttributeList();
        const FrontCover shown = CoverOf(pictures);
        if (shown.Data != record.Cover.Data) {
            // The picture shown (the front cover) is replaced; others stay.
            TagLib::ASF::AttributeList kept;
            bool dropped = false;
            for (const auto& attribute : pictures) {
                const TagLib::ByteVector data = attribute.toPicture().picture();
                if (!dropped && !shown.Empty() && std::string(data.data(), data.size()) == shown.Data) {
                    dropped = true;
                    continue;
                }
                kept.append(attribute);
            }
            if (!record.Cover.Empty()) {
                TagLib::ASF::Picture picture;
                picture.setType(TagLib::ASF::Picture::FrontCover);
                picture.setMimeType(Wide(record.Cover.Mime.empty() ? ImageMimeOf(record.Cover.Data) : record.Cover.Mime));
                picture.setPicture(TagLib::ByteVector(record.Cover.Data.data(), static_cast<unsigned>(record.Cover.Data.size())));
                kept.prepend(TagLib::ASF::Attribute(picture));
            }
            tag->removeItem("WM/Picture");
            if (!kept.isEmpty()) tag->setAttribute("WM/Picture", kept);
        }
        if (!file.save()) {
            SetError(error, "Cannot write the ASF header of \"" + path.string() + "\"");
            return false;
        }
    }
    if (!replacement.Commit()) {
        SetError(error, replacement.Error());
        return false;
    }
    return true;
}

} // namespace kelvora
