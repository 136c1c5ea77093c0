#include "tags/toggvorbis.h"

#include <charconv>
#include <cmath>

#include "encoding/bytefields.h"
#include "tags/saferewrite.h"
#include "tags/tagio.h"
#include "encoding/textcodec.h"
#include "tags/ttntfilestream.h"
#include "tags/tvorbiscomment.h"

namespace kelvora {

namespace {

constexpr std::string_view kIdentification("\x01vorbis", 7);
constexpr std::string_view kCommentStart("\x03vorbis", 7);
// Ogg Opus: a 19-byte (or longer) identification header and a comment
// header with no framing bit; no setup header follows it.
constexpr std::string_view kOpusIdentification("OpusHead", 8);
constexpr std::string_view kOpusCommentStart("OpusTags", 8);

// FLAC in Ogg: the first packet maps the stream ("\x7f" "FLAC", version,
// header count, "fLaC") and holds STREAMINFO; each further header packet is
// one metadata block, the Vorbis comment block normally first. Speex: an
// 80-byte header, then a bare comment packet. These two are read only.
constexpr std::string_view kFlacIdentification("\x7f" "FLAC", 5);
constexpr std::string_view kSpeexIdentification("Speex   ", 8);
constexpr size_t kFlacIdentificationSize = 13 + 4 + 34;
constexpr size_t kSpeexIdentificationSize = 80;
constexpr uint8_t kFlacCommentBlock = 4;

bool IsOpus(const TOggVorbis::FileInfo& info) { return info.Identification.starts_with(kOpusIdentification); }
bool IsFlac(const TOggVorbis::FileInfo& info) { return info.Identification.starts_with(kFlacIdentification); }
bool IsSpeex(const TOggVorbis::FileInfo& info) { return info.Identification.starts_with(kSpeexIdentification); }
std::string_view CommentStartOf(const TOggVorbis::FileInfo& info) {
    if (IsFlac(info)) return std::string_view(info.CommentPacket).substr(0, 4); // the block header
    if (IsSpeex(info)) return {};
    return IsOpus(info) ? kOpusCommentStart : kCommentStart;
}
enum Name { kTitle, kArtist, kAlbum, kTrackNumber, kDate, kGenre, kComment, kPerformer, kDescription };

int NameIndex(std::string_view upper) {
    const auto& names = TOggVorbis::CommentNames();
    for (int i = 0; i < TOggVorbis::kNameCount; ++i)
        if (names[static_cast<size_t>(i)] == upper) return i;
    return -1;
}

} // namespace

const std::array<std::string_view, TOggVorbis::kNameCount>& TOggVorbis::CommentNames() {
    static const std::array<std::string_view, kNameCount> names = {
        "TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE", "GENRE", "COMMENT", "PERFORMER", "DESCRIPTION"};
    return names;
}

TOggVorbis::TOggVorbis() { ResetData(); }

void TOggVorbis::ResetData() {
    FileSize = 0;
    Channels = 0;
    SampleRate = 0;
    BitRateNominal = 0;
    Samples = 0;
    ID3v2Size = 0;
    Title.clear();
    Artist.clear();
    Album.clear();
    Year.clear();
    Genre.clear();
    Comment.clear();
    Track = 0;
    VendorString.clear();
    Exists = false;
    Comments = {};
}

uint16_t TOggVorbis::TrackFromText(std::string_view text) {
    text = text.substr(0, text.find('/'));
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return 0;
    return static_cast<uint16_t>(value & 0xFF);
}

void TOggVorbis::ParseCommentPacket(std::string_view packet, FileInfo& info) {
    const std::string_view start = CommentStartOf(info);
    info.CommentStart.assign(packet.substr(0, start.size()));
    if (info.CommentStart != start) return;
    if (IsFlac(info) && (start.size() < 4 || (ByteAt(start, 0) & 0x7F) != kFlacCommentBlock)) return;
    TVorbisComment list;
    info.CommentsComplete = list.Parse(packet.substr(start.size()));
    info.CommentEnd = start.size() + list.End();
    info.Vendor = TrimControl(list.Vendor);
    info.CommentCount = list.Count;
    info.RawComments = list.Comments;
    // The first comment of a name is the one shown (players do the same).
    for (const auto& entry : CommentList::FromRaw(list.Comments).Entries) {
        const int index = entry.Name.empty() ? -1 : NameIndex(UpperAscii(entry.Name));
        if (index >= 0 && info.Values[static_cast<size_t>(index)].empty())
            info.Values[static_cast<size_t>(index)] = TrimControl(entry.Value);
    }
}

bool TOggVorbis::ReadInfo(TTntFileStream& stream, FileInfo& info) {
    info.FileSize = stream.Size();
    info.ID3v2Size = TID3v2::ParseHeader(ReadAt(stream, 0, 10), info.FileSize).Size;
    if (!OggPage::Read(stream, info.ID3v2Size, info.FirstPage)) return false;
    info.Identification =
        ReadAt(stream, info.ID3v2Size + info.FirstPage.HeaderLength(), static_cast<int64_t>(kSpeexIdentificationSize));
    if (info.Identification.starts_with(kOpusIdentification) && info.Identification.size() >= 19)
        info.Identification.resize(19);
    else if (info.Identification.starts_with(kFlacIdentification) &&
             info.Identification.size() >= kFlacIdentificationSize)
        info.Identification.resize(kFlacIdentificationSize);
    else if (!info.Identification.starts_with(kSpeexIdentification) ||
             info.Identification.size() < kSpeexIdentificationSize) {
        if (info.Identification.size() < 30 || info.Identification.compare(0, 7, kIdentification) != 0) return false;
        info.Identification.resize(30);
    }
    info.P2 = info.ID3v2Size + info.FirstPage.TotalLength();
    if (OggPage::Read(stream, info.P2, info.SecondPage)) {
        OggPacket packet = OggPage::ReadPacket(stream, info.P2, kMaxHeaderBytes);
        info.CommentPacket = std::move(packet.Bytes);
        if (IsFlac(info) && !packet.Complete) info.CommentPacket.clear();
        ParseCommentPacket(info.CommentPacket, info);
        if (!packet.Complete) info.CommentsComplete = false;
    }
    info.LastGranule = OggPage::LastGranule(stream, info.FileSize, IsFlac(info) ? OggPage::kWholePageWindows : 50);
    return true;
}

void TOggVorbis::TakeFields(const FileInfo& info) {
    const auto& v = info.Values;
    Title = v[kTitle];
    Artist = v[kArtist].empty() ? v[kPerformer] : v[kArtist];
    Album = v[kAlbum];
    Track = TrackFromText(v[kTrackNumber]);
    Year = v[kDate];
    Genre = v[kGenre];
    Comment = v[kComment].empty() ? v[kDescription] : v[kComment];
    VendorString = info.Vendor;
    Exists = info.CommentCount > 0;
    Comments = CommentList::FromRaw(info.RawComments);
}

bool TOggVorbis::ReadFromFile(const std::filesystem::path& path) {
    ResetData();
    (void)ID3v2.ReadFromFile(path);
    TTntFileStream stream;
    if (!stream.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = stream.Error();
        return false;
    }
    FileInfo info;
    bool found = ReadInfo(stream, info);
    FileSize = info.FileSize;
    ID3v2Size = info.ID3v2Size;
    if (!found) return false;
    const std::string_view id = info.Identification;
    if (IsOpus(info)) {
        // Opus always decodes at 48 kHz; the granule counts the pre-skip.
        Channels = ByteAt(id, 9);
        SampleRate = 48000;
        const uint32_t preSkip = ByteAt(id, 10) | (ByteAt(id, 11) << 8);
        Samples = static_cast<int32_t>(info.LastGranule > preSkip ? info.LastGranule - preSkip : 0);
        TakeFields(info);
        return true;
    }
    if (IsFlac(info)) {
        // STREAMINFO after the 13-byte mapping header and its block header;
        // the granule counts samples.
        constexpr size_t info0 = 17;
        SampleRate = static_cast<int32_t>((ByteAt(id, info0 + 10) << 12) | (ByteAt(id, info0 + 11) << 4) |
                                          (ByteAt(id, info0 + 12) >> 4));
        Channels = static_cast<uint8_t>(((ByteAt(id, info0 + 12) >> 1) & 7) + 1);
        Samples = static_cast<int32_t>(info.LastGranule);
        TakeFields(info);
        return true;
    }
    if (IsSpeex(info)) {
        SampleRate = static_cast<int32_t>(LE32(id, 36));
        Channels = static_cast<uint8_t>(LE32(id, 48));
        BitRateNominal = static_cast<uint16_t>(static_cast<int32_t>(LE32(id, 52)) / 1000);
        Samples = static_cast<int32_t>(info.LastGranule);
        TakeFields(info);
        return true;
    }
    Channels = ByteAt(id, 11);
    SampleRate = static_cast<int32_t>(LE32(id, 12));
    BitRateNominal = static_cast<uint16_t>(static_cast<int32_t>(LE32(id, 20)) / 1000);
    Samples = static_cast<int32_t>(info.LastGranule);
    TakeFields(info);
    return true;
}

std::string TOggVorbis::RenderCommentPacket(const FileInfo& info) const {
    // What this object wants: its comments, with the fields it shows
    // written over them where they were changed.
    CommentList wanted = Comments;
    auto shown = [&](std::string_view name, std::string_view alternative = {}) {
        std::string value = TrimControl(wanted.First(name));
        return value.empty() && !alternative.empty() ? TrimControl(wanted.First(alternative)) : value;
    };
    auto sync = [&](std::string_view name, const std::string& value, std::string_view alternative = {}) {
        if (TrimControl(value) != shown(name, alternative)) wanted.Set(name, TrimControl(value));
    };
    sync("TITLE", Title);
    sync("ARTIST", Artist, "PERFORMER");
    sync("ALBUM", Album);
    sync("DATE", Year);
    sync("GENRE", Genre);
    sync("COMMENT", Comment, "DESCRIPTION");
    if (Track != TrackFromText(wanted.First("TRACKNUMBER")))
        wanted.Set("TRACKNUMBER", Track != 0 ? std::to_string(Track) : std::string());
    CommentList file = CommentList::FromRaw(info.RawComments);
    file.Apply(wanted);
    // Names the object no longer holds at all were removed by it.
    for (const auto& entry : CommentList::FromRaw(info.RawComments).Entries)
        if (!entry.Name.empty() && wanted.All(entry.Name).empty() && !Comments.All(entry.Name).empty())
            file.Set(entry.Name, {});
    // The bytes after the list (the framing bit) stay as they were.
    std::string tail = info.CommentEnd < info.CommentPacket.size() ? info.CommentPacket.substr(info.CommentEnd) : "";
    return std::string(CommentStartOf(info)) + TVorbisComment::Render(info.Vendor, file.Raw()) + tail;
}

std::string TOggVorbis::LayOutPages(const std::vector<std::string>& packets, const OggPage& like,
                                    uint64_t lastGranule, uint8_t lastFlags, int& pageCount) {
    // The lacing values of all packets, each with the packet it ends (or -1).
    std::string lacing;
    std::string data;
    for (const auto& packet : packets) {
        size_t length = packet.size();
        lacing.append(length / 255, static_cast<char>(255));
        lacing += static_cast<char>(length % 255);
        data += packet;
    }
    std::string out;
    pageCount = 0;
    size_t segment = 0;
    size_t offset = 0;
    bool continued = false;
    while (segment < lacing.size()) {
        OggPage page;
        page.Version = 0;
        page.Serial = like.Serial;
        page.Sequence = like.Sequence + static_cast<uint32_t>(pageCount);
        size_t count = std::min<size_t>(255, lacing.size() - segment);
        page.Lacing = lacing.substr(segment, count);
        segment += count;
        const bool last = segment == lacing.size();
        page.HeaderType = static_cast<uint8_t>((continued ? OggPage::kContinued : 0) |
                                               (last ? (lastFlags & OggPage::kLast) : 0));
        bool packetEnds = false;
        for (unsigned char v : page.Lacing)
            if (v < 255) packetEnds = true;
        page.Granule = last ? lastGranule : packetEnds ? 0 : OggPage::kNoGranule;
        continued = static_cast<unsigned char>(page.Lacing.back()) == 255;
        size_t bytes = static_cast<size_t>(page.DataLength());
        out += page.Render(std::string_view(data).substr(offset, bytes));
        offset += bytes;
        ++pageCount;
    }
    return out;
}

bool TOggVorbis::SaveToFile(const std::filesystem::path& path) {
    TTntFileStream source;
    if (!source.Open(path, TTntFileStream::Mode::Read)) {
        Error_ = source.Error();
        return false;
    }
    FileInfo info;
    const bool read = ReadInfo(source, info);
    if (read && (IsFlac(info) || IsSpeex(info))) {
        Error_ = "comments of FLAC and Speex streams in Ogg are not written";
        return false;
    }
    if (!read || info.CommentStart != CommentStartOf(info) ||
        (info.SecondPage.HeaderType & OggPage::kContinued)) {
        Error_ = "the file has no Ogg Vorbis or Opus comment header on its second page";
        return false;
    }
    if (!info.CommentsComplete) {
        Error_ = "the comment header of the file is damaged";
        return false;
    }

    // The header pages: from the second page up to the page on which the
    // setup header (the second packet there; Opus has none) ends at a page
    // boundary.
    const size_t headerPackets = IsOpus(info) ? 2 : 3;
    std::vector<std::string> packets(1);
    int64_t position = info.P2;
    int oldPages = 0;
    OggPage page;
    int64_t headerBytes = 0;
    while (true) {
        if (!OggPage::Read(source, position, page) || page.Serial != info.SecondPage.Serial) {
            Error_ = "the header pages of the file are damaged";
            return false;
        }
        std::string pageData = ReadAt(source, position + page.HeaderLength(), page.DataLength());
        headerBytes += static_cast<int64_t>(pageData.size());
        if (static_cast<int64_t>(pageData.size()) < page.DataLength() || headerBytes > 2 * kMaxHeaderBytes) {
            Error_ = "the header pages of the file are damaged";
            return false;
        }
        size_t offset = 0;
        for (unsigned char v : page.Lacing) {
            packets.back().append(pageData, offset, v);
            offset += v;
            if (v < 255) packets.emplace_back();
        }
        ++oldPages;
        position += page.TotalLength();
        if (packets.size() >= headerPackets && packets.back().empty() && !page.Lacing.empty() &&
            static_cast<unsigned char>(page.Lacing.back()) < 255)
            break;
    }
    packets.pop_back();
    if (packets.front() != info.CommentPacket) {
        Error_ = "the header pages of the file are damaged";
        return false;
    }
    packets.front() = RenderCommentPacket(info);

    int newPages = 0;
    std::string headerPages = LayOutPages(packets, info.SecondPage, page.Granule, page.HeaderType, newPages);

    MakeWritable(path);
    const int64_t delta = newPages - oldPages;
    if (delta == 0) {
        // The later pages stay as they are: only the header pages change.
        source.Close();
        SafeRewrite rewrite(path);
        if (!rewrite.Replace(info.P2, position - info.P2, headerPages)) {
            Error_ = rewrite.Error();
            return false;
        }
        return true;
    }
    SafeRewrite rewrite(path);
    if (!rewrite.Open()) {
        Error_ = rewrite.Error();
        return false;
    }
    auto& target = rewrite.Stream();
    if (!source.Seek(0) || !target.CopyFrom(source, info.P2) || !target.Write(headerPages)) {
        Error_ = target.Error();
        return false;
    }
    // Later pages of the stream move by delta in the sequence and get their
    // checksum anew; anything that is not a page is copied as it is.
    while (position < info.FileSize) {
        OggPage next;
        if (!OggPage::Read(source, position, next)) break;
        std::string bytes = ReadAt(source, position, next.TotalLength());
        if (static_cast<int64_t>(bytes.size()) < next.TotalLength()) break;
        if (next.Serial == info.SecondPage.Serial) {
            next.Sequence = static_cast<uint32_t>(next.Sequence + delta);
            bytes = next.Render(std::string_view(bytes).substr(static_cast<size_t>(next.HeaderLength())));
        }
        if (!target.Write(bytes)) {
            Error_ = target.Error();
            return false;
        }
        position += next.TotalLength();
    }
    if (!source.Seek(position) || !target.CopyFrom(source, info.FileSize - position)) {
        Error_ = target.Error();
        return false;
    }
    source.Close();
    if (!rewrite.Commit()) {
        Error_ = rewrite.Error();
        return false;
    }
    return true;
}

float TOggVorbis::Duration() const {
    if (Samples > 0) return SampleRate > 0 ? static_cast<float>(Samples) / SampleRate : 0.0f;
    if (BitRateNominal != 0 && Channels != 0)
        return static_cast<float>((FileSize - ID3v2Size) / static_cast<double>(BitRateNominal) / Channels / 125 * 2);
    return 0.0f;
}

uint16_t TOggVorbis::BitRate() const {
    float duration = Duration();
    if (duration <= 0) return 0;
    return RoundClamped<uint16_t>((FileSize - ID3v2Size) / static_cast<double>(duration) / 125);
}

bool TOggVorbis::IsValid() const {
    return (Channels == 1 || Channels == 2 || Channels == 6) && SampleRate >= 1 && Duration() > 0.1f && BitRate() != 0;
}

std::string TOggVorbis::ChannelMode() const {
    switch (Channels) {
    case 0: return "Unknown";
    case 1: return "Mono";
    case 2: return "Stereo";
    default: return "Multichannel";
    }
}

} // namespace kelvora
