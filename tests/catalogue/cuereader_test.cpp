#include "catalogue/cuereader.h"

#include "catalogue/filelist.h"
#include "catalogue/fileprobe.h"
#include "tags/tapetag.h"
#include "encoding/textcodec.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// Collects what the import gives the file list.
struct Import {
    CueSheetTable table;
    std::vector<CueListRow> rows;
    std::vector<std::string> infos, errors;
    CueReader reader{table, CueImportHooks{[this](CueListRow row) { rows.push_back(std::move(row)); },
                                           [this](const std::string& t) { infos.push_back(t); },
                                           [this](const std::string& t) { errors.push_back(t); }}};
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.Caption);
        return out;
    }
};

// Sheet text with LF lines.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::string TrackLines(int number, const std::string& title, const std::string& index01,
                       const std::string& index00 = {}) {
    char head[32];
    std::snprintf(head, sizeof head, "  TRACK %.2d AUDIO\n", number);
    std::string text = head;
    text += "    TITLE \"" + title + "\"\n";
    if (!index00.empty()) text += "    INDEX 00 " + index00 + "\n";
    return text + "    INDEX 01 " + index01 + "\n";
}

class CueReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        source_ = new TempDir;
        testsupport::MakeSignal(*source_ / "image.wav", 13.0, 8000, 1);
        testsupport::MakeSignal(*source_ / "short.wav", 2.4, 8000, 1);
    }
    static void TearDownTestSuite() {
        delete source_;
        source_ = nullptr;
    }
    fs::path Image(const std::string& name = "image.wav") {
        fs::copy_file(*source_ / "image.wav", dir_ / name, fs::copy_options::overwrite_existing);
        return dir_ / name;
    }
    fs::path Short(const std::string& name) {
        fs::copy_file(*source_ / "short.wav", dir_ / name, fs::copy_options::overwrite_existing);
        return dir_ / name;
    }
    fs::path Sheet(const std::string& bytes, const std::string& name = "album.cue") {
        testsupport::WriteFile(dir_ / name, bytes);
        return dir_ / name;
    }

    static TempDir* source_;
    TempDir dir_;
};
TempDir* CueReaderTest::source_ = nullptr;

} // namespace

