#include "conversion/cuewriter.h"

#include "catalogue/cuereader.h"
#include "settings/settings.h"
#include "tags/tapetag.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

const char* const kHeader = "REM COMMENT \"Brimtone\"\r\n"
                            "REM DATE 2008\r\n"
                            "REM GENRE Other\r\n"
                            "PERFORMER \"Artist\"\r\n"
                            "TITLE \"Title\"\r\n";

SheetEntry FileEntry(const std::string& path, double duration) {
    SheetEntry e;
    e.Item.EntryKind = EntryWholeFile;
    e.Item.FileName = path;
    e.Item.Duration = duration;
    e.Caption = fs::path(path).filename().string();
    return e;
}

// Three files of 200.5, 180 and 240 s; the first is tagged.
std::vector<SheetEntry> ThreeFiles() {
    return {FileEntry("/music/a.flac", 200.5), FileEntry("/music/b.v2.wav", 180), FileEntry("/music/c.mp3", 240)};
}

EntryTags FirstTagged(const SheetEntry& e) {
    if (e.Item.FileName == "/music/a.flac") return {"Opening", "Band"};
    return {};
}

} // namespace

TEST(CueWriter, TimeTextRoundsFramesHalvesToEven) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},           {61.5, "01:01:38"},       {200.5, "03:20:38"},
        {0.02, "00:00:02"},        {0.06, "00:00:04"},       {1.0 / 75 * 74, "00:00:74"},
        {59.99999, "01:00:00"},    {3725.25, "62:05:19"},    {-3, "00:00:00"},
        {600.3333333, "10:00:25"},
    };
    for (const auto& c : cases) EXPECT_EQ(CueTimeText(c.seconds), c.text) << c.seconds;
}

TEST(CueWriter, JoinSheetWithAndWithoutGap) {
    Settings settings;
    settings.ccuegrap = true;
    settings.ecuegrap = 2;
    const std::string tracks1 = "  TRACK 01 AUDIO\r\n"
                                "    TITLE \"Opening\"\r\n"
                                "    PERFORMER \"Band\"\r\n"
                                "    INDEX 01 00:00:00\r\n"
                                "  TRACK 02 AUDIO\r\n"
                                "    TITLE \"b.v2\"\r\n";
    EXPECT_EQ(JoinSheetText("CDImage.ape", ThreeFiles(), settings, FirstTagged),
              std::string(kHeader) + "FILE \"CDImage.ape\" WAVE\r\n" + tracks1 +
                  "    INDEX 00 03:20:38\r\n"
                  "    INDEX 01 03:22:38\r\n"
                  "  TRACK 03 AUDIO\r\n"
                  "    TITLE \"c\"\r\n"
                  "    INDEX 00 06:22:38\r\n"
                  "    INDEX 01 06:24:38\r\n");
    settings.ccuegrap = false;
    EXPECT_EQ(JoinSheetText("CDImage.ape", ThreeFiles(), settings, FirstTagged),
              std::string(kHeader) + "FILE \"CDImage.ape\" WAVE\r\n" + tracks1 +
                  "    INDEX 01 03:20:38\r\n"
                  "  TRACK 03 AUDIO\r\n"
                  "    TITLE \"c\"\r\n"
                  "    INDEX 01 06:20:38\r\n");

    // CUE tracks count with their exact length; their captions are titles
    // and keep their full stops.
    SheetEntry track = FileEntry("/music/image.flac", 300);
    track.Item.EntryKind = EntryCueTrack;
    track.Caption = "Vol. 2";
    track.Item.TrackStartFrames = 75 * 10;
    track.Item.TrackLengthFrames = 75 * 61 + 37;
    SheetEntry last = track;
    last.Item.TrackStartFrames = 75 * 290 + 40;
    last.Item.TrackLengthFrames = -1;
    const std::string text = JoinSheetText("CDImage.ape", {track, last, track}, settings, nullptr);
    EXPECT_NE(text.find("    TITLE \"Vol. 2\"\r\n    INDEX 01 01:01:37\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    INDEX 01 01:10:72\r\n"), std::string::npos) << text; // + 9 s 35 frames
}

