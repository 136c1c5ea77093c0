#include "entrytags/tagsaver.h"

#include "encoding/uitext.h"
#include "tags/replaygaintags.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "catalogue/cuereader.h"
#include "catalogue/decoderkind.h"
#include "settings/outputformats.h"
#include "tags/saferewrite.h"
#include "tags/wmatags.h"

namespace kelvora {

namespace fs = std::filesystem;

namespace {

enum class TagGroup { None, APE, ID3v1, ID3v2, FLAC, Ogg, WMA, MP4 };

// Files up to this size get all their tags in one copy.
constexpr uintmax_t kTogetherLimit = uintmax_t{256} << 20;

// The object and tag a kind names.
struct KindTarget {
    FormatObject Owner = FormatObject::None;
    TagGroup Group = TagGroup::None;
    TAPETag* APE = nullptr;
    TID3v1* V1 = nullptr;
    TID3v2* V2 = nullptr;
    int32_t FirstOfThree = -1; // the APE kind of an object with APE, ID3v1 and ID3v2 tags
};

template <class T>
KindTarget ThreeTags(FormatObject owner, T& object, int offset, int32_t firstKind) {
    KindTarget t;
    t.Owner = owner;
    t.Group = offset == 0 ? TagGroup::APE : offset == 1 ? TagGroup::ID3v1 : TagGroup::ID3v2;
    t.APE = &object.APEtag;
    t.V1 = &object.ID3v1;
    t.V2 = &object.ID3v2;
    t.FirstOfThree = firstKind;
    return t;
}

KindTarget TargetOf(int32_t kind, FormatObjects& o) {
    KindTarget t;
    switch (kind) {
    case 0: case 1: case 2: return ThreeTags(FormatObject::MPEGaudio, o.MPEGaudio, kind, 0);
    case 3: case 4: case 5: return ThreeTags(FormatObject::Monkey, o.Monkey, kind - 3, 3);
    case 6: t = {FormatObject::FLAC, TagGroup::FLAC}; return t;
    case 7: t = {FormatObject::FLAC, TagGroup::ID3v2}; t.V2 = &o.FLACfile.ID3v2; return t;
    case 8: t = {FormatObject::WAVPack, TagGroup::APE}; t.APE = &o.WAVPackfile.APEtag; return t;
    case 9: case 10: case 11: return ThreeTags(FormatObject::TTA, o.TTA, kind - 9, 9);
    case 12: case 13: case 14: return ThreeTags(FormatObject::OptimFrog, o.OptimFrog, kind - 12, 12);
    case 15: t = {FormatObject::WMA, TagGroup::WMA}; return t;
    case 16: t = {FormatObject::OggVorbis, TagGroup::Ogg}; return t;
    case 17: t = {FormatObject::OggVorbis, TagGroup::ID3v2}; t.V2 = &o.OggVorbis.ID3v2; return t;
    case 18: case 19: case 20: return ThreeTags(FormatObject::MPEGplus, o.MPEGplus, kind - 18, 18);
    case 21: case 22: case 23: return ThreeTags(FormatObject::AAC, o.AACfile, kind - 21, 21);
    case 24: t = {FormatObject::MP4, TagGroup::MP4}; return t;
    default: return t;
    }
}

std::string NumberText(int number, int total) {
    if (number <= 0) return {};
    return std::to_string(number) + (total > 0 ? "/" + std::to_string(total) : std::string());
}

// message: one of FailureMessage's, in the user's language here.
TagSaveResult Failed(std::string_view message, const fs::path& path, const std::string& reason) {
    return {false, UiText("Engine", std::string(message).c_str()) + path.string(), reason};
}

uint16_t Clamp16(int value) { return static_cast<uint16_t>(std::clamp(value, 0, 65535)); }

void PutAPE(TAPETag& tag, const PropertyFields& f, const std::string& genre) {
    tag.SetValue("Title", f.Title);
    std::string artists = f.Artist;
    for (const auto& more : f.MoreArtists) artists += std::string(1, '\0') + more;
    tag.SetValue("Artist", artists);
    tag.SetValue("Album", f.Album);
    tag.SetValue("Year", f.Year);
    std::string genres = genre;
    if (!genre.empty())
        for (const auto& more : f.MoreGenres) genres += std::string(1, '\0') + more;
    tag.SetValue("Genre", genres);
    tag.SetValue("Comment", f.Comment);
    // The fields beyond the six leave no empty items behind; a file's own
    // spelling of a name is kept.
    auto put = [&](std::string_view name, std::string_view alias, const std::string& value) {
        std::string_view used = !alias.empty() && tag.FindItem(alias) && !tag.FindItem(name) ? alias : name;
        if (value.empty())
            tag.RemoveItem(used);
        else
            tag.SetValue(used, value);
    };
    put("Track", {}, NumberText(f.Track, f.TrackTotal));
    put("Disc", {}, NumberText(f.Disc, f.DiscTotal));
    put("Album Artist", "AlbumArtist", f.AlbumArtist);
    put("Composer", {}, f.Composer);
    tag.SetCover(f.Cover);
}

// Track and disc numbers of Vorbis comments, written only when they differ
// from what the file shows, in the form the file uses ("3/12", or "3" with
// a TRACKTOTAL of its own).
template <class Get, class Set>
void PutVorbisNumbers(Get get, Set set, std::string_view numberName, std::string_view total1,
                      std::string_view total2, int number, int total) {
    int shownNumber = 0, shownTotal = 0, unused = 0;
    const std::string current = get(numberName);
    SplitNumberText(current, shownNumber, shownTotal);
    const bool slash = current.find('/') != std::string::npos;
    std::string_view totalName = get(total1).empty() && !get(total2).empty() ? total2 : total1;
    if (shownTotal == 0) SplitNumberText(get(totalName), shownTotal, unused);
    if (shownNumber == number && shownTotal == total) return;
    if (slash) {
        set(numberName, NumberText(number, total));
        return;
    }
    set(numberName, number > 0 ? std::to_string(number) : std::string());
    set(totalName, total > 0 ? std::to_string(total) : std::string());
}

template <class Get, class Set>
void PutVorbisMore(Get get, Set set, const PropertyFields& f) {
    PutVorbisNumbers(get, set, "TRACKNUMBER", "TRACKTOTAL", "TOTALTRACKS", f.Track, f.TrackTotal);
    PutVorbisNumbers(get, set, "DISCNUMBER", "DISCTOTAL", "TOTALDISCS", f.Disc, f.DiscTotal);
    const std::string_view albumArtist = get("ALBUMARTIST").empty() && !get("ALBUM ARTIST").empty() ? "ALBUM ARTIST" : "ALBUMARTIST";
    if (get(albumArtist) != f.AlbumArtist) set(albumArtist, f.AlbumArtist);
    if (get("COMPOSER") != f.Composer) set("COMPOSER", f.Composer);
}

// The six values through the setters of the same names (the ID3v1 year
// setter keeps 4 characters, its genre setter gives 255 for a name outside
// the table; the ID3v2 setters trim).
template <class Tag>
void PutSix(Tag& tag, const PropertyFields& f, const std::string& genre) {
    tag.SetTitle(f.Title);
    tag.SetArtist(f.Artist);
    tag.SetAlbum(f.Album);
    tag.SetYear(f.Year);
    tag.SetGenre(genre);
    tag.SetComment(f.Comment);
}

void PutID3v1(TID3v1& tag, const PropertyFields& f, const std::string& genre) {
    PutSix(tag, f, genre);
    tag.SetTrack(static_cast<uint8_t>(f.Track > 0 && f.Track < 256 ? f.Track : 0));
}

void PutID3v2(TID3v2& tag, const PropertyFields& f, const std::string& genre) {
    PutSix(tag, f, genre);
    tag.SetTrack(Clamp16(f.Track));
    tag.SetTrackTotal(Clamp16(f.TrackTotal));
    tag.SetDisc(Clamp16(f.Disc), Clamp16(f.DiscTotal));
    tag.SetAlbumArtist(f.AlbumArtist);
    tag.SetMoreArtists(f.MoreArtists);
    tag.SetMoreGenres(f.MoreGenres);
    tag.SetComposer(f.Composer);
    tag.SetCover(f.Cover);
}

} // namespace

TagSaver::TagSaver(const CueSheetTable* sheets) : sheets_(sheets), reader_(objects_, genres_, sheets) {}

std::string TagSaver::ReadFileInfo(const TAudioItem& entry, std::string_view typeText, std::string_view caption) {
    std::string info = reader_.ReadFileInfo(entry, typeText, caption, fields_);
    readArtist_ = fields_.Artist, readGenreItem_ = fields_.GenreItem;
    // A CUE track's values would be its image's, not its own.
    if (!info.empty() && entry.EntryKind != EntryCueTrack)
        if (const std::string gains = ReplayGainSummary(ReadReplayGain(entry.FileName)); !gains.empty())
            info += "\nReplayGain: " + gains;
    return info;
}

GeneralPageFields TagSaver::GeneralPage(const TAudioItem& entry, const RowTexts& row) {
    GeneralPageFields page = reader_.GeneralPage(entry, row, fields_);
    readArtist_ = fields_.Artist, readGenreItem_ = fields_.GenreItem;
    return page;
}

std::string_view TagSaver::FailureMessage(int32_t kind) {
    switch (kind) {
    case 0: case 3: case 8: case 9: case 12: case 18: case 21:
        return KV_TRANSLATE_NOOP("Engine", "Can not save APE tag to: ");
    case 1: case 4: case 10: case 13: case 19: case 22:
        return KV_TRANSLATE_NOOP("Engine", "Can not save ID3V1 tag to: ");
    case 2: case 5: case 7: case 11: case 14: case 17: case 20: case 23:
        return KV_TRANSLATE_NOOP("Engine", "Can not save ID3V2 tag to: ");
    case 6:
        return KV_TRANSLATE_NOOP("Engine", "Can not save FLAC tag to: ");
    case 15:
        return KV_TRANSLATE_NOOP("Engine", "Could not save WMA Tag to ");
    case 16:
        return KV_TRANSLATE_NOOP("Engine", "Could not save OGG Tag to ");
    // The MP4 save has no message of its own; its failure is still told.
    case 24:
        return KV_TRANSLATE_NOOP("Engine", "Can not save MP4 tag to: ");
    default: return {};
    }
}

TagSaveResult TagSaver::SaveTags(int32_t kind, const fs::path& path) {
    // The dialog shows one artist and one genre: a new one stands for all.
    if (fields_.Artist != readArtist_) fields_.MoreArtists.clear();
    if (fields_.GenreItem != readGenreItem_) fields_.MoreGenres.clear();
    return SaveTagsAs(kind, path, path);
}

TagSaveResult TagSaver::SaveTagsAs(int32_t kind, const fs::path& path, const fs::path& shownAs) {
    KindTarget target = TargetOf(kind, objects_);
    const PropertyFields& f = fields_;
    const std::string& genre = genres_.Item(f.GenreItem);
    bool ok = true;
    std::string reason;
    if (target.FirstOfThree >= 0) {
        // An object with APE, ID3v1 and ID3v2 tags: the kind's tag and every
        // other one the file carries get the values, so that players reading
        // any of them agree; an MP3 always carries ID3v2 and, for old
        // players, ID3v1.
        const bool mp3 = target.Owner == FormatObject::MPEGaudio;
        const int32_t named = kind - target.FirstOfThree;
        const int32_t order[] = {named, 2, 0, 1};
        bool done[3] = {};
        std::vector<int32_t> writes;
        for (int32_t offset : order) {
            if (done[offset]) continue;
            done[offset] = true;
            bool write = offset == named;
            if (offset == 0) write = write || target.APE->Exists();
            if (offset == 1) write = write || target.V1->Exists() || mp3;
            if (offset == 2) write = write || target.V2->Exists() || mp3;
            if (write) writes.push_back(offset);
        }
        // Several tags change together: they are written into one copy of
        // the file that replaces it once all of them are in, so that no
        // interruption leaves some tags new and others old. A very large
        // file (an album image) is not copied for that: its tags are saved
        // one after the other, each of them whole or not at all. A working
        // copy (an output not yet in place) needs no copy of its own.
        std::optional<SafeRewrite> together;
        fs::path file = path;
        std::error_code ec;
        const uintmax_t size = fs::file_size(path, ec);
        if (writes.size() > 1 && !ec && size <= kTogetherLimit && !SafeRewrite::IsWorkingCopy(path)) {
            together.emplace(path);
            if (!together->OpenCopy())
                return Failed(FailureMessage(kind), shownAs, together->Error());
            file = together->TempPath();
        }
        for (int32_t offset : writes) {
            if (offset == 0) {
                PutAPE(*target.APE, f, genre);
                ok = target.APE->SaveToFile(file);
                reason = target.APE->Error();
            } else if (offset == 1) {
                PutID3v1(*target.V1, f, genre);
                ok = target.V1->SaveToFile(file);
                reason = target.V1->Error();
            } else {
                PutID3v2(*target.V2, f, genre);
                ok = target.V2->SaveToFile(file);
                reason = target.V2->Error();
            }
            if (!ok) return Failed(FailureMessage(target.FirstOfThree + offset), shownAs, reason);
        }
        if (together && !together->Commit()) return Failed(FailureMessage(kind), shownAs, together->Error());
        return {};
    }
    switch (target.Group) {
    case TagGroup::None: return {};
    case TagGroup::APE:
        PutAPE(*target.APE, f, genre);
        ok = target.APE->SaveToFile(path);
        reason = target.APE->Error();
        break;
    case TagGroup::ID3v1:
        PutID3v1(*target.V1, f, genre);
        ok = target.V1->SaveToFile(path);
        reason = target.V1->Error();
        break;
    case TagGroup::ID3v2:
        PutID3v2(*target.V2, f, genre);
        ok = target.V2->SaveToFile(path);
        reason = target.V2->Error();
        break;
    case TagGroup::FLAC: {
        TFLACfile& flac = objects_.FLACfile;
        flac.SetField("TITLE", f.Title);
        flac.SetField("ARTIST", f.Artist);
        flac.SetField("ALBUM", f.Album);
        flac.SetField("DATE", f.Year);
        flac.SetField("GENRE", genre);
        flac.SetField("COMMENT", f.Comment);
        PutVorbisMore([&](std::string_view name) { return flac.Value(name); },
                      [&](std::string_view name, const std::string& value) { flac.SetValue(name, value); }, f);
        // Further artists and genres are the comments of the name after the first.
        auto putMore = [&](const std::string& name, const std::string& first, const std::vector<std::string>& wanted) {
            std::vector<std::string> more;
            for (const auto& [extra, value] : flac.ExtraFields)
                if (extra == name) more.push_back(value);
            const std::vector<std::string> values = first.empty() ? std::vector<std::string>() : wanted;
            if (more == values) return;
            std::erase_if(flac.ExtraFields, [&](const auto& e) { return e.first == name; });
            for (const auto& value : values) flac.ExtraFields.emplace_back(name, value);
        };
        putMore("ARTIST", f.Artist, f.MoreArtists);
        putMore("GENRE", genre, f.MoreGenres);
        flac.SetCover(f.Cover);
        ok = flac.SaveToFile(path);
        reason = flac.Error();
        break;
    }
    case TagGroup::Ogg: {
        TOggVorbis& ogg = objects_.OggVorbis;
        ogg.Title = f.Title;
        ogg.Artist = f.Artist;
        ogg.Album = f.Album;
        ogg.Year = f.Year;
        ogg.Genre = genre;
        ogg.Comment = f.Comment;
        PutVorbisMore([&](std::string_view name) { return ogg.Comments.First(name); },
                      [&](std::string_view name, const std::string& value) { ogg.Comments.Set(name, value); }, f);
        ogg.Track = TOggVorbis::TrackFromText(ogg.Comments.First("TRACKNUMBER"));
        // Several values are several comments of the name.
        auto putAll = [&](std::string_view name, const std::string& first, const std::vector<std::string>& more) {
            if (first.empty()) return;
            std::vector<std::string> values{first};
            values.insert(values.end(), more.begin(), more.end());
            if (ogg.Comments.All(name) != values) ogg.Comments.SetAll(name, values);
        };
        putAll("ARTIST", f.Artist, f.MoreArtists);
        putAll("GENRE", genre, f.MoreGenres);
        ogg.Comments.SetCover(f.Cover);
        ok = ogg.SaveToFile(path);
        reason = ogg.Error();
        break;
    }
    case TagGroup::WMA: {
        // The file's own attributes stay; the record carries them back
        // unchanged and only what differs is written.
        TTagsData record;
        if (!ReadWMATags(path, record)) record = TTagsData{};
        record.Title = f.Title;
        record.Author = f.Artist;
        record.Album = f.Album;
        record.Year = f.Year;
        record.Genre = genre;
        record.Description = f.Comment;
        record.EncodedBy = std::string(kEncoderText);
        // Players take WM/TrackNumber as the number alone; the total has an
        // attribute of its own.
        int shownTrack = 0, shownTotal = 0, unused = 0;
        SplitNumberText(record.TrackNumber, shownTrack, shownTotal);
        if (shownTotal == 0) SplitNumberText(record.TotalTracks, shownTotal, unused);
        if (shownTrack != f.Track || shownTotal != f.TrackTotal) {
            record.TrackNumber = f.Track > 0 ? std::to_string(f.Track) : std::string();
            record.TotalTracks = f.TrackTotal > 0 ? std::to_string(f.TrackTotal) : std::string();
        }
        record.MoreAuthors = f.Artist.empty() ? std::vector<std::string>() : f.MoreArtists;
        record.MoreGenres = genre.empty() ? std::vector<std::string>() : f.MoreGenres;
        SplitNumberText(record.PartOfSet, shownTrack, shownTotal);
        if (shownTrack != f.Disc || shownTotal != f.DiscTotal) record.PartOfSet = NumberText(f.Disc, f.DiscTotal);
        record.AlbumArtist = f.AlbumArtist;
        record.Composer = f.Composer;
        record.Cover = f.Cover;
        ok = SaveWMATags(path, record, &reason);
        break;
    }
    case TagGroup::MP4: {
        Mp4Tags& mp4 = objects_.Mp4;
        Mp4TagRecord& record = objects_.Mp4Record;
        (void)mp4.OpenMp4(path);
        record.Title = f.Title;
        record.Artist = f.Artist;
        record.Album = f.Album;
        record.Year = f.Year;
        record.Encoder = std::string(kEncoderText);
        // The genre box index: 0 none, 1..148 the table, higher for texts the
        // list took on, which the MP4 save writes as text.
        record.GenreNumber = f.GenreItem;
        record.GenreText = genre;
        record.Comment = f.Comment;
        static_cast<ExtendedFields&>(record) = f;
        mp4.SetFileTags(record);
        ok = mp4.ChangeTags();
        reason = mp4.Error();
        mp4.CloseMp4();
        break;
    }
    }
    if (ok) return {};
    return Failed(FailureMessage(kind), shownAs, reason);
}

int32_t TagSaver::TransferKind(int targetFormat, const fs::path& output) {
    // The output's extension names its container (a bare AAC stream or MP4);
    // an AAC output of another name is an MP4 file, as its encoder writes it.
    const OutputFormat* format = FindOutputFormat(targetFormat);
    if (!format) return kTagKindNone;
    const std::string extension = LowerCase(output.extension().string());
    for (const OutputContainer& container : format->Containers)
        if (extension == container.Extension) return container.TagKind;
    return format->Containers.back().TagKind;
}

std::string TagSaver::CueCaption(const TAudioItem& entry) const {
    if (CaptionOf) return CaptionOf(entry);
    if (!sheets_ || !sheets_->Has(entry.SheetIndex)) return {};
    const CueSheet& sheet = (*sheets_)[entry.SheetIndex];
    const int count = std::clamp(sheet.TrackCount, 0, CueSheet::kMaxTracks);
    if (entry.SheetTrack >= 0 && entry.SheetTrack < count) return sheet.Tracks[static_cast<size_t>(entry.SheetTrack)].Title;
    // Without the track's index: the exact start tells tracks apart that
    // begin within the same second.
    for (int i = 0; i < count; ++i) {
        const CueTrack& track = sheet.Tracks[static_cast<size_t>(i)];
        int64_t seconds = 0, frames = 0;
        if (ParseCueTime(track.Index01, seconds, frames) && frames == entry.TrackStartFrames) return track.Title;
    }
    for (int i = 0; i < count; ++i) {
        const CueTrack& track = sheet.Tracks[static_cast<size_t>(i)];
        if (track.Start == entry.TrackStart && track.Length == entry.TrackLength) return track.Title;
    }
    return {};
}

void TagSaver::LoadTargetTag(int32_t kind, const fs::path& output) {
    KindTarget target = TargetOf(kind, objects_);
    if (target.FirstOfThree >= 0) {
        // every tag of the object is written when the output carries it
        if (!target.APE->ReadFromFile(output)) target.APE->ResetData();
        if (!target.V1->ReadFromFile(output)) target.V1->ResetData();
        if (!target.V2->ReadFromFile(output)) target.V2->ResetData();
        return;
    }
    switch (target.Group) {
    case TagGroup::APE:
        if (!target.APE->ReadFromFile(output)) target.APE->ResetData();
        break;
    case TagGroup::ID3v1:
        if (!target.V1->ReadFromFile(output)) target.V1->ResetData();
        break;
    case TagGroup::ID3v2:
        if (!target.V2->ReadFromFile(output)) target.V2->ResetData();
        break;
    case TagGroup::FLAC:
        if (!objects_.FLACfile.ReadFromFile(output)) objects_.FLACfile.ResetData(true, true);
        break;
    case TagGroup::Ogg:
        if (!objects_.OggVorbis.ReadFromFile(output)) objects_.OggVorbis.ResetData();
        break;
    default: break; // the WMA and MP4 saves start from a record of their own
    }
}

TagSaveResult TagSaver::TransferTags(bool writeTag, int targetFormat, const TAudioItem& entry, const fs::path& output) {
    return Transfer(writeTag, targetFormat, entry, output, output);
}

TagSaveResult TagSaver::TransferTagsStaged(bool writeTag, int targetFormat, const TAudioItem& entry,
                                           const fs::path& work, const fs::path& final) {
    const SafeRewrite::WorkingCopyScope direct(work);
    return Transfer(writeTag, targetFormat, entry, work, final);
}

TagSaveResult TagSaver::Transfer(bool writeTag, int targetFormat, const TAudioItem& entry, const fs::path& output,
                                 const fs::path& shownAs) {
    if (!writeTag) return {};
    const std::string caption = entry.EntryKind == EntryCueTrack ? CueCaption(entry) : std::string();
    ReadFileInfo(entry, TypeText(ExtensionOf(fs::path(entry.FileName))), caption);
    if (fields_.TagKind == kTagKindNone) return {};
    const int32_t kind = TransferKind(targetFormat, output);
    if (kind == kTagKindNone) return {};
    if (TargetOf(kind, objects_).Owner != reader_.LastReader()) LoadTargetTag(kind, output);
    // A cover larger than a WMA file takes stays with the source rather
    // than costing the conversion its output.
    if (TargetOf(kind, objects_).Group == TagGroup::WMA && fields_.Cover.Data.size() > kMaxWmaCoverBytes)
        fields_.Cover = {};
    return SaveTagsAs(kind, output, shownAs);
}

} // namespace kelvora