TEST(CueText, SplitTextKeepsEmptyParts) {
    const struct {
        const char* text;
        const char* sep;
        std::vector<std::string> parts;
    } cases[] = {
        {"a  b", " ", {"a", "", "b"}},
        {"", " ", {""}},
        {"FILE \"x y.wav\" WAVE", "\"", {"FILE ", "x y.wav", " WAVE"}},
        {"INDEX 01 00:00:00 ", " ", {"INDEX", "01", "00:00:00", ""}},
        {"03:25:74", ":", {"03", "25", "74"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, c.sep), c.parts) << c.text;
}

TEST(CueText, TrackSecondsDropFramesButKeepThemExactly) {
    TrackSpan span;
    std::string error;
    ASSERT_TRUE(TrackSeconds("03:25:74", "07:02:00", span, error));
    EXPECT_EQ(span.Start, 205);
    EXPECT_EQ(span.Length, 217);
    EXPECT_EQ(span.StartFrames, 205 * 75 + 74);
    EXPECT_EQ(span.LengthFrames, 422 * 75 - (205 * 75 + 74));
    // Minutes beyond 59 and a missing frames part.
    ASSERT_TRUE(TrackSeconds("75:00", "80:30:00", span, error));
    EXPECT_EQ(span.Start, 4500);
    EXPECT_EQ(span.Length, 330);
    // Times that run backwards make an empty track, not one to the end of the file.
    ASSERT_TRUE(TrackSeconds("02:00:00", "01:00:00", span, error));
    EXPECT_EQ(span.Length, -60);
    EXPECT_EQ(span.LengthFrames, 0);

    ASSERT_TRUE(LastTrackSeconds("00:10:30", "00:03:05", span, error));
    EXPECT_EQ(span.Start, 10);
    EXPECT_EQ(span.Length, 175);
    EXPECT_EQ(span.LengthFrames, -1);

    for (const char* bad : {"", "0310", "aa:bb:cc", "01:x2:00", "01:02:f", "-1:00:00", "1234567890:00:00"}) {
        EXPECT_FALSE(TrackSeconds(bad, "01:00:00", span, error)) << bad;
        EXPECT_EQ(error, std::string("Invalid CUE sheet time \"") + bad + "\"");
    }
}

TEST(CueText, EncodingsOfASheet) {
    const std::string title = "Caf\xC3\xA9 \xE2\x80\x93 Ni\xC3\xB1o"; // "Café – Niño"
    EXPECT_EQ(DecodeSheetText(title), title);
    EXPECT_EQ(DecodeSheetText("\xEF\xBB\xBF" + title), title);
    EXPECT_EQ(DecodeSheetText(Utf8ToUtf16(title, false, true)), title);
    EXPECT_EQ(DecodeSheetText(Utf8ToUtf16(title, true, true)), title);
    EXPECT_EQ(DecodeSheetText(Utf8ToCp1252(title)), title);
}

// Keywords are the first word of a line in any case; values are quoted
// (whole) or bare; blanks and tabs around them do not matter; a keyword
// inside a value is no keyword.
TEST(CueText, KeywordsAndValuesAsRippersWriteThem) {
    CueSheet sheet;
    const std::string text = Lines({
        "REM GENRE \"Hard Rock\"", "rem date 1999", "REM COMMENT \"ripped twice\"", "REM DISCNUMBER 2",
        "REM TOTALDISCS 3", "performer \"Band\"", "TITLE Album Title  ", "SONGWRITER \"Writer\"",
        "FILE CD Image.wav WAVE",
        "  TRACK 01 AUDIO", "    TITLE \"LOST FILE\"", "    PERFORMER \"Guest\"", "    INDEX 01\t00:00:00 ",
        "\ttrack 02 audio", "    Title \"Two\"", "    index 00 00:04:00", "    INDEX 01 00:05:10",
        "    INDEX 02 00:06:00",
    });
    ASSERT_EQ(ReadCueText(text, true, sheet), CueParse::Ok);
    EXPECT_EQ(sheet.Genre, "Hard Rock");
    EXPECT_EQ(sheet.Date, "1999");
    EXPECT_EQ(sheet.Comment, "ripped twice");
    EXPECT_EQ(sheet.Disc, 2);
    EXPECT_EQ(sheet.DiscTotal, 3);
    EXPECT_EQ(sheet.Performer, "Band");
    EXPECT_EQ(sheet.Title, "Album Title");
    EXPECT_EQ(sheet.Songwriter, "Writer");
    EXPECT_EQ(sheet.FileName, "CD Image.wav");
    EXPECT_TRUE(sheet.SingleFile);
    ASSERT_EQ(sheet.TrackCount, 2);
    EXPECT_EQ(sheet.Tracks[0].FileName, "CD Image.wav");
    EXPECT_EQ(sheet.Tracks[0].Title, "LOST FILE");
    EXPECT_EQ(sheet.Tracks[0].Performer, "Guest");
    EXPECT_EQ(sheet.Tracks[0].Index01, "00:00:00");
    EXPECT_EQ(sheet.Tracks[0].Number, 1);
    EXPECT_EQ(sheet.Tracks[0].Line, 13);
    EXPECT_EQ(sheet.Tracks[1].Title, "Two");
    EXPECT_EQ(sheet.Tracks[1].Performer, "");
    EXPECT_EQ(sheet.Tracks[1].Index00, "00:04:00");
    EXPECT_EQ(sheet.Tracks[1].Index01, "00:05:10");

    // Both multi-file layouts: one FILE per track, and the next track's
    // INDEX 00 before its FILE line. A track belongs to the file of its INDEX 01.
    ASSERT_EQ(ReadCueText(Lines({"FILE \"a.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO",
                                 "INDEX 00 04:10:20", "FILE \"b.wav\" WAVE", "INDEX 01 00:00:00",
                                 "FILE \"c.wav\" WAVE", "TRACK 03 AUDIO", "INDEX 00 00:00:00", "INDEX 01 00:02:00"}),
                          true, sheet),
              CueParse::Ok);
    EXPECT_FALSE(sheet.SingleFile);
    ASSERT_EQ(sheet.TrackCount, 3);
    EXPECT_EQ(sheet.Tracks[0].FileName, "a.wav");
    EXPECT_EQ(sheet.Tracks[1].FileName, "b.wav");
    EXPECT_EQ(sheet.Tracks[2].FileName, "c.wav");
    // An embedded sheet's FILE lines name the file it is in.
    ASSERT_EQ(ReadCueText(Lines({"FILE \"a.wav\" WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "FILE \"b.wav\" WAVE",
                                 "TRACK 02 AUDIO", "INDEX 01 00:03:00"}),
                          false, sheet),
              CueParse::Ok);
    EXPECT_EQ(sheet.FileName, "");
    EXPECT_TRUE(sheet.SingleFile);

    std::string many = "FILE \"a.wav\" WAVE\n";
    for (int t = 1; t <= 100; ++t) many += TrackLines(t, "t", "00:00:00");
    ASSERT_EQ(ReadCueText(many, true, sheet), CueParse::Ok);
    EXPECT_EQ(sheet.TrackCount, 100);
    EXPECT_EQ(ReadCueText(many + TrackLines(101, "t", "00:00:00"), true, sheet), CueParse::TooManyTracks);
}

// Sheets that make no sense are refused, naming the line.
TEST(CueText, SenselessSheetsAreRefusedWithTheirLine) {
    const struct {
        std::string text;
        const char* problem;
    } cases[] = {
        {Lines({"FILE a.wav WAVE", "TRACK 01 AUDIO", "INDEX 01 00:05:00", "TRACK 02 AUDIO", "INDEX 01 00:04:00"}),
         "line 5: the time 00:04:00 lies before the track in front of it"},
        {Lines({"FILE a.wav WAVE", "TRACK 01 AUDIO", "INDEX 00 00:05:00", "INDEX 01 00:04:00"}),
         "line 4: the time 00:04:00 lies before the track's INDEX 00"},
        {Lines({"FILE a.wav WAVE", "TRACK 01 AUDIO", "TITLE x", "TRACK 02 AUDIO", "INDEX 01 00:04:00"}),
         "line 2: the track has no INDEX 01 line"},
        {Lines({"FILE a.wav WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO"}),
         "line 4: the track has no INDEX 01 line"},
        {Lines({"FILE a.wav WAVE", "TRACK 01 AUDIO", "INDEX 01 0x:04:00"}), "line 3: \"INDEX 01 0x:04:00\" is not an index"},
        {Lines({"FILE a.wav WAVE", "TRACK one AUDIO"}), "line 2: \"one\" is not a track number"},
    };
    for (const auto& c : cases) {
        CueSheet sheet;
        std::string problem;
        EXPECT_EQ(ReadCueText(c.text, true, sheet, &problem), CueParse::Refused) << c.text;
        EXPECT_EQ(problem, c.problem);
    }
    // A sheet without tracks is no parse error (the import reports it); nor
    // is a hostile run of lines.
    CueSheet sheet;
    std::string hostile;
    for (int i = 0; i < 100000; ++i) hostile += "REM x\n";
    EXPECT_EQ(ReadCueText(hostile, true, sheet), CueParse::Ok);
    EXPECT_EQ(sheet.TrackCount, 0);
}

TEST_F(CueReaderTest, TwelveTracksOfOneFileTwice) {
    Image();
    std::string text = "PERFORMER \"Band\"\r\nFILE \"image.wav\" WAVE\r\n";
    for (int t = 1; t <= 12; ++t) {
        char time[16];
        std::snprintf(time, sizeof time, "00:%02d:%02d", t - 1, t == 2 ? 40 : 0);
        text += Crlf(TrackLines(t, "Song " + std::to_string(t), time));
    }
    const auto cue = Sheet(text);
    Import import;
    import.reader.ReadCueFile(cue);
    import.reader.ReadCueFile(cue);
    ASSERT_TRUE(import.errors.empty() && import.infos.empty());
    ASSERT_EQ(import.rows.size(), 24u);
    EXPECT_EQ(import.table.Counter(), 1);
    for (size_t i = 0; i < 24; ++i) {
        const auto& row = import.rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(row.Caption, "Song " + std::to_string(i % 12 + 1));
        EXPECT_EQ(row.Item.EntryKind, EntryCueTrack);
        EXPECT_EQ(row.Item.SheetIndex, i < 12 ? 0 : 1);
        EXPECT_EQ(row.Item.FileName, (dir_ / "image.wav").string());
        EXPECT_EQ(row.Item.TrackStart, static_cast<int32_t>(i % 12));
        EXPECT_NEAR(row.Item.Duration, 13.0, 0.001);
        EXPECT_EQ(row.TypeText, "WAV");
        EXPECT_EQ(row.Icon, "wav");
        EXPECT_EQ(row.InfoText, "Sampele Rate:8000 Hz,Channel:1,BPS:16bit");
    }
    // Track 2 starts at 1 s 40 frames: whole seconds drop them, the frames keep them.
    EXPECT_EQ(import.rows[0].Item.TrackLength, 1);
    EXPECT_EQ(import.rows[0].Item.TrackLengthFrames, 115);
    EXPECT_EQ(import.rows[1].Item.TrackStartFrames, 115);
    EXPECT_EQ(import.rows[1].Item.TrackLengthFrames, 35);
    EXPECT_EQ(import.rows[1].LengthText, "00:00:01");
    // The last track ends at the file's end.
    EXPECT_EQ(import.rows[11].Item.TrackLength, 2);
    EXPECT_EQ(import.rows[11].Item.TrackLengthFrames, -1);
    EXPECT_EQ(import.table[0].Performer, "Band");
    EXPECT_EQ(import.table[0].Tracks[11].Start, 11);
}

TEST_F(CueReaderTest, FileNamesAreResolvedBesideTheSheet) {
    Image("disc.wav");
    fs::create_directory(dir_ / "cwd");
    Short("cwd/disc.wav");
    Short("Other Case.WAV");
    const fs::path flac = dir_ / "CD Image.flac";
    testsupport::RunOk({"flac", "-s", "-f", (*source_ / "image.wav").string(), "-o", flac.string()});
    const std::string tracks = TrackLines(1, "A", "00:00:00") + TrackLines(2, "B", "00:03:00");
    const fs::path cue = Sheet("FILE \"disc.wav\" WAVE\n" + tracks);
    const fs::path unquoted = Sheet("FILE disc.wav WAVE\n" + tracks, "unquoted.cue");
    const fs::path otherCase = Sheet("FILE \"other case.wav\" WAVE\n" + TrackLines(1, "A", "00:00:00"), "case.cue");
    const fs::path reencoded = Sheet("FILE \"CD Image.wav\" WAVE\n" + tracks, "flac.cue");
    const fs::path missing = Sheet("FILE \"gone.wav\" WAVE\n" + tracks, "missing.cue");

    const fs::path before = fs::current_path();
    fs::current_path(dir_ / "cwd");
    Import import;
    for (const auto& sheet : {cue, unquoted, otherCase, reencoded, missing}) import.reader.ReadCueFile(sheet);
    fs::current_path(before);

    ASSERT_EQ(import.rows.size(), 7u);
    EXPECT_EQ(import.rows[0].Item.FileName, (dir_ / "disc.wav").string());
    EXPECT_EQ(import.rows[1].Item.TrackLength, 10); // the 13 s file beside the sheet, not the 2 s one
    EXPECT_EQ(import.rows[3].Item.FileName, (dir_ / "disc.wav").string());
    EXPECT_EQ(import.rows[4].Item.FileName, (dir_ / "Other Case.WAV").string());
    EXPECT_EQ(import.rows[5].Item.FileName, flac.string());
    EXPECT_EQ(import.rows[6].TypeText, "FLAC");
    EXPECT_EQ(import.infos, std::vector<std::string>{(dir_ / "gone.wav").string() + " not exists"});
}

// Every layout gives CUE-track rows that carry the sheet's track number;
// the hidden track before track 1 gets a row of its own, checked when it is
// longer than 4 seconds.
TEST_F(CueReaderTest, MultiFileSheetsAndHiddenTracks) {
    Short("01 one.wav");
    Short("02 two.wav");
    Image("03 three.wav");
    const std::string text = Lines({"TITLE \"Album\"", "FILE \"01 one.wav\" WAVE", "  TRACK 01 AUDIO",
                                    "    TITLE \"One\"", "    INDEX 01 00:00:30", "  TRACK 02 AUDIO",
                                    "    TITLE \"Two\"", "    INDEX 00 00:02:00", "FILE \"02 two.wav\" WAVE",
                                    "    INDEX 01 00:00:00", "FILE \"03 three.wav\" WAVE", "  TRACK 03 AUDIO",
                                    "    TITLE \"Three\"", "    INDEX 00 00:00:00", "    INDEX 01 00:02:00",
                                    "  TRACK 04 AUDIO", "    INDEX 01 00:06:00"});
    Import import;
    import.reader.ReadCueFile(Sheet(text));
    ASSERT_TRUE(import.errors.empty()) << import.errors[0];
    ASSERT_EQ(import.Captions(), (std::vector<std::string>{"Hidden track", "One", "Two", "Three", ""}));
    const struct {
        const char* file;
        int64_t start, length;
        int32_t number;
        bool checked;
    } expected[] = {
        {"01 one.wav", 0, 30, 0, false}, {"01 one.wav", 30, -1, 1, true}, {"02 two.wav", 0, -1, 2, true},
        {"03 three.wav", 0, 6 * 75, 3, true}, {"03 three.wav", 6 * 75, -1, 4, true},
    };
    for (size_t i = 0; i < import.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& row = import.rows[i];
        EXPECT_EQ(row.Item.EntryKind, EntryCueTrack);
        EXPECT_EQ(row.Item.FileName, (dir_ / expected[i].file).string());
        EXPECT_EQ(row.Item.TrackStartFrames, expected[i].start);
        EXPECT_EQ(row.Item.TrackLengthFrames, expected[i].length);
        EXPECT_EQ(row.Item.TrackNumber, expected[i].number);
        EXPECT_EQ(row.Checked, expected[i].checked);
    }
    EXPECT_EQ(import.rows[1].Item.TrackLength, 2); // 2.4 s from 00:00 (whole seconds)
    EXPECT_EQ(import.rows[1].Item.SheetTrack, 0);

    // A hidden track of 5 seconds is checked.
    import.rows.clear();
    Image();
    import.reader.ReadCueFile(Sheet("FILE \"image.wav\" WAVE\n" + TrackLines(1, "A", "00:05:00"), "hidden.cue"));
    ASSERT_EQ(import.rows.size(), 2u);
    EXPECT_TRUE(import.rows[0].Checked);
    EXPECT_EQ(import.rows[0].Item.TrackLengthFrames, 5 * 75);

    // A track that starts past the end of its file refuses the sheet.
    import.rows.clear();
    import.reader.ReadCueFile(Sheet("FILE \"image.wav\" WAVE\n" + TrackLines(1, "A", "00:00:00") +
                                        TrackLines(2, "B", "00:13:01"),
                                    "past.cue"));
    EXPECT_TRUE(import.rows.empty());
    ASSERT_EQ(import.errors.size(), 1u);
    EXPECT_EQ(import.errors[0], "Cannot add the CUE sheet \"" + (dir_ / "past.cue").string() +
                                    "\": line 7: the track starts at 00:13:01, past the end of \"" +
                                    (dir_ / "image.wav").string() + "\" (00:00:13)");
}

TEST_F(CueReaderTest, RefusedSheetsAndTheTableThatGrows) {
    Image();
    Import import;
    import.reader.ReadCueFile(Sheet("FILE \"image.wav\" WAVE\n" + TrackLines(1, "A", "00:00:00") +
                                    TrackLines(2, "B", "00:02:00") + TrackLines(3, "C", "0x:04:00")));
    EXPECT_TRUE(import.rows.empty());
    EXPECT_EQ(import.errors, std::vector<std::string>{"Cannot add the CUE sheet \"" + (dir_ / "album.cue").string() +
                                                      "\": line 10: \"INDEX 01 0x:04:00\" is not an index"});
    EXPECT_EQ(import.table.Counter(), -1); // a refused sheet takes no slot

    // A sheet with no track says so instead of adding nothing in silence.
    import.errors.clear();
    import.reader.ReadCueFile(Sheet("REM GENRE Rock\nFILE \"image.wav\" WAVE\n", "empty.cue"));
    EXPECT_EQ(import.errors, std::vector<std::string>{"Cannot add the CUE sheet \"" + (dir_ / "empty.cue").string() +
                                                      "\": none of its 2 lines is a TRACK with an INDEX 01"});
    EXPECT_EQ(import.table.Counter(), -1);

    // Any number of sheets in one run: each keeps its own slot.
    import.errors.clear();
    for (int i = 0; i < 25; ++i)
        import.reader.ReadCueFile(Sheet("TITLE \"Album " + std::to_string(i) + "\"\nFILE \"image.wav\" WAVE\n" +
                                        TrackLines(1, "A", "00:00:00")));
    EXPECT_TRUE(import.errors.empty());
    ASSERT_EQ(import.rows.size(), 25u);
    EXPECT_EQ(import.table.Counter(), 24);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(import.rows[static_cast<size_t>(i)].Item.SheetIndex, i);
        EXPECT_EQ(import.table[i].Title, "Album " + std::to_string(i));
    }
    EXPECT_FALSE(import.table.Has(25));
    EXPECT_FALSE(import.table.Has(-1));
}

