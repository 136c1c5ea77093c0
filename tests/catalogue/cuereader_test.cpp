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

TEST(CueText, KeywordTestsInTheirOrder) {
    CueSheet sheet;
    const std::string text = Lines({
        "REM GENRE Rock", "REM DATE 1999", "REM COMMENT \"ripped \"twice\"", "PERFORMER \"Band\"",
        "TITLE \"Album\"", "FILE \"image.wav\" WAVE",
        "  TRACK 01 AUDIO", "    TITLE \"One\"", "    PERFORMER \"Guest\"", "    INDEX 01 00:00:00",
        "  TRACK 02 AUDIO", "    TITLE \"Two\"", "    INDEX 00 00:04:00", "    INDEX 01 00:05:10",
        "    INDEX 02 00:06:00",
        // TRACK 04 before TRACK 03 is not the next track; a track without an
        // INDEX 01 line takes the next one's.
        "  TRACK 04 AUDIO", "    TITLE \"Four\"", "    INDEX 01 00:09:00",
        "  TRACK 03 AUDIO", "    TITLE \"Three\"",
    });
    ASSERT_EQ(ReadCueText(text, true, sheet), CueParse::Ok);
    EXPECT_EQ(sheet.Genre, "Rock");
    EXPECT_EQ(sheet.Date, "1999");
    EXPECT_EQ(sheet.Comment, "ripped ");
    EXPECT_EQ(sheet.Performer, "Band");
    EXPECT_EQ(sheet.Title, "Album");
    EXPECT_EQ(sheet.FileName, "image.wav");
    EXPECT_TRUE(sheet.SingleFile);
    ASSERT_EQ(sheet.TrackCount, 2);
    EXPECT_EQ(sheet.Tracks[0].FileName, "image.wav");
    EXPECT_EQ(sheet.Tracks[0].Title, "One");
    EXPECT_EQ(sheet.Tracks[0].Performer, "Guest");
    EXPECT_EQ(sheet.Tracks[1].Title, "Two");
    EXPECT_EQ(sheet.Tracks[1].Index00, "00:04:00");
    EXPECT_EQ(sheet.Tracks[1].Index01, "00:05:10");

    // Genre in quotes keeps the third space-separated part; keywords inside
    // other words count (PROFILE passes the FILE test); a FILE line after the
    // first track makes a multi-file sheet.
    ASSERT_EQ(ReadCueText(Lines({"REM GENRE \"Hard Rock\"", "FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO",
                                 "    INDEX 01 00:00:00", "REM PROFILE \"b.wav\""}),
                          true, sheet),
              CueParse::Ok);
    EXPECT_EQ(sheet.Genre, "\"Hard");
    EXPECT_FALSE(sheet.SingleFile);
    EXPECT_EQ(sheet.Tracks[1].FileName, "b.wav");
    // An embedded sheet has no file of its own.
    ASSERT_EQ(ReadCueText(Lines({"FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO", "    INDEX 01 00:00:00",
                                 "FILE \"b.wav\" WAVE"}),
                          false, sheet),
              CueParse::Ok);
    EXPECT_EQ(sheet.FileName, "");
    EXPECT_TRUE(sheet.SingleFile);

    // No TRACK 01: no tracks. 101 tracks: refused.
    ASSERT_EQ(ReadCueText(Lines({"FILE \"a.wav\" WAVE", "TRACK 02 AUDIO", "INDEX 01 00:00:00"}), true, sheet),
              CueParse::Ok);
    EXPECT_EQ(sheet.TrackCount, 0);
    std::string many = "FILE \"a.wav\" WAVE\n";
    for (int t = 1; t <= 100; ++t) many += TrackLines(t, "t", "00:00:00");
    ASSERT_EQ(ReadCueText(many, true, sheet), CueParse::Ok);
    EXPECT_EQ(sheet.TrackCount, 100);
    EXPECT_EQ(ReadCueText(many + TrackLines(101, "t", "00:00:00"), true, sheet), CueParse::TooManyTracks);

    // A hostile sheet of TRACK lines that never complete ends at once
    // rather than scanning to its end from every line.
    std::string hostile;
    for (int i = 0; i < 100000; ++i) hostile += "TRACK 01 AUDIO\n";
    ASSERT_EQ(ReadCueText(hostile, true, sheet), CueParse::Ok);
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
    const std::string tracks = TrackLines(1, "A", "00:00:00") + TrackLines(2, "B", "00:03:00");
    const fs::path cue = Sheet("FILE \"disc.wav\" WAVE\n" + tracks);
    const fs::path unquoted = Sheet("FILE disc.wav WAVE\n" + tracks, "unquoted.cue");
    const fs::path missing = Sheet("FILE \"gone.wav\" WAVE\n" + tracks, "missing.cue");

    const fs::path before = fs::current_path();
    fs::current_path(dir_ / "cwd");
    Import import;
    import.reader.ReadCueFile(cue);
    import.reader.ReadCueFile(unquoted);
    import.reader.ReadCueFile(missing);
    fs::current_path(before);

    ASSERT_EQ(import.rows.size(), 2u);
    EXPECT_EQ(import.rows[0].Item.FileName, (dir_ / "disc.wav").string());
    EXPECT_EQ(import.rows[1].Item.TrackLength, 10); // the 13 s file beside the sheet, not the 2 s one
    EXPECT_EQ(import.infos, (std::vector<std::string>{dir_.path().string() + "/ not exists",
                                                      (dir_ / "gone.wav").string() + " not exists"}));
    EXPECT_EQ(import.table.Counter(), 2); // refused imports keep their slots
}

