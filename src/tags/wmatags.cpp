#include "tags/wmatags.h"

#include <algorithm>
#include <memory>
#include <optional>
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

// The content description object holds these four; TagLib keeps them
// apart from its attribute list.
const TagLib::String* DescriptionField(const TagLib::ASF::Tag& tag, std::string_view upper, TagLib::String& held) {
    if (upper == "AUTHOR") held = tag.artist();
    else if (upper == "TITLE") held = tag.title();
    else if (upper == "COPYRIGHT") held = tag.copyright();
    else if (upper == "DESCRIPTION") held = tag.comment();
    else return nullptr;
    return &held;
}

void SetDescriptionField(TagLib::ASF::Tag& tag, std::string_view upper, const std::string& value) {
    if (upper == "AUTHOR") tag.setArtist(Wide(value));
    else if (upper == "TITLE") tag.setTitle(Wide(value));
    else if (upper == "COPYRIGHT") tag.setCopyright(Wide(value));
    else if (upper == "DESCRIPTION") tag.setComment(Wide(value));
}

// The text of a string attribute, or of a number one (track numbers are
// often stored as numbers).
std::optional<std::string> TextOf(const TagLib::ASF::Attribute& attribute) {
    switch (attribute.type()) {
    case TagLib::ASF::Attribute::UnicodeType: return Utf8(attribute.toString());
    case TagLib::ASF::Attribute::DWordType: return std::to_string(attribute.toUInt());
    case TagLib::ASF::Attribute::QWordType: return std::to_string(attribute.toULongLong());
    case TagLib::ASF::Attribute::WordType: return std::to_string(attribute.toUShort());
    default: return std::nullopt;
    }
}

