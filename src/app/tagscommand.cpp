#include "app/tagscommand.h"

#include <filesystem>
#include <optional>
#include <string_view>

#include "catalogue/decoderkind.h"
#include "entrytags/tagsaver.h"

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
    bool Any() const { return Title || Artist || Album || Year || Genre || Comment; }
};

} // namespace

TagsCommandResult RunTagsCommand(const std::vector<std::string>& args) {
    TagsCommandResult result;
    Edits edits;
    std::vector<std::string> files;
    const std::pair<const char*, std::optional<std::string> Edits::*> options[] = {
        {"--title", &Edits::Title}, {"--artist", &Edits::Artist},   {"--album", &Edits::Album},
        {"--year", &Edits::Year},   {"--genre", &Edits::Genre},     {"--comment", &Edits::Comment},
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

    TagSaver saver;
    for (const auto& file : files) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            result.Err += file + ": no such file\n";
            result.Status = 1;
            continue;
        }
        TAudioItem entry;
        entry.EntryKind = EntryWholeFile;
        entry.FileName = file;
        const std::string info = saver.ReadFileInfo(entry, TypeText(ExtensionOf(fs::path(file))));
        PropertyFields& f = saver.Fields();
        if (!edits.Any()) {
            result.Out += Escaped(info) + '\t' + std::to_string(f.TagKind) + '\t' + Escaped(f.Title) + '\t' +
                          Escaped(f.Artist) + '\t' + Escaped(f.Album) + '\t' + Escaped(f.Year) + '\t' +
                          Escaped(saver.Genres().Item(f.GenreItem)) + '\t' + Escaped(f.Comment) + '\n';
            continue;
        }
        if (f.TagKind < 0) {
            result.Err += file + ": no editable tag\n";
            result.Status = 1;
            continue;
        }
        if (edits.Title) f.Title = *edits.Title;
        if (edits.Artist) f.Artist = *edits.Artist;
        if (edits.Album) f.Album = *edits.Album;
        if (edits.Year) f.Year = *edits.Year;
        if (edits.Genre) f.GenreItem = saver.Genres().IndexOf(*edits.Genre);
        if (edits.Comment) f.Comment = *edits.Comment;
        const TagSaveResult saved = saver.SaveTags(f.TagKind, file);
        if (!saved.Ok) {
            result.Err += saved.Message + '\n';
            result.Status = 1;
        }
    }
    return result;
}

} // namespace kelvora