TEST(CueWriter, FileListAndSplitSheetsOnDisk) {
    TempDir dir;
    Settings settings;
    settings.efolder = (dir / "out").string();
    settings.ecuename = "Disc.ape";
    settings.cueformatcom = 5; // FLAC
    SheetEntry track = FileEntry("/music/image.wav", 300);
    track.Item.EntryKind = EntryCueTrack;
    track.Caption = "Intro: part 1";
    auto result = WriteFileListSheet({FileEntry("/music/a.flac", 10), track}, settings, FirstTagged);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.path, (dir / "out" / "Disc.cue").string());
    // a.flac is not in the output folder: no collision numbering.
    EXPECT_EQ(testsupport::ReadFile(result.path), std::string(kHeader) +
                                                      "FILE \"a.flac\" WAVE\r\n"
                                                      "  TRACK 01 AUDIO\r\n"
                                                      "    TITLE \"Opening\"\r\n"
                                                      "    PERFORMER \"Band\"\r\n"
                                                      "    INDEX 01 00:00:00\r\n"
                                                      "FILE \"Intro_ part 1.flac\" WAVE\r\n"
                                                      "  TRACK 02 AUDIO\r\n"
                                                      "    TITLE \"Intro: part 1\"\r\n"
                                                      "    INDEX 01 00:00:00\r\n");

    const fs::path source = dir / "long.wav";
    testsupport::WriteFile(source, "x");
    result = WriteSplitSheet(source, {60, 125});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.path, (dir / "long.cue").string());
    std::string expected = std::string(kHeader) + "FILE \"" + source.string() + "\" WAVE\r\n";
    const char* const index[] = {"00:00:00", "01:00:00", "02:05:00"};
    for (int k = 1; k <= 3; ++k)
        expected += "  TRACK 0" + std::to_string(k) + " AUDIO\r\n    TITLE \"0" + std::to_string(k) +
                    "\"\r\n    PERFORMER \"Brimtone\"\r\n    INDEX 01 " + index[k - 1] + "\r\n";
    EXPECT_EQ(testsupport::ReadFile(result.path), expected);
    // A second sheet leaves the first one alone.
    result = WriteSplitSheet(source, {1});
    EXPECT_EQ(result.path, (dir / "long_1.cue").string());
    EXPECT_EQ(testsupport::ReadFile(dir / "long.cue"), expected);
}

TEST(CueWriter, SheetEncodingKeepsEveryTitle) {
    TempDir dir;
    const std::string cafe = "    TITLE \"Caf\xC3\xA9\"\r\n", kanji = "    TITLE \"\xE6\x97\xA5\xE6\x9C\xAC\"\r\n";
    ASSERT_TRUE(SaveSheetText(dir / "a.cue", cafe).ok());
    EXPECT_EQ(testsupport::ReadFile(dir / "a.cue"), "    TITLE \"Caf\xE9\"\r\n");
    ASSERT_TRUE(SaveSheetText(dir / "b.cue", cafe + kanji).ok());
    EXPECT_EQ(testsupport::ReadFile(dir / "b.cue"), "\xEF\xBB\xBF" + cafe + kanji);
    for (const char* name : {"a.cue", "b.cue"}) {
        CueSheet sheet;
        ASSERT_EQ(ReadCueText(DecodeSheetText(testsupport::ReadFile(dir / name)), true, sheet), CueParse::Ok);
    }
    EXPECT_FALSE(SaveSheetText(dir / "missing" / "c.cue", cafe).ok());
}

