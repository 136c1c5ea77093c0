// Sheets as real rippers and taggers write them, made at test time: each is
// added to the list as a user would add it, every row converted, and each
// output compared sample for sample with the stretch of its source between
// the sheet's INDEX positions.
#include "catalogue/cuereader.h"
#include "catalogue/filelist.h"
#include "conversion/pipeline.h"
#include "encoding/textcodec.h"
#include "tags/tapetag.h"

#include "modefixtures.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kEnd = -1;
constexpr int kSamplesPerFrame = 588; // 44100 Hz / 75

struct Row {
    std::string caption;
    std::string file; // the source file's name in the case's folder
    int64_t from, to; // CD frames; to = kEnd: the end of the file
    bool checked = true;
};

struct Case {
    std::string name;
    // Makes the files in the folder; gives the path to add to the list.
    std::function<fs::path(const fs::path& folder)> make;
    std::vector<Row> rows;
};

// A 12 s (or `seconds`) 44.1 kHz stereo signal in the format the name asks for.
fs::path Audio(const fs::path& folder, const std::string& name, double seconds = 12.0) {
    const fs::path path = folder / name;
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".wv" || ext == ".ape") {
        const fs::path wav = folder / (name + ".wav");
        testsupport::MakeSignal(wav, seconds, 44100, 2);
        if (ext == ".wv")
            testsupport::RunOk({"wavpack", "-q", "-y", wav.string(), "-o", path.string()});
        else
            testsupport::RunOk({(testsupport::BuildDir() / "bin" / "mac").string(), wav.string(), path.string(), "-c2000"});
        fs::remove(wav);
    } else {
        testsupport::MakeSignal(path, seconds, 44100, 2);
    }
    return path;
}

fs::path Write(const fs::path& path, const std::string& bytes) {
    testsupport::WriteFile(path, bytes);
    return path;
}

// The UTF-8 text in a legacy code page (Python's codecs stand as the
// independent encoder).
std::string Encoded(const std::string& text, const std::string& codec) {
    return testsupport::EncodedByPython(text, codec);
}

// Three tracks of one image: track 2 has a pregap (INDEX 00), which is heard
// at the end of track 1.
std::string ThreeTracks(const std::string& file, const std::string& titles = "One|Two|Three",
                        const std::string& performer = "Band", const std::string& album = "Album") {
    const auto t = SplitText(titles, "|");
    return "PERFORMER \"" + performer + "\"\nTITLE \"" + album + "\"\nFILE \"" + file + "\" WAVE\n" +
           "  TRACK 01 AUDIO\n    TITLE \"" + t[0] + "\"\n    INDEX 01 00:00:00\n" +
           "  TRACK 02 AUDIO\n    TITLE \"" + t[1] + "\"\n    INDEX 00 00:03:00\n    INDEX 01 00:03:40\n" +
           "  TRACK 03 AUDIO\n    TITLE \"" + t[2] + "\"\n    INDEX 01 00:07:10\n";
}

// A sheet in a legacy code page names its performer and album in the same
// language as its tracks (the first and last title stand for them here).
std::string NativeSheet(const std::string& file, const std::string& titles) {
    const auto t = SplitText(titles, "|");
    return ThreeTracks(file, titles, t[0], t[2]);
}

std::vector<Row> ThreeRows(const std::string& file, const std::string& titles = "One|Two|Three") {
    const auto t = SplitText(titles, "|");
    return {{t[0], file, 0, 3 * 75 + 40}, {t[1], file, 3 * 75 + 40, 7 * 75 + 10}, {t[2], file, 7 * 75 + 10, kEnd}};
}

fs::path Embedded(const fs::path& folder, const std::string& name) {
    const fs::path audio = Audio(folder, name);
    TAPETag tag;
    EXPECT_TRUE(tag.ReadFromFile(audio));
    tag.SetValue("Cuesheet", ThreeTracks("CDImage.wav"));
    EXPECT_TRUE(tag.SaveToFile(audio));
    return audio;
}