// Every value the file holds for an attribute, under any spelling of its
// name: the content description's first, then the extended content
// description's in the header's order (header: the file's own walk), then
// the rest as TagLib lists them. Empty and repeated values are left out.
std::vector<std::string> ValuesOf(const TagLib::ASF::Tag& tag, const TWMAfile& header, std::string_view upper) {
    std::vector<std::string> listed;
    for (const auto& [key, list] : tag.attributeListMap())
        if (UpperAscii(Utf8(key)) == upper)
            for (const auto& attribute : list)
                if (auto text = TextOf(attribute)) listed.push_back(std::move(*text));
    std::vector<std::string> values;
    TagLib::String held;
    if (const TagLib::String* field = DescriptionField(tag, upper, held)) values.push_back(Utf8(*field));
    for (size_t i = 0; i < header.AttributeNames.size() && i < header.AttributeTexts.size(); ++i) {
        if (UpperAscii(header.AttributeNames[i]) != upper) continue;
        auto it = std::find(listed.begin(), listed.end(), header.AttributeTexts[i]);
        if (it == listed.end()) continue;
        values.push_back(std::move(*it));
        listed.erase(it);
    }
    values.insert(values.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
    std::vector<std::string> distinct;
    for (auto& value : values)
        if (!value.empty() && std::find(distinct.begin(), distinct.end(), value) == distinct.end())
            distinct.push_back(std::move(value));
    return distinct;
}

// The genres shown: those of WM/Genre or of WM/GenreID, whichever comes
// later in the header.
std::vector<std::string> GenreValues(const TagLib::ASF::Tag& tag, const TWMAfile& header) {
    auto lastPosition = [&](std::string_view upper) {
        int found = -1;
        for (size_t i = 0; i < header.AttributeNames.size(); ++i)
            if (UpperAscii(header.AttributeNames[i]) == upper) found = static_cast<int>(i);
        return found;
    };
    std::vector<std::string> genres = ValuesOf(tag, header, "WM/GENRE");
    std::vector<std::string> ids = ValuesOf(tag, header, "WM/GENREID");
    if (!ids.empty() && (genres.empty() || lastPosition("WM/GENREID") >= lastPosition("WM/GENRE"))) return ids;
    return genres;
}

// TagLib lists an attribute's values in header order and writes the first
// into the extended content description, the others into the metadata
// library. Where the library stood first in the file, a save would turn the
// order round; the value the extended description held goes first again.
void KeepValueOrder(TagLib::ASF::Tag& tag, const TWMAfile& header) {
    std::vector<std::pair<TagLib::String, TagLib::ASF::AttributeList>> reordered;
    for (const auto& [key, list] : tag.attributeListMap()) {
        if (list.size() < 2) continue;
        const std::string name = Utf8(key);
        for (size_t i = 0; i < header.AttributeNames.size() && i < header.AttributeTexts.size(); ++i) {
            if (header.AttributeNames[i] != name) continue;
            TagLib::ASF::AttributeList ordered;
            int found = -1, index = 0;
            for (const auto& attribute : list) {
                if (found < 0 && attribute.type() == TagLib::ASF::Attribute::UnicodeType &&
                    Utf8(attribute.toString()) == header.AttributeTexts[i]) {
                    ordered.prepend(attribute);
                    found = index;
                } else {
                    ordered.append(attribute);
                }
                ++index;
            }
            if (found > 0) reordered.emplace_back(key, ordered);
            break;
        }
    }
    for (const auto& [key, list] : reordered) tag.setAttribute(key, list);
}

void RemoveAttribute(TagLib::ASF::Tag& tag, std::string_view upper) {
    std::vector<TagLib::String> names;
    for (const auto& entry : tag.attributeListMap())
        if (UpperAscii(Utf8(entry.first)) == upper) names.push_back(entry.first);
    for (const auto& name : names) tag.removeItem(name);
}

std::string First(const std::vector<std::string>& values, size_t cut = kShortText) {
    return values.empty() ? std::string() : CutCharacters(values.front(), cut);
}

std::vector<std::string> Rest(const std::vector<std::string>& values) {
    std::vector<std::string> rest;
    for (size_t i = 1; i < values.size(); ++i) rest.push_back(CutCharacters(values[i], kShortText));
    return rest;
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
    // TagLib groups attributes by name; their order in the header is taken
    // from the header itself.
    TWMAfile header;
    (void)header.ReadFromFile(path);
    for (const auto& [name, list] : tag->attributeListMap()) {
        if (list.isEmpty()) continue;
        const std::string upper = UpperAscii(Utf8(name));
        if (upper == "WM/PICTURE") record.Cover = CoverOf(list);
        else if (upper == "ISVBR" && list.back().type() == TagLib::ASF::Attribute::BoolType)
            record.IsVBR = list.back().toBool();
    }
    auto value = [&](std::string_view upper, size_t cut = kShortText) { return First(ValuesOf(*tag, header, upper), cut); };
    record.EncodedBy = value("WM/ENCODEDBY");
    record.SDKVersion = value("WMFSDKVERSION");
    const std::vector<std::string> genres = GenreValues(*tag, header);
    record.Genre = First(genres);
    record.MoreGenres = Rest(genres);
    const std::vector<std::string> authors = ValuesOf(*tag, header, "AUTHOR");
    record.Author = First(authors);
    record.MoreAuthors = Rest(authors);
    record.Title = value("TITLE");
    record.Album = value("WM/ALBUMTITLE");
    record.Composer = value("WM/COMPOSER");
    record.URL = value("WM/URL");
    record.TrackNumber = value("WM/TRACKNUMBER");
    record.TotalTracks = value("TOTALTRACKS");
    if (record.TotalTracks.empty()) record.TotalTracks = value("TRACKTOTAL"); // as FFmpeg names it
    record.Year = value("WM/YEAR");
    record.Copyright = value("COPYRIGHT");
    record.Description = value("DESCRIPTION", std::string::npos);
    record.Lyrics = value("WM/LYRICS", std::string::npos);
    record.AlbumArtist = value("WM/ALBUMARTIST");
    record.PartOfSet = value("WM/PARTOFSET");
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
        const TagLib::ASF::AttributeListMap& map = check.tag()->attributeListMap();
        const auto pictures = map.contains("WM/Picture") ? map["WM/Picture"] : TagLib::ASF::AttributeList();
        if (record.Cover.Data.size() > kMaxWmaCoverBytes && CoverOf(pictures).Data != record.Cover.Data) {
            SetError(error, "The cover picture holds " + std::to_string(record.Cover.Data.size()) +
                                " bytes; a WMA file takes one of at most " + std::to_string(kMaxWmaCoverBytes >> 20) +
                                " MiB");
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
        TWMAfile header;
        (void)header.ReadFromFile(replacement.TempPath());
        TagLib::ASF::File file(replacement.TempPath().c_str(), false);
        TagLib::ASF::Tag* tag = file.isValid() ? file.tag() : nullptr;
        if (!tag) {
            SetError(error, "Cannot read the ASF header of \"" + path.string() + "\"");
            return false;
        }
        KeepValueOrder(*tag, header);
        auto with = [](const std::string& first, const std::vector<std::string>& more) {
            std::vector<std::string> values{first};
            values.insert(values.end(), more.begin(), more.end());
            return values;
        };
        const std::pair<const char*, std::vector<std::string>> writes[] = {
            {"WM/EncodedBy", {record.EncodedBy}},
            {"WM/Genre", with(record.Genre, record.MoreGenres)},
            {"Author", with(record.Author, record.MoreAuthors)},
            {"WM/Composer", {record.Composer}},
            {"Title", {record.Title}},
            {"WM/AlbumTitle", {record.Album}},
            {"WM/Year", {record.Year}},
            {"WM/TrackNumber", {record.TrackNumber}},
            {"WM/URL", {record.URL}},
            {"Copyright", {record.Copyright}},
            {"Description", {record.Description}},
            {"WM/Lyrics", {record.Lyrics}},
            {"WM/AlbumArtist", {record.AlbumArtist}},
            {"WM/PartOfSet", {record.PartOfSet}},
            {"TotalTracks", {record.TotalTracks}},
        };
        for (const auto& [name, given] : writes) {
            const std::string upper = UpperAscii(name);
            std::vector<std::string> values;
            for (const auto& value : given)
                if (!value.empty() && std::find(values.begin(), values.end(), value) == values.end())
                    values.push_back(value);
            std::vector<std::string> current =
                upper == "WM/GENRE" ? GenreValues(*tag, header) : ValuesOf(*tag, header, upper);
            if (upper == "TOTALTRACKS" && current.empty()) current = ValuesOf(*tag, header, "TRACKTOTAL");
            // The long texts are read whole; the others compare as the read
            // cut them, so that a long value not edited stays whole.
            const bool whole = upper == "DESCRIPTION" || upper == "WM/LYRICS";
            bool same = current.size() == values.size();
            for (size_t i = 0; same && i < values.size(); ++i)
                same = current[i] == values[i] || (!whole && CutCharacters(current[i], kShortText) == values[i]);
            if (same) continue;
            // Every copy goes: another spelling ("title" beside "Title"), the
            // extended description's copy of a content description field,
            // and for the genre its WM/GenreID.
            RemoveAttribute(*tag, upper);
            if (upper == "WM/GENRE") RemoveAttribute(*tag, "WM/GENREID");
            if (upper == "TOTALTRACKS") RemoveAttribute(*tag, "TRACKTOTAL");
            TagLib::String held;
            const bool described = DescriptionField(*tag, upper, held) != nullptr;
            if (described) SetDescriptionField(*tag, upper, values.empty() ? std::string() : values.front());
            TagLib::ASF::AttributeList list;
            for (size_t i = described ? 1 : 0; i < values.size(); ++i) list.append(TagLib::ASF::Attribute(Wide(values[i])));
            if (!list.isEmpty()) tag->setAttribute(name, list);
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
    // A header the reader would not read whole never replaces the file.
    {
        TTntFileStream written;
        if (!written.Open(replacement.TempPath(), TTntFileStream::Mode::Read)) {
            SetError(error, written.Error());
            return false;
        }
        if (static_cast<int64_t>(LE64(ReadAt(written, 0, 24), 16)) > TWMAfile::kMaxHeaderBytes) {
            SetError(error, "The tags would make the WMA header larger than " +
                                std::to_string(TWMAfile::kMaxHeaderBytes >> 20) + " MiB");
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
