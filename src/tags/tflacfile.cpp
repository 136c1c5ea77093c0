#include "tags/tflacfile.h"

#include <cmath>

#include "encoding/bytefields.h"
#include "tags/saferewrite.h"
#include "tags/tagio.h"
#include "encoding/textcodec.h"
#include "tags/ttntfilestream.h"
#include "tags/tvorbiscomment.h"

namespace kelvora {

namespace {

constexpr int kStreamInfo = 0;
constexpr int kPadding = 1;
constexpr int kVorbisComment = 4;
constexpr int kPicture = 6;
constexpr int kInvalid = 127;
constexpr int64_t kMaxBlockData = 0xFFFFFF;

std::string BlockHeader(uint8_t first, uint32_t length) {
    std::string out(1, static_cast<char>(first));
    PutBE24(out, length);
    return out;
}

} // namespace

const std::array<std::string_view, TFLACfile::kFieldCount>& TFLACfile::FieldNames() {
    static const std::array<std::string_view, kFieldCount> names = {
        "TRACKNUMBER", "ARTIST",    "ALBUM",    "TITLE",        "DATE",        "GENRE",    "COMMENT",
        "COMPOSER",    "LANGUAGE",  "COPYRIGHT", "URL",         "ENCODER",     "TONES",    "STYLES",
        "MOOD",        "SITUATION", "RATING",   "QUALITY",      "TEMPO",       "TYPE",     "PERFORMER",
        "LICENSE",     "ORGANIZATION", "DESCRIPTION", "LOCATION", "CONTACT",   "ISRC",     "LYRICS"};
    return names;
}

TFLACfile::TFLACfile() { ResetData(true, true); }

void TFLACfile::ResetData(bool stream, bool tags) {
    if (stream) {
        Header.clear();
        FileName.clear();
        PaddingIndex = 0;
        PaddingLast = false;
        PaddingLength = 0;
        ExtraPadding = false;
        VorbisIndex = 0;
        VCOffset = 0;
        AudioOffset = 0;
        Channels = 0;
        SampleRate = 0;
        BitsPerSample = 0;
        Samples = 0;
        FileLength = 0;
        BitRate = 0;
        std::vector<MetaBlock>().swap(MetaBlocksOther);
        StreamStart_ = 0;
        Complete_ = false;
    }
    if (tags) {
        VendorString.clear();
        TagSize = 0;
        Exists = false;
        for (auto& field : Fields) field.clear();
        ExtraFields.clear();
        NewCover_ = {};
        CoverSet_ = false;
    }
}

const std::string& TFLACfile::Field(std::string_view name) const {
    static const std::string empty;
    std::string upper = UpperAscii(name);
    for (int i = 0; i < kFieldCount; ++i)
        if (FieldNames()[static_cast<size_t>(i)] == upper) return Fields[static_cast<size_t>(i)];
    return empty;
}

void TFLACfile::SetField(std::string_view name, std::string_view value) {
    std::string upper = UpperAscii(name);
    for (int i = 0; i < kFieldCount; ++i)
        if (FieldNames()[static_cast<size_t>(i)] == upper) Fields[static_cast<size_t>(i)] = value;
}

std::string TFLACfile::Value(std::string_view name) const {
    const std::string upper = UpperAscii(name);
    for (int i = 0; i < kFieldCount; ++i)
        if (FieldNames()[static_cast<size_t>(i)] == upper) return Fields[static_cast<size_t>(i)];
    for (const auto& [extraName, value] : ExtraFields)
        if (UpperAscii(extraName) == upper) return value;
    return {};
}

void TFLACfile::SetValue(std::string_view name, std::string_view value) {
    const std::string upper = UpperAscii(name);
    for (int i = 0; i < kFieldCount; ++i)
        if (FieldNames()[static_cast<size_t>(i)] == upper) {
            Fields[static_cast<size_t>(i)] = value;
            if (value.empty()) std::erase_if(ExtraFields, [&](const auto& e) { return UpperAscii(e.first) == upper; });
            return;
        }
    if (value.empty()) {
        std::erase_if(ExtraFields, [&](const auto& e) { return UpperAscii(e.first) == upper; });
        return;
    }
    for (auto& [extraName, extraValue] : ExtraFields)
        if (UpperAscii(extraName) == upper) {
            extraValue = value;
            return;
        }
    ExtraFields.emplace_back(upper, std::string(value));
}

FrontCover TFLACfile::Cover() const {
    FrontCover first;
    for (const auto& block : MetaBlocksOther) {
        if (block.Type() != kPicture) continue;
        FrontCover cover;
        uint32_t type = 0;
        if (!ParseFlacPicture(block.Data, cover, type)) continue;
        if (type == kPictureFrontCover) return cover;
        if (first.Empty()) first = std::move(cover);
    }
    return first;
}

bool TFLACfile::PlaceCover() {
    if (!CoverSet_) return false;
    const FrontCover shown = Cover();
    if (shown.Data == NewCover_.Data) return false;
    // The picture shown goes; the new one takes its place (or ends the list).
    size_t at = MetaBlocksOther.size();
    for (size_t i = 0; i < MetaBlocksOther.size(); ++i) {
        FrontCover cover;
        uint32_t type = 0;
        if (MetaBlocksOther[i].Type() == kPicture && !shown.Empty() &&
            ParseFlacPicture(MetaBlocksOther[i].Data, cover, type) && cover.Data == shown.Data) {
            at = i;
            MetaBlocksOther.erase(MetaBlocksOther.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (!NewCover_.Empty() && NewCover_.Data.size() < static_cast<size_t>(kMaxBlockData) - 4096) {
        std::string data = RenderFlacPicture(NewCover_);
        std::string header(1, static_cast<char>(kPicture));
        header += static_cast<char>((data.size() >> 16) & 0xFF);
        header += static_cast<char>((data.size() >> 8) & 0xFF);
        header += static_cast<char>(data.size() & 0xFF);
        MetaBlocksOther.insert(MetaBlocksOther.begin() + static_cast<std::ptrdiff_t>(at), MetaBlock{header, data});
    }
    return true;
}

void TFLACfile::ParseComments(std::string_view data) {
    TVorbisComment list;
    list.Parse(data);
    VendorString = list.Vendor;
    Exists = list.Count > 0;
    for (const auto& comment : list.Comments) {
        std::string name = TVorbisComment::NameOf(comment);
        if (comment.find('=') == std::string::npos) continue;
        std::string_view value = TVorbisComment::ValueOf(comment);
        bool filled = false;
        for (int i = 0; i < kFieldCount; ++i) {
            auto& field = Fields[static_cast<size_t>(i)];
            if (FieldNames()[static_cast<size_t>(i)] == name && field.empty()) {
                field = TVorbisComment::DecodedValue(value);
                filled = true;
                break;
            }
        }
        // Other names and repeats keep their value bytes whole.
        if (!filled) ExtraFields.emplace_back(name, std::string(value));
    }
}

std::string TFLACfile::RenderComments() const {
    std::vector<std::string> comments;
    for (int i = 0; i < kFieldCount; ++i)
        if (!Fields[static_cast<size_t>(i)].empty())
            comments.push_back(std::string(FieldNames()[static_cast<size_t>(i)]) + "=" + Fields[static_cast<size_t>(i)]);
    for (const auto& [name, value] : ExtraFields)
        if (!TrimControl(name).empty()) comments.push_back(name + "=" + value);
    return TVorbisComment::Render(VendorString.empty() ? kDefaultVendor : std::string_view(VendorString), comments);
}

int TFLACfile::CommentsWritten() const {
    int count = 0;
    for (const auto& field : Fields) count += field.empty() ? 0 : 1;
    for (const auto& extra : ExtraFields) count += TrimControl(extra.first).empty() ? 0 : 1;
    return count;
}

void TFLACfile::ParseStructure(const ByteSource& source, int64_t streamStart, int64_t fileSize, bool parseComments) {
    StreamStart_ = streamStart;
    FileLength = fileSize;
    Header = source(streamStart, 42);
    if (Header.size() < 42 || Header.compare(0, 4, "fLaC") != 0) return;
    const std::string_view h = Header;
    SampleRate = static_cast<int32_t>(ByteAt(h, 18) * 4096 + ByteAt(h, 19) * 16 + (ByteAt(h, 20) >> 4));
    Channels = static_cast<uint8_t>(((ByteAt(h, 20) >> 1) & 7) + 1);
    BitsPerSample = static_cast<uint8_t>(((ByteAt(h, 20) & 1) * 16 + (ByteAt(h, 21) >> 4)) + 1);
    Samples = BE32(h, 22);
    int64_t position = streamStart + 42;
    bool complete = true;
    if (!(ByteAt(h, 4) & 0x80)) {
        // Every step moves at least 4 bytes forward and stops at the end of
        // the data, so no file makes the walk run long. A block of length 0
        // is a block like any other: ending the walk there would take the
        // blocks after it for audio and lose them in a save.
        for (int32_t index = 1;; ++index) {
            std::string blockHeader = source(position, 4);
            if (blockHeader.size() < 4) {
                complete = false;
                break;
            }
            position += 4;
            const int type = static_cast<unsigned char>(blockHeader[0]) & 0x7F;
            const bool last = (static_cast<unsigned char>(blockHeader[0]) & 0x80) != 0;
            const int64_t length = BE24(blockHeader, 1);
            if (type == kInvalid) {
                Samples = 0;
                break;
            }
            if (length > fileSize - position) {
                complete = false;
                break;
            }
            if (type == kVorbisComment && VorbisIndex == 0) {
                VCOffset = position;
                TagSize = static_cast<int32_t>(length);
                VorbisIndex = index;
                std::string data = source(position, length);
                if (parseComments) ParseComments(data);
            } else if (type == kPadding && PaddingIndex == 0) {
                PaddingLength = static_cast<int32_t>(length);
                PaddingLast = last;
                PaddingIndex = index;
            } else {
                if (type == kPadding) ExtraPadding = true;
                MetaBlock block{blockHeader, type == kPadding ? std::string() : source(position, length)};
                if (type != kPadding && static_cast<int64_t>(block.Data.size()) < length) {
                    complete = false;
                    break;
                }
                MetaBlocksOther.push_back(std::move(block));
            }
            position += length;
            if (last) break;
        }
    }
    Complete_ = complete;
    if (IsValid()) {
        AudioOffset = position;
        BitRate = RoundClamped<int32_t>((FileLength - AudioOffset) / 1000.0 * 8 / Duration());
    }
}

bool TFLACfile::ReadFromFile(const std::filesystem::path& path) {
    ResetData(false, true);
    ResetData(true, false);
    (void)ID3v2.ReadFromFile(path);
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    FileName = path;
    ParseStructure([&](int64_t position, int64_t count) { return ReadAt(stream, position, count); },
                   ID3v2.Exists() ? ID3v2.Size() : 0, stream.Size(), true);
    return IsValid();
}

bool TFLACfile::IsValid() const {
    return Header.size() >= 4 && Header.compare(0, 4, "fLaC") == 0 && Channels > 0 && SampleRate > 0 &&
           BitsPerSample > 0 && Samples > 0;
}

float TFLACfile::Duration() const { return IsValid() ? static_cast<float>(Samples) / SampleRate : 0.0f; }

float TFLACfile::Ratio() const {
    if (!IsValid()) return 0.0f;
    return static_cast<float>(FileLength / (static_cast<double>(Samples) * Channels * BitsPerSample / 8) * 100);
}

std::string TFLACfile::ChannelMode() const {
    if (!IsValid()) return {};
    return Channels == 1 ? "Mono" : Channels == 2 ? "Stereo" : "Multi Channel";
}

bool TFLACfile::SaveToFile(const std::filesystem::path& path) {
    // The structure of the file as it is now; the comment fields stay.
    ResetData(true, false);
    TagSize = 0;
    TTntFileStream source;
    if (!source.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = source.Error();
        return false;
    }
    FileName = path;
    // The ID3v2 object keeps what it holds; only the tag's size is needed.
    const int64_t streamStart = TID3v2::ParseHeader(ReadAt(source, 0, 10), source.Size()).Size;
    {
        // Only the placement facts are wanted: a structure read must not
        // touch the fields the caller set.
        const auto fields = Fields;
        const auto extra = ExtraFields;
        const auto vendor = VendorString;
        ParseStructure([&](int64_t position, int64_t count) { return ReadAt(source, position, count); },
                       streamStart, source.Size(), false);
        Fields = fields;
        ExtraFields = extra;
        VendorString = vendor;
    }
    if (!IsValid()) {
        Error_ = "not a valid FLAC file";
        return false;
    }
    if (!Complete_) {
        Error_ = "the metadata blocks of the file are damaged";
        return false;
    }
    const bool blocksChanged = PlaceCover();
    const std::string data = RenderComments();
    const int64_t n = static_cast<int64_t>(data.size());
    if (n > kMaxBlockData) {
        Error_ = "the comments do not fit into a metadata block";
        return false;
    }
    const int written = CommentsWritten();
    const std::string commentBlock = BlockHeader(kVorbisComment, static_cast<uint32_t>(n)) + data;

    MakeWritable(path);
    const int64_t metaStart = StreamStart_ + 42;
    // The new metadata as the range of the file it replaces. The range keeps
    // its length when the comments fit beside the padding, so that a small
    // change is written in place; SafeRewrite writes anything larger through
    // a copy of the file.
    int64_t position = 0, length = 0;
    std::string out;
    const bool alone = !blocksChanged && VorbisIndex > 0 && PaddingIndex == VorbisIndex + 1 && !ExtraPadding &&
                       PaddingLength + TagSize - n >= 0 && PaddingLength + TagSize - n <= kMaxBlockData;
    if (alone) {
        const int64_t padding = PaddingLength + TagSize - n;
        out = commentBlock + BlockHeader(PaddingLast ? 0x81 : 0x01, static_cast<uint32_t>(padding));
        if (padding != PaddingLength) out.append(static_cast<size_t>(padding), '\0');
        position = VCOffset - 4;
        length = static_cast<int64_t>(out.size());
    } else {
        // A new layout: the other blocks in file order (last-block bits
        // cleared), paddings merged into one that ends the metadata.
        std::string blocks;
        for (const auto& block : MetaBlocksOther) {
            // A file holds one comment block; a second one would hide the new
            // comments from every reader that takes the first.
            if (block.Type() == kPadding || block.Type() == kVorbisComment) continue;
            blocks += static_cast<char>(block.Header[0] & 0x7F);
            blocks.append(block.Header, 1, 3);
            blocks += block.Data;
        }
        const int64_t oldSpan = AudioOffset - metaStart;
        const int64_t padding = oldSpan - static_cast<int64_t>(blocks.size() + commentBlock.size()) - 4;
        if (padding >= 0 && padding <= kMaxBlockData) {
            out = blocks + commentBlock + BlockHeader(0x81, static_cast<uint32_t>(padding));
            out.append(static_cast<size_t>(padding), '\0');
            position = metaStart;
        } else {
            // the stream information block is no longer the last one
            std::string info = ReadAt(source, StreamStart_ + 4, 38);
            if (info.size() != 38) {
                Error_ = "unexpected end of file";
                return false;
            }
            info[0] = static_cast<char>(info[0] & 0x7F);
            out = info + blocks + commentBlock + BlockHeader(0x81, kNewPadding);
            out.append(kNewPadding, '\0');
            position = StreamStart_ + 4;
        }
        length = AudioOffset - position;
    }
    source.Close();
    SafeRewrite rewrite(path);
    if (!rewrite.Replace(position, length, out)) {
        Error_ = rewrite.Error();
        return false;
    }
    Exists = written > 0;
    return true;
}

} // namespace kelvora