// A FLAC image whose sheet metaflac stores (as a CUESHEET block or comment).
fs::path FlacWithSheet(const fs::path& folder, const std::string& option) {
    const fs::path flac = Audio(folder, "image.flac");
    const fs::path sheet = Write(folder / "sheet.txt", ThreeTracks("image.flac"));
    testsupport::RunOk({"metaflac", option + sheet.string(), flac.string()});
    fs::remove(sheet);
    return flac;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

const std::string kJapanese = "\xE7\x94\x98\xE3\x81\x84\xE3\x83\xAF\xE3\x83\x8A"; // 甘いワナ
const std::string kJapaneseTitles = kJapanese + "|\xE6\x99\x82\xE9\x96\x93\xE3\x81\xAE\xE7\xB5\x82\xE3\x82\x8F\xE3\x82\x8A"
                                                "\xE3\x81\xAB|\xE3\x83\x95\xE3\x82\xA1\xE3\x83\xBC\xE3\x82\xB9\xE3\x83\x88"; // 時間の終わりに|ファースト
const std::string kChinese = "\xE7\xAC\x91\xE5\xBF\x98\xE4\xB9\xA6|\xE5\xBD\x93\xE6\x97\xB6\xE7\x9A\x84\xE6\x9C\x88\xE4\xBA\xAE|"
                             "\xE5\x8F\xAA\xE7\x88\xB1\xE9\x99\x8C\xE7\x94\x9F\xE4\xBA\xBA"; // 笑忘书|当时的月亮|只爱陌生人
const std::string kTraditional = "\xE4\xBB\xA5\xE7\x88\xB6\xE4\xB9\x8B\xE5\x90\x8D|\xE6\x87\xA6\xE5\xA4\xAB|"
                                 "\xE8\x91\x89\xE6\x83\xA0\xE7\xBE\x8E"; // 以父之名|懦夫|葉惠美
const std::string kKorean = "\xEB\x82\x9C \xEC\x95\x8C\xEC\x95\x84\xEC\x9A\x94|\xED\x99\x98\xEC\x83\x81 \xEC\x86\x8D\xEC\x9D\x98 "
                            "\xEA\xB7\xB8\xEB\x8C\x80|\xEC\x9A\xB0\xEB\xA6\xAC\xEB\x93\xA4"; // 난 알아요|환상 속의 그대|우리들
const std::string kRussian = "\xD0\x93\xD1\x80\xD1\x83\xD0\xBF\xD0\xBF\xD0\xB0 \xD0\xBA\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB8|"
                             "\xD0\x97\xD0\xB0\xD0\xBA\xD1\x80\xD0\xBE\xD0\xB9 \xD0\xB7\xD0\xB0 \xD0\xBC\xD0\xBD\xD0\xBE\xD0\xB9 "
                             "\xD0\xB4\xD0\xB2\xD0\xB5\xD1\x80\xD1\x8C|\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"; // Группа крови|Закрой за мной дверь|Кино

// A sheet in a legacy code page (Python's codec name) with titles of its script.
Case LegacySheet(const std::string& codec, const std::string& titles) {
    return {codec, [codec, titles](const fs::path& d) {
                Audio(d, "image.flac");
                return Write(d / "a.cue", Encoded(NativeSheet("image.flac", titles), codec));
            }, ThreeRows("image.flac", titles)};
}

std::vector<Case> Cases() {
    std::vector<Case> cases = {
        {"re-encoded image", [](const fs::path& d) {
             Audio(d, "CD Image.flac");
             return Write(d / "a.cue", ThreeTracks("CD Image.wav"));
         }, ThreeRows("CD Image.flac")},
        {"letter case", [](const fs::path& d) {
             Audio(d, "Image.FLAC");
             return Write(d / "a.cue", ThreeTracks("image.flac"));
         }, ThreeRows("Image.FLAC")},
        {"unquoted name, blanks, tabs, lower case keywords, LOST FILE", [](const fs::path& d) {
             Audio(d, "My Image.flac");
             std::string text = Replace(ThreeTracks("My Image.flac", "LOST FILE|Two|Three"), "\"My Image.flac\"", "My Image.flac");
             text = Replace(text, "INDEX 01 00:03:40", "index 01\t00:03:40   ");
             text = Replace(text, "TRACK 03", "track 03");
             return Write(d / "a.cue", Replace(text, "\n", "  \r\n"));
         }, ThreeRows("My Image.flac", "LOST FILE|Two|Three")},
        {"hidden track", [](const fs::path& d) {
             Audio(d, "image.flac");
             return Write(d / "a.cue", Replace(ThreeTracks("image.flac"), "INDEX 01 00:00:00", "INDEX 01 00:02:00"));
         }, {{"Hidden track", "image.flac", 0, 150, false}, {"One", "image.flac", 150, 3 * 75 + 40},
             {"Two", "image.flac", 3 * 75 + 40, 7 * 75 + 10}, {"Three", "image.flac", 7 * 75 + 10, kEnd}}},
        {"gaps appended: INDEX 00 before the next FILE", [](const fs::path& d) {
             Audio(d, "01.flac", 4);
             Audio(d, "02.flac", 4);
             return Write(d / "a.cue", "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                       "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 00 00:02:00\n"
                                       "FILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n"
                                       "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 00:01:30\n");
         }, {{"One", "01.flac", 0, kEnd}, {"Two", "02.flac", 0, 105}, {"Three", "02.flac", 105, kEnd}}},
        {"one FILE per track, gap at the start of the file", [](const fs::path& d) {
             Audio(d, "01.flac", 4);
             Audio(d, "02.flac", 4);
             return Write(d / "a.cue", "FILE \"01.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                       "FILE \"02.flac\" WAVE\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n"
                                       "    INDEX 00 00:00:00\n    INDEX 01 00:00:50\n");
         }, {{"One", "01.flac", 0, kEnd}, {"Two", "02.flac", 0, kEnd}}},
        {"UTF-16", [](const fs::path& d) {
             Audio(d, "image.flac");
             return Write(d / "a.cue", Utf8ToUtf16(ThreeTracks("image.wav", kJapaneseTitles), false, true));
         }, ThreeRows("image.flac", kJapaneseTitles)},
        {"Shift-JIS, with the image named in Japanese", [](const fs::path& d) {
             Audio(d, kJapanese + ".flac");
             return Write(d / "a.cue", Encoded(NativeSheet(kJapanese + ".wav", kJapaneseTitles), "shift_jis"));
         }, ThreeRows(kJapanese + ".flac", kJapaneseTitles)},
        {"embedded in WavPack", [](const fs::path& d) { return Embedded(d, "image.wv"); }, ThreeRows("image.wv")},
        {"embedded in Monkey's Audio", [](const fs::path& d) { return Embedded(d, "image.ape"); }, ThreeRows("image.ape")},
        {"FLAC CUESHEET block", [](const fs::path& d) { return FlacWithSheet(d, "--import-cuesheet-from="); },
         ThreeRows("image.flac", "||")},
        {"FLAC CUESHEET comment", [](const fs::path& d) { return FlacWithSheet(d, "--set-tag-from-file=CUESHEET="); },
         ThreeRows("image.flac")},
    };
    for (const auto& [codec, titles] : {std::pair{"gbk", kChinese}, std::pair{"big5", kTraditional},
                                        std::pair{"euc_kr", kKorean}, std::pair{"cp1251", kRussian}})
        cases.push_back(LegacySheet(codec, titles));
    return cases;
}

} // namespace

