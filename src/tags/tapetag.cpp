#include "tags/tapetag.h"

#include <algorithm>

#include "encoding/textcodec.h"
#include "tags/saferewrite.h"
#include "tags/tagio.h"
#include "tags/ttntfilestream.h"

namespace kelvora {

namespace {

constexpr std::string_view kMagic = "APETAGEX";
constexpr int kID3v1Size = 128;

uint32_t LittleEndian(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

void PutLittleEndian(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Where the tag lies in a file, found from its end.
struct Placement {
    bool FooterRead = false; // the 32 bytes at the footer position could be read
    TAPETag::Footer Footer;
    int64_t Shift = 0;       // the ID3v1 tag (and a Lyrics3 block before it) that end the file
    int64_t FileSize = 0;
    int64_t ItemsStart = 0;  // first item
};

Placement Locate(TTntFileStream& stream) {
    Placement place;
    place.FileSize = stream.Size();
    // The last bytes hold an ID3v1 tag and the footer before it, or the
    // footer alone: one read serves both (the list's scan reads every file's).
    const int64_t tailStart = std::max<int64_t>(0, place.FileSize - kID3v1Size - TAPETag::kFooterSize);
    const std::string tail = ReadAt(stream, tailStart, place.FileSize - tailStart);
    const auto readAt = [&](int64_t position, int64_t count) {
        if (position >= tailStart && count >= 0 && position + count <= tailStart + static_cast<int64_t>(tail.size()))
            return tail.substr(static_cast<size_t>(position - tailStart), static_cast<size_t>(count));
        return ReadAt(stream, position, count);
    };
    if (place.FileSize - kID3v1Size > 0 && readAt(place.FileSize - kID3v1Size, 3) == "TAG") {
        place.Shift = kID3v1Size;
        // A Lyrics3 v2 block right in front of the ID3v1 tag belongs to it:
        // the APE tag stands before both.
        const int64_t lyricsFooter = place.FileSize - kID3v1Size - 15;
        const std::string foot = lyricsFooter > 0 ? readAt(lyricsFooter, 15) : std::string();
        if (foot.size() == 15 && foot.substr(6) == "LYRICS200") {
            int64_t size = 0;
            bool digits = true;
            for (char c : foot.substr(0, 6)) {
                digits = digits && c >= '0' && c <= '9';
                size = size * 10 + (c - '0');
            }
            if (digits && size > 0 && lyricsFooter - size >= 0 &&
                readAt(lyricsFooter - size, 11) == "LYRICSBEGIN")
                place.Shift += size + 15;
        }
    }
    int64_t footerPos = place.FileSize - place.Shift - TAPETag::kFooterSize;
    if (footerPos <= 0) return place;
    std::string footer = readAt(footerPos, TAPETag::kFooterSize);
    if (footer.size() < TAPETag::kFooterSize) return place;
    place.FooterRead = true;
    place.Footer = TAPETag::ParseFooter(footer);
    place.ItemsStart = place.FileSize - place.Shift - place.Footer.Size;
    return place;
}

} // namespace

TAPETag::TAPETag() { ResetData(); }

void TAPETag::ResetData() {
    Fields.clear();
    Exists_ = false;
    Incomplete_ = false;
    Version_ = 0;
    Size_ = 0;
}

TAPETag::Footer TAPETag::ParseFooter(std::string_view bytes) {
    Footer footer;
    if (bytes.size() < kFooterSize || bytes.substr(0, kMagic.size()) != kMagic) return footer;
    footer.Valid = true;
    footer.Version = static_cast<int32_t>(LittleEndian(bytes, 8));
    footer.Size = LittleEndian(bytes, 12);
    footer.ItemCount = LittleEndian(bytes, 16);
    footer.Flags = LittleEndian(bytes, 20);
    return footer;
}

void TAPETag::ParseItems(std::string_view items, uint32_t count) {
    size_t pos = 0;
    // Each item needs at least 9 bytes, so a hostile count ends with the data.
    for (uint32_t i = 0; i < count && pos + 8 <= items.size(); ++i) {
        uint32_t valueSize = LittleEndian(items, pos);
        uint32_t flags = LittleEndian(items, pos + 4);
        pos += 8;
        size_t nameEnd = items.find('\0', pos);
        std::string_view name = items.substr(pos, nameEnd == std::string_view::npos ? std::string_view::npos : nameEnd - pos);
        pos = nameEnd == std::string_view::npos ? items.size() : nameEnd + 1;
        if (valueSize > kMaxValueSize && items.size() - pos > kMaxValueSize) Incomplete_ = true; // really that large
        std::string_view value = items.substr(pos, std::min<size_t>(valueSize, kMaxValueSize));
        Item item{TrimControl(name), std::string(value), flags};
        if (!item.IsBinary()) {
            std::string text = TrimControl(value);
            item.Value = IsValidUtf8(text) ? text : Cp1252ToUtf8(text);
        }
        Fields.push_back(std::move(item));
        if (valueSize > items.size() - pos) break;
        pos += valueSize;
    }
}

bool TAPETag::Parse(std::string_view bytes) {
    ResetData();
    if (bytes.size() < kFooterSize) return false;
    Footer footer = ParseFooter(bytes.substr(bytes.size() - kFooterSize));
    if (!footer.Valid) return false;
    Exists_ = true;
    Version_ = footer.Version;
    Size_ = static_cast<int32_t>(std::min<int64_t>(footer.Size, INT32_MAX));
    if (footer.Size < kFooterSize || footer.Size > static_cast<int64_t>(bytes.size())) return true;
    ParseItems(bytes.substr(bytes.size() - static_cast<size_t>(footer.Size), static_cast<size_t>(footer.Size) - kFooterSize),
               footer.ItemCount);
    return true;
}

bool TAPETag::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    Placement place = Locate(stream);
    if (!place.FooterRead) return false;
    if (!place.Footer.Valid) return true;
    Exists_ = true;
    Version_ = place.Footer.Version;
    Size_ = static_cast<int32_t>(std::min<int64_t>(place.Footer.Size, INT32_MAX));
    if (place.Footer.Size - kFooterSize > kMaxTagSize) Incomplete_ = true;
    int64_t itemsSize = std::min<int64_t>(place.Footer.Size - kFooterSize, kMaxTagSize);
    if (place.ItemsStart >= 0 && itemsSize > 0)
        ParseItems(ReadAt(stream, place.ItemsStart, itemsSize), place.Footer.ItemCount);
    return true;
}

std::string TAPETag::Render() const {
    std::string items;
    for (const Item& item : Fields) {
        PutLittleEndian(items, static_cast<uint32_t>(item.Value.size()));
        PutLittleEndian(items, item.Flags);
        items += item.Name;
        items += '\0';
        items += item.Value;
    }
    auto block = [&](uint32_t flags) {
        std::string out(kMagic);
        PutLittleEndian(out, 2000);
        PutLittleEndian(out, static_cast<uint32_t>(items.size() + kFooterSize));
        PutLittleEndian(out, static_cast<uint32_t>(Fields.size()));
        PutLittleEndian(out, flags);
        out.append(8, '\0');
        return out;
    };
    return block(kFlagHasHeader | kFlagIsHeader) + items + block(kFlagHasHeader);
}

bool TAPETag::SaveToFile(const std::filesystem::path& path) {
    if (Incomplete_) {
        Error_ = "the APE tag read last was too large to be kept whole";
        return false;
    }
    MakeWritable(path);
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    Placement place = Locate(stream);
    // The new tag goes where the old one began, or in front of an ID3v1 tag,
    // which stays the last thing in the file.
    int64_t start = place.FileSize - place.Shift;
    if (place.Footer.Valid) {
        int64_t oldStart = place.ItemsStart - ((place.Footer.Flags & kFlagHasHeader) ? kFooterSize : 0);
        // A footer whose size does not lead back into the file (or to the
        // header it announces) is not trusted to say where the audio ends.
        bool plausible = place.Footer.Size >= kFooterSize && oldStart >= 0;
        if (plausible && (place.Footer.Flags & kFlagHasHeader))
            plausible = ReadAt(stream, oldStart, static_cast<int64_t>(kMagic.size())) == kMagic;
        if (!plausible) {
            Error_ = "the APE tag of the file is damaged";
            return false;
        }
        start = oldStart;
    }
    std::string id3v1 = place.Shift ? ReadAt(stream, place.FileSize - place.Shift, place.Shift) : std::string();
    if (static_cast<int64_t>(id3v1.size()) != place.Shift) {
        Error_ = stream.Error();
        return false;
    }
    stream.Close();
    // The old tag stays readable until the new one is complete: a tag that
    // grows within a page is written in one step, anything else through a
    // copy of the file.
    SafeRewrite rewrite(path);
    if (!rewrite.Replace(start, place.FileSize - start, Render() + id3v1)) {
        Error_ = rewrite.Error();
        return false;
    }
    return place.FooterRead;
}

std::string TAPETag::GetValue(std::string_view name) const {
    const Item* item = FindItem(name);
    return item ? item->Value : std::string();
}

const TAPETag::Item* TAPETag::FindItem(std::string_view name) const {
    for (const Item& item : Fields)
        if (EqualsIgnoringCase(item.Name, name)) return &item;
    return nullptr;
}

void TAPETag::SetItem(std::string_view name, std::string_view value, uint32_t flags) {
    for (Item& item : Fields)
        if (EqualsIgnoringCase(item.Name, name)) {
            item.Value = value;
            item.Flags = flags;
            return;
        }
    Fields.push_back({std::string(name), std::string(value), flags});
}

void TAPETag::SetValue(std::string_view name, std::string_view value) {
    const Item* item = FindItem(name);
    // a text value keeps the item's other flags (read-only) but is text
    SetItem(name, value, item ? item->Flags & ~uint32_t(6) : 0);
}

bool TAPETag::RemoveItem(std::string_view name) {
    auto removed = std::erase_if(Fields, [&](const Item& item) { return EqualsIgnoringCase(item.Name, name); });
    return removed > 0;
}

} // namespace kelvora

namespace kelvora {

FrontCover TAPETag::Cover() const {
    FrontCover cover;
    const Item* item = FindItem(kCoverItem);
    if (!item || !item->IsBinary()) return cover;
    const size_t zero = item->Value.find('\0');
    cover.Data = zero == std::string::npos ? item->Value : item->Value.substr(zero + 1);
    cover.Mime = ImageMimeOf(cover.Data);
    return cover;
}

void TAPETag::SetCover(const FrontCover& cover) {
    if (cover.Empty()) {
        RemoveItem(kCoverItem);
        return;
    }
    if (Cover() == FrontCover{ImageMimeOf(cover.Data), "", cover.Data}) return; // the same image stays as it is
    const std::string mime = cover.Mime.empty() ? ImageMimeOf(cover.Data) : cover.Mime;
    const std::string name = mime == "image/png" ? "cover.png" : mime == "image/gif" ? "cover.gif" : "cover.jpg";
    SetItem(kCoverItem, name + std::string(1, '\0') + cover.Data, kItemBinary);
}

} // namespace kelvora
