// Sheets as collections hold them, one folder each under sheets/: the sheet
// (UTF-8 in the repository, written in the note's code page at test time)
// and expected.txt, the note of the rows the list must make of it (its
// format is at the top of each note). The audio is made at test time.
#include "catalogue/addorder.h"
#include "catalogue/cuereader.h"
#include "catalogue/filelist.h"
#include "encoding/legacytext.h"
#include "settings/settingslists.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

fs::path SheetFolders() { return fs::path(__FILE__).parent_path() / "sheets"; }

std::string Trimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& part : SplitText(text, "|")) out.push_back(Trimmed(part));
    return out;
}

struct Track {
    std::string caption, file, from, to, performer, date, genre;
};

struct Note {
    std::vector<std::pair<std::string, double>> audio;
    std::string encoding;
    int setting = 0;
    std::vector<std::string> add{"sheet.cue"};
    std::string error;
    std::string albumPerformer, albumTitle;
    std::vector<Track> tracks;
};

Note ReadNote(const fs::path& file) {
    Note note;
    std::stringstream lines(testsupport::ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(':');
        const std::string key = line.substr(0, colon), value = Trimmed(line.substr(colon + 1));
        std::stringstream words(value);
        if (key == "audio") {
            std::string name;
            double seconds = 0;
            words >> name >> seconds;
            note.audio.emplace_back(name, seconds);
        } else if (key == "encoding") {
            note.encoding = value;
        } else if (key == "setting") {
            note.setting = std::stoi(value);
        } else if (key == "add") {
            note.add.clear();
            for (std::string name; words >> name;) note.add.push_back(name);
        } else if (key == "error") {
            note.error = value;
        } else if (key == "album") {
            const auto f = Fields(value);
            note.albumPerformer = f.at(0);
            note.albumTitle = f.at(1);
        } else if (key == "track") {
            const auto f = Fields(line.substr(colon + 1));
            EXPECT_EQ(f.size(), 7u) << line;
            if (f.size() == 7) note.tracks.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6]});
        } else {
            ADD_FAILURE() << file << ": " << line;
        }
    }
    return note;
}

// The sheet's text in the note's code page (Python's codecs stand as the
// independent encoder); "zeros" puts two zero bytes at the start of line 5.
std::string SheetBytes(const std::string& utf8, const std::string& encoding) {
    if (encoding.empty()) return utf8;
    if (encoding == "zeros") {
        size_t at = 0;
        for (int line = 1; line < 5; ++line) at = utf8.find('\n', at) + 1;
        return utf8.substr(0, at) + std::string(2, '\0') + utf8.substr(at);
    }
    return testsupport::EncodedByPython(utf8, encoding);
}

int64_t Frames(const std::string& time) {
    int64_t seconds = 0, frames = 0;
    EXPECT_TRUE(ParseCueTime(time, seconds, frames)) << time;
    return frames;
}

// One case: an ASSERT ends this case only, not the ones after it.
void CheckCase(const fs::path& folder, const fs::path& made) {
    const Note note = ReadNote(folder / "expected.txt");
    TempDir dir;
    for (const auto& [name, seconds] : note.audio) {
        // The same material serves every case that asks for it.
        const fs::path signal = made / ("signal" + std::to_string(seconds) + fs::path(name).extension().string());
        if (!fs::exists(signal)) testsupport::MakeSignal(signal, seconds, 44100, 2);
        fs::copy_file(signal, dir / name);
    }
    testsupport::WriteFile(dir / "sheet.cue", SheetBytes(testsupport::ReadFile(folder / "sheet.cue"), note.encoding));

    CueSheetTable table;
    FileList list;
    std::vector<std::string> messages;
    auto message = [&](const std::string& text) { messages.push_back(text); };
    CueReader reader(table, ListImportHooks(list, message, message));
    reader.SetCodePage(CodePageOfSetting(note.setting));
    ConnectCueImport(list.Hooks(), reader);
    std::vector<AddSource> sources;
    for (const std::string& name : note.add)
        sources.push_back(name == "." ? AddSource{AddSource::Folder, dir.path().string()}
                                      : AddSource{AddSource::File, (dir / name).string()});
    list.AddSources(sources);

    if (!note.error.empty()) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(note.error), std::string::npos) << messages[0];
        EXPECT_EQ(list.Count(), 0u);
        return;
    }
    EXPECT_EQ(messages, std::vector<std::string>{});
    ASSERT_EQ(list.Count(), note.tracks.size());
    for (size_t i = 0; i < note.tracks.size(); ++i) {
        SCOPED_TRACE(i);
        const Track& want = note.tracks[i];
        const FileRow& row = list.Row(i);
        const TAudioItem& item = *row.Item;
        EXPECT_EQ(row.Caption, want.caption);
        EXPECT_EQ(item.FileName, (dir / want.file).string());
        EXPECT_EQ(item.EntryKind, EntryCueTrack);
        EXPECT_EQ(item.TrackStartFrames, Frames(want.from));
        EXPECT_EQ(item.TrackLengthFrames, want.to == "end" ? -1 : Frames(want.to) - Frames(want.from));
        ASSERT_TRUE(table.Has(item.SheetIndex));
        const CueSheet& sheet = table[item.SheetIndex];
        EXPECT_EQ(sheet.Performer, note.albumPerformer);
        EXPECT_EQ(sheet.Title, note.albumTitle);
        ASSERT_GE(item.SheetTrack, 0);
        const CueTrackTexts texts = TextsOf(sheet, sheet.Tracks[static_cast<size_t>(item.SheetTrack)]);
        EXPECT_EQ(texts.Performer, want.performer);
        EXPECT_EQ(texts.Date, want.date);
        EXPECT_EQ(texts.Genre, want.genre);
    }
}

} // namespace

TEST(SheetFolders, EachSheetGivesTheTracksOfItsNote) {
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(SheetFolders())) cases.push_back(entry.path());
    std::sort(cases.begin(), cases.end());
    ASSERT_GE(cases.size(), 15u);
    TempDir made;
    for (const fs::path& folder : cases) {
        SCOPED_TRACE(folder.filename().string());
        CheckCase(folder, made.path());
    }
}

// The setting's list names a code page for each item, and each is one
// iconv can read.
TEST(SheetFolders, EveryCodePageOfTheSettingIsReadable) {
    ASSERT_EQ(items::cuecharset.size(), LegacyCodePages().size());
    for (size_t i = 1; i < LegacyCodePages().size(); ++i) {
        std::string out;
        EXPECT_TRUE(CodePageToUtf8("abc", LegacyCodePages()[i], out)) << LegacyCodePages()[i];
        EXPECT_EQ(out, "abc");
    }
}