TEST(RealWorldSheets, EveryRowHoldsExactlyItsStretch) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path added = c.make(dir.path());
        CueSheetTable table;
        FileList list;
        std::vector<std::string> messages;
        auto note = [&](const std::string& t) { messages.push_back(t); };
        CueReader reader(table, ListImportHooks(list, note, note));
        FileListHooks hooks;
        ConnectCueImport(hooks, reader);
        list.SetHooks(hooks);
        list.AddAudioFile(added.string());
        EXPECT_TRUE(messages.empty()) << messages[0];
        ASSERT_EQ(list.Count(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            const Row& want = c.rows[i];
            const FileRow& row = list.Row(i);
            EXPECT_EQ(row.Caption, want.caption);
            EXPECT_EQ(row.Checked, want.checked);
            const TAudioItem& entry = *row.Item;
            ASSERT_EQ(entry.FileName, (dir / want.file).string());
            EXPECT_EQ(entry.EntryKind, EntryCueTrack);

            ConversionState state;
            modefixtures::RecordingUi ui;
            ui.state = &state;
            Pipeline pipeline(state, ui, modefixtures::WavHooks(entry));
            const fs::path out = dir / ("row" + std::to_string(i) + ".wav");
            ASSERT_EQ(pipeline.ConvertEntry(entry, out, TargetWav), EntryOutcome::Finished);
            const auto source = testsupport::DecodeS16(dir / want.file);
            const size_t from = static_cast<size_t>(want.from * kSamplesPerFrame * 2);
            const size_t to = want.to == kEnd ? source.size() : static_cast<size_t>(want.to * kSamplesPerFrame * 2);
            ASSERT_LE(to, source.size());
            const auto output = testsupport::DecodeS16(out);
            EXPECT_EQ(output.size(), to - from);
            EXPECT_TRUE(output == std::vector<int16_t>(source.begin() + static_cast<ptrdiff_t>(from),
                                                       source.begin() + static_cast<ptrdiff_t>(to)));
        }
    }
}

// A fixed code page wins over detection when detection would guess wrong.
TEST(RealWorldSheets, FixedCodePageOfTheSettings) {
    const std::string bytes = Encoded(NativeSheet("image.flac", kRussian), "cp1251");
    EXPECT_EQ(CodePageOfSetting(6), "WINDOWS-1251");
    EXPECT_EQ(CodePageOfSetting(0), "");
    EXPECT_EQ(CodePageOfSetting(99), "");
    EXPECT_EQ(DecodeSheetText(bytes, CodePageOfSetting(6)), NativeSheet("image.flac", kRussian));
    EXPECT_EQ(DecodeSheetText(bytes, CodePageOfSetting(1)), Cp1252ToUtf8(bytes));
    // Unicode sheets are read as Unicode whatever is fixed.
    EXPECT_EQ(DecodeSheetText("\xEF\xBB\xBF" "TITLE \"x\"", CodePageOfSetting(2)), "TITLE \"x\"");
}
