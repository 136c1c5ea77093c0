#include "entrytags/fileinfo.h"

#include <cmath>
#include <cstdio>

#include "catalogue/cuereader.h"
#include "tags/wmatags.h"
#include "encoding/textcodec.h"

namespace kelvora {

namespace fs = std::filesystem;

namespace {

std::string Num(long long value) { return std::to_string(value); }

// The shortest decimal form of a value, as the information texts write
// numbers that are not whole (at most 15 significant digits).
std::string ShortestText(double value) {
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    if (text.find('e') == std::string::npos) return text;
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    text = buffer;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// The text of APE, TTA, OFR and AC-3 files.
std::string ChannelRatioText(long long rate, long long bits, long long channels, double ratio) {
    return "Sample:" + Num(rate) + " Hz " + Num(bits) + " bit Channel:" + Num(channels) + " Ratio:" + RatioText(ratio);
}

// Track and disc numbers of Vorbis comments: "3/12", or "3" with a total
// of its own; album artist under either spelling.
template <class Get>
void TakeVorbisMore(PropertyFields& fields, Get get) {
    auto numbers = [&](std::string_view name, std::string_view total1, std::string_view total2, int& number, int& total) {
        SplitNumberText(get(name), number, total);
        int unused = 0;
        if (total == 0) SplitNumberText(get(total1), total, unused);
        if (total == 0) SplitNumberText(get(total2), total, unused);
    };
    numbers("TRACKNUMBER", "TRACKTOTAL", "TOTALTRACKS", fields.Track, fields.TrackTotal);
    numbers("DISCNUMBER", "DISCTOTAL", "TOTALDISCS", fields.Disc, fields.DiscTotal);
    fields.AlbumArtist = get("ALBUMARTIST");
    if (fields.AlbumArtist.empty()) fields.AlbumArtist = get("ALBUM ARTIST");
    fields.Composer = get("COMPOSER");
}

bool TypeIs(std::string_view type, std::initializer_list<std::string_view> names) {
    for (auto name : names)
        if (type == name) return true;
    return false;
}

// The classic type that another name of the same files stands for: MPEG
// audio, ADTS, WavPack and MP4 audio and video under the names the desktop
// gives them.
std::string_view ClassicType(std::string_view type) {
    if (type == "MPGA") return "MP3";
    if (type == "ADTS") return "AAC";
    if (type == "WVP") return "WV";
    if (TypeIs(type, {"F4A", "F4B", "M4V", "F4V", "LRV"})) return "M4A";
    // Ogg by content: Vorbis, Opus and FLAC or Speex in Ogg share one reader.
    if (TypeIs(type, {"OPUS", "OGA"})) return "OGG";
    return type;
}

} // namespace

void SplitNumberText(std::string_view text, int& number, int& total) {
    auto parse = [](std::string_view digits) {
        while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
        while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
        return std::max(0, DecimalNumber(digits, 5));
    };
    const size_t slash = text.find('/');
    number = parse(text.substr(0, slash));
    total = slash == std::string_view::npos ? 0 : parse(text.substr(slash + 1));
}

std::string RatioText(double ratio) {
    if (!std::isfinite(ratio)) return "0";
    // nearbyint rounds halves to even in the default rounding mode.
    const double hundredths = std::nearbyint(ratio * 100.0);
    const long long whole = static_cast<long long>(hundredths);
    const long long magnitude = whole < 0 ? -whole : whole;
    std::string text = (whole < 0 ? "-" : "") + Num(magnitude / 100);
    const int cents = static_cast<int>(magnitude % 100);
    if (cents != 0) {
        text += '.';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

std::string Mp4BitRateText(int32_t byteCount, int32_t playingTime) {
    // A file without a playing time has no bit rate to show.
    if (playingTime <= 0) return "0";
    return ShortestText(static_cast<double>(byteCount) * 8 / playingTime / 1000).substr(0, 3);
}

FileInfoReader::FileInfoReader(FormatObjects& objects, GenreList& genres, const CueSheetTable* sheets)
    : objects_(objects), genres_(genres), sheets_(sheets) {}

void FileInfoReader::TakeValues(PropertyFields& fields, std::string_view title, std::string_view artist,
                                std::string_view album, std::string_view year, std::string_view genre,
                                std::string_view comment) {
    fields.Title = title;
    fields.Artist = artist;
    fields.Album = album;
    fields.Year = year;
    fields.GenreItem = genres_.IndexOf(genre);
    fields.Comment = comment;
}

void FileInfoReader::TakeAPE(PropertyFields& fields, const TAPETag& tag) {
    // APEv2 lists several values of an item separated by zero bytes.
    const std::string_view zero("\0", 1);
    const auto artists = SplitText(tag.GetValue("Artist"), zero);
    const auto genres = SplitText(tag.GetValue("Genre"), zero);
    TakeValues(fields, tag.GetValue("Title"), artists.front(), tag.GetValue("Album"), tag.GetValue("Year"),
               genres.front(), tag.GetValue("Comment"));
    fields.MoreArtists.assign(artists.begin() + 1, artists.end());
    fields.MoreGenres.assign(genres.begin() + 1, genres.end());
    SplitNumberText(tag.GetValue("Track"), fields.Track, fields.TrackTotal);
    SplitNumberText(tag.GetValue("Disc"), fields.Disc, fields.DiscTotal);
    fields.AlbumArtist = tag.GetValue("Album Artist");
    if (fields.AlbumArtist.empty()) fields.AlbumArtist = tag.GetValue("AlbumArtist");
    fields.Composer = tag.GetValue("Composer");
    fields.Cover = tag.Cover();
}

void FileInfoReader::TakeID3v1(PropertyFields& fields, const TID3v1& tag) {
    TakeValues(fields, tag.Title(), tag.Artist(), tag.Album(), tag.Year(), tag.Genre(), tag.Comment());
    fields.Track = tag.Track();
}

void FileInfoReader::TakeID3v2(PropertyFields& fields, const TID3v2& tag) {
    TakeValues(fields, tag.Title(), tag.Artist(), tag.Album(), tag.Year(), tag.Genre(), tag.Comment());
    fields.Track = tag.Track();
    fields.TrackTotal = tag.TrackTotal();
    fields.Disc = tag.Disc();
    fields.DiscTotal = tag.DiscTotal();
    fields.AlbumArtist = tag.AlbumArtist();
    fields.MoreArtists = tag.MoreArtists();
    fields.MoreGenres = tag.MoreGenres();
    fields.Composer = tag.Composer();
    fields.Cover = tag.Cover();
}

void FileInfoReader::TakeCueTrack(PropertyFields& fields, const TAudioItem& entry, std::string_view caption) {
    const bool haveSheet = sheets_ && sheets_->Has(entry.SheetIndex);
    const CueSheet empty;
    const CueSheet& sheet = haveSheet ? (*sheets_)[entry.SheetIndex] : empty;
    const bool haveTrack = entry.SheetTrack >= 0 && entry.SheetTrack < std::min(sheet.TrackCount, CueSheet::kMaxTracks);
    const CueTrack noTrack;
    const CueTrack& track = haveTrack ? sheet.Tracks[static_cast<size_t>(entry.SheetTrack)] : noTrack;
    // A compilation names each track's artist; the disc's performer is then
    // the album artist.
    const CueTrackTexts texts = TextsOf(sheet, track);
    TakeValues(fields, caption, texts.Performer, sheet.Title, texts.Date, texts.Genre, texts.Comment);
    fields.Track = entry.TrackNumber;
    fields.TrackTotal = fields.Track > 0 ? sheet.TrackCount : 0;
    fields.Disc = sheet.Disc;
    fields.DiscTotal = sheet.DiscTotal;
    fields.AlbumArtist = sheet.Performer;
    fields.Composer = track.Songwriter.empty() ? sheet.Songwriter : track.Songwriter;
}

void FileInfoReader::TakeCommentsOrID3v2(PropertyFields& fields, bool tookComments, int32_t commentKind,
                                         bool hasID3v2, const TID3v2& v2) {
    if (tookComments) {
        fields.TagKind = commentKind;
    } else if (hasID3v2) {
        TakeID3v2(fields, v2);
        fields.TagKind = commentKind + 1;
    }
}

void FileInfoReader::TakeFirstOfThree(PropertyFields& fields, int32_t firstKind, const TAPETag& ape,
                                      const TID3v1& v1, const TID3v2& v2, bool id3v2First) {
    if (v2.Exists() && (id3v2First || !ape.Exists())) {
        TakeID3v2(fields, v2);
        fields.TagKind = firstKind + 2;
    } else if (ape.Exists()) {
        TakeAPE(fields, ape);
        fields.TagKind = firstKind;
    } else if (v1.Exists()) {
        TakeID3v1(fields, v1);
        fields.TagKind = firstKind + 1;
    }
}

std::string FileInfoReader::ReadFileInfo(const TAudioItem& entry, std::string_view type, std::string_view caption,
                                         PropertyFields& fields) {
    fields = PropertyFields{};
    fields.Path = fs::path(entry.FileName);
    lastReader_ = FormatObject::None;

    if (entry.EntryKind == EntryCueTrack) {
        TakeCueTrack(fields, entry, caption);
        fields.TagKind = kTagKindCueTrack;
        return {};
    }

    const fs::path& path = fields.Path;
    type = ClassicType(type);
    std::string info;
    // Fills the fields for a valid file: the Tag page opens with the type's
    // default kind, which the first tag present may change.
    auto open = [&](FormatObject reader, int32_t defaultKind) {
        lastReader_ = reader;
        fields.TagPageEnabled = defaultKind != kTagKindNone;
        fields.TagKind = defaultKind;
    };

    if (type == "MP3") {
        TMPEGaudio& mp3 = objects_.MPEGaudio;
        if (!mp3.ReadFromFile(path) || !mp3.IsValid()) return {};
        open(FormatObject::MPEGaudio, 1);
        info = "Sample:" + Num(mp3.SampleRate()) + " Hz BitRate:" + Num(mp3.BitRate()) + " kbps " + mp3.ChannelMode();
        if (mp3.APEtag.ReadFromFile(path)) TakeFirstOfThree(fields, 0, mp3.APEtag, mp3.ID3v1, mp3.ID3v2, true);
    } else if (type == "APE") {
        TMonkey& ape = objects_.Monkey;
        if (!ape.ReadFromFile(path) || !ape.IsValid) return {};
        open(FormatObject::Monkey, 3);
        info = ChannelRatioText(ape.SampleRate, ape.BitsPerSample, ape.Channels, ape.Ratio());
        TakeFirstOfThree(fields, 3, ape.APEtag, ape.ID3v1, ape.ID3v2);
    } else if (TypeIs(type, {"FLAC", "FLA"})) {
        TFLACfile& flac = objects_.FLACfile;
        if (!flac.ReadFromFile(path) || !flac.IsValid()) return {};
        open(FormatObject::FLAC, 6);
        info = "Sample:" + Num(flac.SampleRate) + " Hz " + Num(flac.BitsPerSample) + " Bit " + flac.ChannelMode() +
               " Ratio:" + RatioText(flac.Ratio());
        if (flac.Exists) {
            TakeValues(fields, flac.Field("TITLE"), flac.Field("ARTIST"), flac.Field("ALBUM"), flac.Field("DATE"),
                       flac.Field("GENRE"), flac.Field("COMMENT"));
            TakeVorbisMore(fields, [&](std::string_view name) { return flac.Value(name); });
            // Further values are the comments of the name after the first.
            for (const auto& [name, value] : flac.ExtraFields) {
                if (name == "ARTIST" && !flac.Field("ARTIST").empty()) fields.MoreArtists.push_back(value);
                if (name == "GENRE" && !flac.Field("GENRE").empty()) fields.MoreGenres.push_back(value);
            }
        }
        fields.Cover = flac.Cover();
        TakeCommentsOrID3v2(fields, flac.Exists, 6, flac.ID3v2.Exists(), flac.ID3v2);
    } else if (type == "WV") {
        TWAVPackfile& wv = objects_.WAVPackfile;
        if (!wv.ReadFromFile(path) || !wv.IsValid) return {};
        open(FormatObject::WAVPack, 8);
        info = "Sample:" + Num(wv.SampleRate) + " Hz " + Num(wv.BitsPerSample) + " bit " + wv.ChannelMode() +
               " Ratio:" + RatioText(wv.Ratio());
        if (wv.APEtag.Exists()) TakeAPE(fields, wv.APEtag);
    } else if (type == "TTA") {
        TTTA& tta = objects_.TTA;
        if (!tta.ReadFromFile(path) || !tta.IsValid) return {};
        open(FormatObject::TTA, 9);
        info = ChannelRatioText(tta.SampleRate, tta.BitsPerSample, tta.Channels, tta.Ratio());
        TakeFirstOfThree(fields, 9, tta.APEtag, tta.ID3v1, tta.ID3v2);
    } else if (type == "OFR") {
        TOptimFrog& ofr = objects_.OptimFrog;
        if (!ofr.ReadFromFile(path) || !ofr.IsValid()) return {};
        open(FormatObject::OptimFrog, 12);
        info = ChannelRatioText(ofr.SampleRate, ofr.BitsPerSample(), ofr.Channels(), ofr.Ratio());
        TakeFirstOfThree(fields, 12, ofr.APEtag, ofr.ID3v1, ofr.ID3v2);
    } else if (type == "AC3") {
        TAC3& ac3 = objects_.AC3;
        if (!ac3.ReadFromFile(path) || !ac3.IsValid) return {};
        open(FormatObject::AC3, kTagKindNone);
        info = ChannelRatioText(ac3.SampleRate, ac3.BitsPerSample, ac3.Channels, ac3.Ratio());
    } else if (type == "SPX") {
        TSpeex& spx = objects_.Speex;
        if (!spx.ReadFromFile(path) || !spx.IsValid()) return {};
        open(FormatObject::Speex, kTagKindNone);
        info = "Sample:" + Num(spx.SampleRate) + " Hz " + Num(spx.BitRate()) + " bit " + spx.ChannelMode() +
               " Ratio:" + RatioText(spx.Ratio());
    } else if (type == "WMA") {
        TWMAfile& wma = objects_.WMAfile;
        if (!wma.ReadFromFile(path)) return {};
        // The bit-rate check decides only whether the stream facts are
        // shown: the tags of any WMA file are read (and so edited and
        // carried into a conversion's output).
        TTagsData record;
        const bool tagged = ReadWMATags(path, record);
        if (!tagged && !wma.Exists) return {};
        open(FormatObject::WMA, 15);
        if (wma.Exists)
            info = "Sample:" + Num(wma.SampleRate) + " Hz BitRate:" + Num(wma.BitRate) + " kbps " + wma.ChannelMode();
        if (tagged) {
            TakeValues(fields, record.Title, record.Author, record.Album, record.Year, record.Genre, record.Description);
            SplitNumberText(record.TrackNumber, fields.Track, fields.TrackTotal);
            int unused = 0;
            if (fields.TrackTotal == 0) SplitNumberText(record.TotalTracks, fields.TrackTotal, unused);
            SplitNumberText(record.PartOfSet, fields.Disc, fields.DiscTotal);
            fields.MoreArtists = record.MoreAuthors;
            fields.MoreGenres = record.MoreGenres;
            fields.AlbumArtist = record.AlbumArtist;
            fields.Composer = record.Composer;
            fields.Cover = record.Cover;
        }
    } else if (type == "OGG") {
        TOggVorbis& ogg = objects_.OggVorbis;
        if (!ogg.ReadFromFile(path) || !ogg.IsValid()) return {};
        open(FormatObject::OggVorbis, 16);
        info = "Sample:" + Num(ogg.SampleRate) + " Hz BitRate:" + Num(ogg.BitRate()) + " kbps " + ogg.ChannelMode();
        if (ogg.Exists) {
            TakeValues(fields, ogg.Title, ogg.Artist, ogg.Album, ogg.Year, ogg.Genre, ogg.Comment);
            TakeVorbisMore(fields, [&](std::string_view name) { return ogg.Comments.First(name); });
            if (const auto artists = ogg.Comments.All("ARTIST"); artists.size() > 1 && !artists[0].empty())
                fields.MoreArtists.assign(artists.begin() + 1, artists.end());
            if (const auto genres = ogg.Comments.All("GENRE"); genres.size() > 1 && !genres[0].empty())
                fields.MoreGenres.assign(genres.begin() + 1, genres.end());
            fields.Cover = ogg.Comments.Cover();
        }
        TakeCommentsOrID3v2(fields, ogg.Exists, 16, ogg.HasID3v2(), ogg.ID3v2);
    } else if (TypeIs(type, {"MPC", "MP+", "MPP"})) {
        TMPEGplus& mpc = objects_.MPEGplus;
        if (!mpc.ReadFromFile(path) || !mpc.IsValid()) return {};
        open(FormatObject::MPEGplus, 18);
        info = "Sample:" + Num(mpc.SampleRate) + " Hz BitRate:" + Num(mpc.BitRate()) + " kbps " + mpc.ChannelMode();
        TakeFirstOfThree(fields, 18, mpc.APEtag, mpc.ID3v1, mpc.ID3v2);
    } else if (type == "AAC") {
        TAACfile& aac = objects_.AACfile;
        if (!aac.ReadFromFile(path) || !aac.IsValid()) return {};
        open(FormatObject::AAC, 21);
        info = "Sample:" + Num(aac.SampleRate) + " Hz BitRate:" +
               Num(static_cast<long long>(std::nearbyint(aac.BitRate / 1000.0))) + " kbps Channel:" + Num(aac.Channels);
        TakeFirstOfThree(fields, 21, aac.APEtag, aac.ID3v1, aac.ID3v2);
    } else if (TypeIs(type, {"MP4", "M4A", "ALAC", "ALE", "M4B"})) {
        Mp4Tags& mp4 = objects_.Mp4;
        Mp4TagRecord& record = objects_.Mp4Record;
        const bool opened = mp4.OpenMp4(path) != 0;
        if (opened) mp4.GetFileTags(record);
        mp4.CloseMp4();
        if (!opened) return {};
        open(FormatObject::MP4, 24);
        info = "Sample:" + Num(record.SampleRate) + " Hz BitRate:" +
               Mp4BitRateText(record.ByteCount, record.PlayingTime) + " Kbps" + " " + " Channel:" +
               Num(record.Channels);
        TakeValues(fields, record.Title, record.Artist, record.Album, record.Year, record.GenreText, record.Comment);
        static_cast<ExtendedFields&>(fields) = record;
    } else {
        return {};
    }
    fields.Info = info;
    return info;
}

GeneralPageFields FileInfoReader::GeneralPage(const TAudioItem& entry, const RowTexts& row, PropertyFields& fields) {
    GeneralPageFields page;
    const fs::path file(entry.FileName);
    page.Name = file.filename().string();
    page.Folder = file.parent_path().string();
    if (page.Folder.empty() || page.Folder.back() != '/') page.Folder += '/';
    page.Type = row.Type;
    page.Length = row.Length;
    page.Size = row.Size;
    page.Info = ReadFileInfo(entry, row.Type, row.Caption, fields);
    if (page.Info.empty()) page.Info = row.Info;
    return page;
}

} // namespace kelvora