TEST_F(CueReaderTest, MultiFileSheets) {
    Short("01 one.wav");
    Short("02 two.wav");
    Short("04 four.wav");
    const std::string text = Lines({"TITLE \"Album\"", "FILE \"01 one.wav\" WAVE", "  TRACK 01 AUDIO",
                                    "    TITLE \"One\"", "    INDEX 01 00:00:00", "FILE \"02 two.wav\" WAVE",
                                    "  TRACK 02 AUDIO", "    TITLE \"Two\"", "    INDEX 00 00:00:00",
                                    "    INDEX 01 00:01:00", "  TRACK 03 AUDIO", "    TITLE \"Three\"",
                                    "    INDEX 01 00:02:00", "FILE \"04 four.wav\" WAVE", "  TRACK 04 AUDIO",
                                    "    INDEX 01 00:00:00"});
    Import import;
    import.reader.ReadCueFile(Sheet(text));
    // Track 03 has no FILE line of its own: the import ends there.
    ASSERT_EQ(import.Captions(), (std::vector<std::string>{"One", "Two"}));
    for (const auto& row : import.rows) {
        EXPECT_EQ(row.Item.EntryKind, EntryWholeFile);
        EXPECT_EQ(row.Item.TrackStart, 0);
        EXPECT_EQ(row.Item.TrackLength, 2); // 2.4 s rounded
        EXPECT_EQ(row.Item.TrackLengthFrames, -1);
    }
    EXPECT_EQ(import.rows[1].Item.FileName, (dir_ / "02 two.wav").string());
    EXPECT_EQ(import.infos, std::vector<std::string>{dir_.path().string() + "/ not exists"});
}

TEST_F(CueReaderTest, RealWorldLayouts) {
    Image();
    const std::string title = "Caf\xC3\xA9";
    // Hidden track before track 1, INDEX 02 lines, indented
    // layouts in every encoding a ripper writes.
    const std::string text = Lines({"REM GENRE Jazz", "FILE \"image.wav\" WAVE", "TRACK 01 AUDIO",
                                    "TITLE \"" + title + "\"", "INDEX 00 00:00:00", "INDEX 01 00:02:00",
                                    "      TRACK 02 AUDIO", "    TITLE \"Two\"", "  INDEX 01 00:06:37",
                                    "    INDEX 02 00:07:00", "  TRACK 03 AUDIO", "    INDEX 01 00:09:00"});
    const std::string crlf = Crlf(text);
    const std::string encodings[] = {text, crlf, "\xEF\xBB\xBF" + crlf, Utf8ToUtf16(crlf, false, true),
                                     Utf8ToCp1252(text)};
    Import import;
    for (const auto& bytes : encodings) import.reader.ReadCueFile(Sheet(bytes));
    ASSERT_TRUE(import.errors.empty()) << import.errors[0];
    ASSERT_EQ(import.rows.size(), 15u);
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        const auto* rows = &import.rows[s * 3];
        EXPECT_EQ(rows[0].Caption, title);
        EXPECT_EQ(rows[0].Item.TrackStartFrames, 150); // the pregap before track 1 is in no row
        EXPECT_EQ(rows[0].Item.TrackLengthFrames, 6 * 75 + 37 - 150);
        EXPECT_EQ(rows[1].Item.TrackLengthFrames, 9 * 75 - (6 * 75 + 37));
        EXPECT_EQ(rows[2].Caption, "");
        EXPECT_EQ(import.table[s].Genre, "Jazz");
    }
}

TEST_F(CueReaderTest, BadTimesStopTheImportAndTheTableRefusesAnEleventhSheet) {
    Image();
    Import import;
    // A trailing space leaves INDEX 01 of track 2 empty: track 1 cannot end.
    import.reader.ReadCueFile(Sheet("FILE \"image.wav\" WAVE\n" + TrackLines(1, "A", "00:00:00") +
                                    TrackLines(2, "B", "00:02:00 ") + TrackLines(3, "C", "00:04:00")));
    EXPECT_TRUE(import.rows.empty());
    EXPECT_EQ(import.errors, std::vector<std::string>{"Invalid CUE sheet time \"\""});
    import.errors.clear();
    import.reader.ReadCueFile(Sheet("FILE \"image.wav\" WAVE\n" + TrackLines(1, "A", "00:00:00") +
                                    TrackLines(2, "B", "00:02:00") + TrackLines(3, "C", "0x:04:00")));
    EXPECT_EQ(import.Captions(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(import.errors, std::vector<std::string>{"Invalid CUE sheet time \"0x:04:00\""});

    const auto cue = Sheet("FILE \"image.wav\" WAVE\n" + TrackLines(1, "A", "00:00:00"));
    while (!import.table.Full()) import.reader.ReadCueFile(cue);
    import.rows.clear();
    import.errors.clear();
    import.reader.ReadCueFile(cue);
    EXPECT_TRUE(import.rows.empty());
    ASSERT_EQ(import.errors.size(), 1u);
    EXPECT_EQ(import.errors[0], "Cannot add the CUE sheet \"" + cue.string() +
                                    "\": no more than 10 CUE sheets can be read while the program runs");
    EXPECT_EQ(import.table.Counter(), 9);
}

TEST_F(CueReaderTest, EmbeddedSheetEndsTracksAtTheNextPregap) {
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
    EXPECT_EQ(import.rows[0].Item.TrackLengthFrames, 4 * 75 + 30);
    EXPECT_EQ(import.rows[0].Item.TrackLength, 4);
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
