#include "app/tagscommand.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"
#include "entrytags/tagsaver.h"
#include "session/convertersession.h"
#include "tags/frontcover.h"

namespace kelvora {

namespace fs = std::filesystem;

namespace {

std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

struct Edits {
    std::optional<std::string> Title, Artist, Album, Year, Genre, Comment;
    std::optional<std::string> Track, Disc, AlbumArtist, Composer, Cover;
    bool Any() const {
        return Title || Artist || Album || Year || Genre || Comment || Track || Disc || AlbumArtist || Composer || Cover;
    }
};

std::string NumberPair(int number, int total) {
    if (number <= 0 && total <= 0) return {};
    return std::to_string(number) + (total > 0 ? "/" + std::to_string(total) : std::string());
}

// "3", "3/12" or empty (none); false for anything else.
bool ParseNumberPair(const std::string& text, int& number, int& total) {
    SplitNumberText(text, number, total);
    if (text.empty()) return true;
    const size_t slash = text.find('/');
    return number > 0 && (slash == std::string::npos || total > 0);
}

std::string CoverText(const FrontCover& cover) {
    if (cover.Empty()) return {};
    const std::string mime = cover.Mime.empty() ? ImageMimeOf(cover.Data) : cover.Mime;
    return (mime.empty() ? std::string("image") : mime) + " " + std::to_string(cover.Data.size()) + " bytes";
}

} // namespace

TagsCommandResult RunTagsCommand(const std::vector<std::string>& args) {
    TagsCommandResult result;
    Edits edits;
    std::vector<std::string> files;
    const std::pair<const char*, std::optional<std::string> Edits::*> options[] = {
        {"--title", &Edits::Title}, {"--artist", &Edits::Artist},   {"--album", &Edits::Album},
        {"--year", &Edits::Year},   {"--genre", &Edits::Genre},     {"--comment", &Edits::Comment},
        {"--track", &Edits::Track}, {"--disc", &Edits::Disc},       {"--album-artist", &Edits::AlbumArtist},
        {"--composer", &Edits::Composer}, {"--cover", &Edits::Cover},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            bool known = false;
            for (const auto& [name, member] : options) {
                if (arg != name) continue;
                if (i + 1 >= args.size()) break;
                edits.*member = args[++i];
                known = true;
            }
            if (!known) {
                result.Status = 2;
                return result;
            }
            continue;
        }
        files.push_back(arg);
    }
    if (files.empty()) {
        result.Status = 2;
        return result;
    }
    int track = 0, trackTotal = 0, disc = 0, discTotal = 0;
    if ((edits.Track && !ParseNumberPair(*edits.Track, track, trackTotal)) ||
        (edits.Disc && !ParseNumberPair(*edits.Disc, disc, discTotal))) {
        result.Err += "a track or disc number is a number, or a number and a total (3/12)\n";
        result.Status = 2;
        return result;
    }
    FrontCover cover;
    if (edits.Cover && !edits.Cover->empty()) {
        std::ifstream in(*edits.Cover, std::ios::binary);
        cover.Data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        cover.Mime = ImageMimeOf(cover.Data);
        if (!in.good() && !in.eof()) cover.Data.clear();
        if (cover.Data.empty() || cover.Mime.empty()) {
            result.Err += *edits.Cover + ": not a JPEG, PNG, GIF, BMP or WebP picture\n";
            result.Status = 2;
            return result;
        }
    }

    // The properties dialog's save, as the window runs it: a job of a session.
    struct Quiet : HeadlessHost {
        void SetStatus(const std::string&) override {}
        void ShowError(const std::string&) override {}
        void ShowInformation(const std::string&) override {}
    } host;
    ConverterSession session(host);
    for (const auto& file : files) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            result.Err += file + ": no such file\n";
            result.Status = 1;
            continue;
        }
        if (const std::string unreadable = UnreadableReason(file); !unreadable.empty()) {
            result.Err += unreadable + '\n';
            result.Status = 1;
            continue;
        }
        TAudioItem entry;
        entry.EntryKind = EntryWholeFile;
        entry.FileName = file;
        const std::string info = session.ReadTags(entry, TypeText(ExtensionOf(fs::path(file))));
        PropertyFields f = session.Tags().Fields();
        if (!edits.Any()) {
            result.Out += Escaped(info) + '\t' + std::to_string(f.TagKind) + '\t' + Escaped(f.Title) + '\t' +
                          Escaped(f.Artist) + '\t' + Escaped(f.Album) + '\t' + Escaped(f.Year) + '\t' +
                          Escaped(session.Tags().Genres().Item(f.GenreItem)) + '\t' + Escaped(f.Comment) + '\t' +
                          NumberPair(f.Track, f.TrackTotal) + '\t' + NumberPair(f.Disc, f.DiscTotal) + '\t' +
                          Escaped(f.AlbumArtist) + '\t' + Escaped(f.Composer) + '\t' + CoverText(f.Cover) + '\n';
            continue;
        }
        if (f.TagKind < 0) {
            result.Err += file + ": no editable tag\n";
            result.Status = 1;
            continue;
        }
        if (edits.Title) f.Title = *edits.Title;
        // An edited artist or genre replaces all the values the file holds.
        if (edits.Artist) f.Artist = *edits.Artist, f.MoreArtists.clear();
        if (edits.Album) f.Album = *edits.Album;
        if (edits.Year) f.Year = *edits.Year;
        if (edits.Genre) f.GenreItem = session.GenreIndex(*edits.Genre), f.MoreGenres.clear();
        if (edits.Comment) f.Comment = *edits.Comment;
        if (edits.Track) f.Track = track, f.TrackTotal = trackTotal;
        if (edits.Disc) f.Disc = disc, f.DiscTotal = discTotal;
        if (edits.AlbumArtist) f.AlbumArtist = *edits.AlbumArtist;
        if (edits.Composer) f.Composer = *edits.Composer;
        if (edits.Cover) f.Cover = cover;
        session.SaveTags(f.TagKind, file, f);
        session.WaitForJob();
        const TagSaveResult& saved = session.LastJob().Tags;
        if (!saved.Ok) {
            result.Err += saved.Message + (saved.Reason.empty() ? std::string() : ". " + saved.Reason) + '\n';
            result.Status = 1;
        }
    }
    return result;
}

} // namespace kelvora