// Someone else who can write to the folder plants links where the sheets
// go: the join's sheet replaces the link, the split sheet (which never
// replaces a file) takes the next name; neither writes through a link.
TEST(CueWriter, PlantedLinksAreNeverWrittenThrough) {
    TempDir dir;
    testsupport::WriteFile(dir / "victim", "precious");
    fs::create_symlink(dir / "victim", dir / "CDImage.cue");
    fs::create_symlink(dir / "ghost", dir / "song.cue"); // dangling: fs::exists says no
    const SheetWriteResult joined = SaveSheetText(dir / "CDImage.cue", "FILE \"CDImage.ape\" WAVE\r\n");
    ASSERT_TRUE(joined.ok()) << joined.error;
    EXPECT_FALSE(fs::is_symlink(dir / "CDImage.cue"));
    EXPECT_EQ(testsupport::ReadFile(dir / "CDImage.cue"), "FILE \"CDImage.ape\" WAVE\r\n");
    const SheetWriteResult split = WriteSplitSheet(dir / "song.wav", {1});
    ASSERT_TRUE(split.ok()) << split.error;
    EXPECT_EQ(split.path, (dir / "song_1.cue").string());
    EXPECT_TRUE(fs::is_symlink(dir / "song.cue"));
    EXPECT_FALSE(fs::exists(dir / "ghost"));
    EXPECT_EQ(testsupport::ReadFile(dir / "victim"), "precious");
    // Nothing else is left beside them.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"victim", "CDImage.cue", "song.cue", "song_1.cue"}));
}

TEST(CueWriter, EmbeddedSheetIsReadBackAsTheSameTracks) {
    TempDir dir;
    const fs::path image = dir / "CDImage.wav";
    testsupport::MakeSignal(image, 4.0, 8000, 1);
    Settings settings;
    settings.ccueape2 = true;
    settings.ccuegrap = true;
    settings.ecuegrap = 1;
    const std::vector<double> seconds = {1.2, 0.8, 1.0};
    auto entries = ThreeFiles();
    const auto result = WriteJoinSheet(image, entries, settings, FirstTagged, seconds);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(fs::exists(dir / "CDImage.cue"));
    TAPETag tag;
    ASSERT_TRUE(tag.ReadFromFile(image));
    const std::string text = JoinSheetText("CDImage.wav", entries, settings, FirstTagged, seconds);
    EXPECT_EQ(tag.GetValue("Cuesheet"), text.substr(0, text.size() - 2));

    CueSheetTable table;
    std::vector<CueListRow> rows;
    CueReader reader(table, {[&](CueListRow row) { rows.push_back(std::move(row)); }, nullptr, nullptr});
    ASSERT_TRUE(reader.ReadEmbeddedCue(image));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Caption, "Opening");
    EXPECT_EQ(rows[1].Caption, "b.v2");
    // Gaps of 1 s between: as in a .cue file, each gap is heard at the end
    // of the track before it.
    const int64_t start[] = {0, 165, 300}, length[] = {165, 135, -1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].Item.TrackStartFrames, start[i]) << i;
        EXPECT_EQ(rows[i].Item.TrackLengthFrames, length[i]) << i;
    }
}

// Titles and performers with quotes and line breaks cannot end their value
// early or add lines: the sheet reads back as the same tracks.
TEST(CueWriter, HostileTitlesReadBackAsTheSameTracks) {
    TempDir dir;
    const fs::path image = dir / "CDImage.wav";
    testsupport::MakeSignal(image, 3.0, 8000, 1);
    auto entries = ThreeFiles();
    const auto hostile = [](const SheetEntry& e) -> EntryTags {
        if (e.Item.FileName == "/music/a.flac") return {"Say \"hi\"", "The \"Band\""};
        if (e.Item.FileName == "/music/b.v2.wav") return {"One\r\nREM \"two\"\r\n\tEnd", ""};
        return {};
    };
    Settings settings;
    settings.ccueape2 = false;
    settings.ccuegrap = false;
    const auto result = WriteJoinSheet(image, entries, settings, hostile, {1.0, 1.0, 1.0});
    ASSERT_TRUE(result.ok()) << result.error;
    CueSheetTable table;
    std::vector<CueListRow> rows;
    std::vector<std::string> messages;
    auto note = [&](const std::string& text) { messages.push_back(text); };
    CueReader reader(table, {[&](CueListRow row) { rows.push_back(std::move(row)); }, note, note});
    reader.ReadCueFile(dir / "CDImage.cue");
    ASSERT_EQ(rows.size(), 3u) << testsupport::ReadFile(dir / "CDImage.cue") << testing::PrintToString(messages);
    EXPECT_EQ(rows[0].Caption, "Say \u201Chi\u201D");
    EXPECT_EQ(rows[1].Caption, "One  REM \u201Ctwo\u201D   End");
    EXPECT_EQ(rows[2].Caption, "c");
}