// An embedded sheet's pregap goes with the track before it, as in a .cue file.
TEST_F(CueReaderTest, EmbeddedSheetKeepsItsPregaps) {
    const fs::path wv = dir_ / "album.wv";
    testsupport::RunOk({"wavpack", "-q", "-y", Image().string(), "-o", wv.string()});
    Import import;
    EXPECT_FALSE(import.reader.ReadEmbeddedCue(wv)); // no tag yet
    TAPETag tag;
    ASSERT_TRUE(tag.ReadFromFile(wv));
    tag.SetValue("Cuesheet", "TITLE \"Live\"\r\nFILE \"CDImage.wav\" WAVE\r\n" + TrackLines(1, "A", "00:00:00") +
                                 TrackLines(2, "B", "00:05:00", "00:04:30") + TrackLines(3, "C", "00:08:00"));
    ASSERT_TRUE(tag.SaveToFile(wv));

    EXPECT_TRUE(import.reader.ReadEmbeddedCue(wv));
    ASSERT_EQ(import.Captions(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(import.rows[0].Item.TrackLengthFrames, 5 * 75);
    EXPECT_EQ(import.rows[1].Item.TrackStartFrames, 5 * 75);
    EXPECT_EQ(import.rows[1].Item.TrackLengthFrames, 3 * 75);
    for (const auto& row : import.rows) {
        EXPECT_EQ(row.Item.EntryKind, EntryCueTrack);
        EXPECT_EQ(row.Item.FileName, wv.string());
        EXPECT_EQ(row.TypeText, "WV");
    }
    EXPECT_EQ(import.table[0].Title, "Live");

    // A sheet without tracks still keeps the file from being added whole.
    tag.SetValue("Cuesheet", "REM nothing\r\n");
    ASSERT_TRUE(tag.SaveToFile(wv));
    import.rows.clear();
    EXPECT_TRUE(import.reader.ReadEmbeddedCue(wv));
    EXPECT_TRUE(import.rows.empty());
}

TEST_F(CueReaderTest, TracksEnterTheFileList) {
    const fs::path image = Image();
    const fs::path cue = Sheet("FILE \"image.wav\" WAVE\n" + TrackLines(1, "A", "00:00:00") +
                               TrackLines(2, "B", "00:04:00"));
    CueSheetTable table;
    FileList list;
    std::vector<std::string> infos;
    CueReader reader(table, ListImportHooks(list, [&](const std::string& t) { infos.push_back(t); }, nullptr));
    FileListHooks hooks;
    ConnectCueImport(hooks, reader);
    list.SetHooks(hooks);

    EXPECT_EQ(list.AddAudioFile(cue.string()), AddOutcome::CueSheet);
    // The image is an entry's file now: adding it alone adds nothing.
    EXPECT_EQ(list.AddAudioFile(image.string()), AddOutcome::AlreadyInList);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.CheckedCount(), 2);
    EXPECT_EQ(list.Row(1).Caption, "B");
    EXPECT_EQ(list.Row(1).Columns[FileRow::Length], "00:00:09");
    EXPECT_EQ(list.Row(1).Item->TrackStartFrames, 300);
    EXPECT_TRUE(list.Row(1).Checked);
    EXPECT_TRUE(infos.empty());
}
