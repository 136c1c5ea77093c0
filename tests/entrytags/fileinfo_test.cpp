// ReadFileInfo: the reader by type, the information texts, the tag that is
// preferred and the TagKind it sets; the genre list; CUE-track entries.
#include "entrytags/fileinfo.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/testsupport.h"
#include "tags/streamfixtures.h"
#include "tags/tagfixtures.h"
#include "tags/tid3v1.h"

using namespace kelvora;
using testsupport::TempDir;

namespace {

// A 128-byte ID3v1.0 tag.
std::string Id3v1Bytes(const std::string& title, const std::string& artist, const std::string& year, int genre) {
    auto field = [](std::string text, size_t size) {
        text.resize(size, '\0');
        return text;
    };
    return "TAG" + field(title, 30) + field(artist, 30) + field("", 30) + field(year, 4) + field("", 30) +
           static_cast<char>(genre);
}

void Append(const std::filesystem::path& file, const std::string& bytes) {
    testsupport::WriteFile(file, testsupport::ReadFile(file) + bytes);
}

void MutagenApe(const std::filesystem::path& file, const std::string& title) {
    tagfixtures::Mutagen("from mutagen.apev2 import APEv2\nt = APEv2()\nt['Title'] = '" + title +
                             "'\nt['Artist'] = 'Ape Artist'\nt['Genre'] = 'Jazz'\nt.save(sys.argv[1])",
                         file);
}

TAudioItem WholeFile(const std::filesystem::path& file) {
    TAudioItem item;
    item.EntryKind = EntryWholeFile;
    item.FileName = file.string();
    return item;
}

struct Reader {
    FormatObjects objects;
    GenreList genres;
    CueSheetTable sheets;
    FileInfoReader reader{objects, genres, &sheets};
    PropertyFields fields;
    std::string Read(const std::filesystem::path& file, const std::string& type) {
        return reader.ReadFileInfo(WholeFile(file), type, {}, fields);
    }
};

} // namespace

TEST(FileInfoTexts, RatioAndMp4BitRate) {
    const std::pair<double, const char*> ratios[] = {
        {0.5, "0.5"}, {0.567, "0.57"}, {1.0, "1"}, {61.8651, "61.87"}, {0.125, "0.12"}, {0.375, "0.38"},
        {0.0, "0"},   {100.004, "100"}, {12.3, "12.3"},
    };
    for (const auto& [ratio, text] : ratios) EXPECT_EQ(RatioText(ratio), text) << ratio;

    struct Mp4Case {
        int32_t bytes, seconds;
        const char* text;
    };
    const Mp4Case rates[] = {
        {16050, 1, "128"},  // 128.4
        {12063, 1, "96."},  // 96.504: the first three characters
        {1600, 1, "12."},   // 12.8
        {128000, 0, "0"},   // no playing time: no bit rate, no division by zero
    };
    for (const auto& c : rates) EXPECT_EQ(Mp4BitRateText(c.bytes, c.seconds), c.text) << c.bytes;
}

TEST(GenreList, TableOrderThenTextsItMeets) {
    GenreList genres;
    EXPECT_EQ(genres.Count(), 149);
    EXPECT_EQ(genres.Item(0), "");
    EXPECT_EQ(genres.Item(1), "Blues");
    EXPECT_EQ(genres.Item(148), "Synthpop");
    EXPECT_EQ(genres.IndexOf(""), 0);
    EXPECT_EQ(genres.IndexOf("Rock"), 18);
    // Exact match, letter case included: "rock" is a new item.
    EXPECT_EQ(genres.IndexOf("rock"), 149);
    EXPECT_EQ(genres.IndexOf("Chiptune"), 150);
    EXPECT_EQ(genres.IndexOf("rock"), 149);
    EXPECT_EQ(genres.Count(), 151);
    EXPECT_EQ(genres.Item(150), "Chiptune");
    EXPECT_EQ(genres.Item(151), "");
    EXPECT_EQ(genres.Item(-1), "");
}

// APE first, then ID3v1, then ID3v2; an untagged file keeps the default kind.
// Players of MP3 files read ID3v2 first: so does the reader, then APE, then ID3v1.
TEST(ReadFileInfo, Mp3PrefersId3v2ThenApeThenId3v1) {
    TempDir dir;
    auto mp3 = tagfixtures::MakeMp3(dir, "a.mp3", {"-b", "128", "-m", "s"});
    Reader r;
    EXPECT_EQ(r.Read(mp3, "MP3"), "Sample:44100 Hz BitRate:128 kbps Stereo");
    EXPECT_EQ(r.fields.Info, "Sample:44100 Hz BitRate:128 kbps Stereo");
    EXPECT_EQ(r.fields.TagKind, 1);
    EXPECT_TRUE(r.fields.TagPageEnabled);
    EXPECT_EQ(r.fields.Title, "");
    EXPECT_EQ(r.fields.Path, mp3);

    tagfixtures::Mutagen("from mutagen.id3 import ID3, TIT2, TCON\nt = ID3()\nt.add(TIT2(encoding=1, text='Two'))\n"
                         "t.add(TCON(encoding=1, text='Funk'))\nt.save(sys.argv[1], v1=0)",
                         mp3);
    r.Read(mp3, "MP3");
    EXPECT_EQ(r.fields.TagKind, 2);
    EXPECT_EQ(r.fields.Title, "Two");
    EXPECT_EQ(r.genres.Item(r.fields.GenreItem), "Funk");

    Append(mp3, Id3v1Bytes("One", "Solo", "1987", 255));
    r.Read(mp3, "MP3");
    EXPECT_EQ(r.fields.TagKind, 2);
    EXPECT_EQ(r.fields.Title, "Two");

    MutagenApe(mp3, "Ape");
    r.Read(mp3, "MP3");
    EXPECT_EQ(r.fields.TagKind, 2);
    EXPECT_EQ(r.fields.Title, "Two");
    EXPECT_EQ(r.reader.LastReader(), FormatObject::MPEGaudio);

    // Without ID3v2: APE before ID3v1.
    tagfixtures::Mutagen("from mutagen.id3 import ID3\nID3(sys.argv[1]).delete(sys.argv[1], delete_v1=False)", mp3);
    r.Read(mp3, "MP3");
    EXPECT_EQ(r.fields.TagKind, 0);
    EXPECT_EQ(r.fields.Title, "Ape");
    EXPECT_EQ(r.genres.Item(r.fields.GenreItem), "Jazz");
    tagfixtures::Mutagen("from mutagen.apev2 import APEv2\nAPEv2(sys.argv[1]).delete(sys.argv[1])", mp3);
    r.Read(mp3, "MP3");
    EXPECT_EQ(r.fields.TagKind, 1);
    EXPECT_EQ(r.fields.Title, "One");
    EXPECT_EQ(r.fields.Artist, "Solo");
    EXPECT_EQ(r.fields.Year, "1987");
    EXPECT_EQ(r.fields.GenreItem, 0); // genre 255: the empty item
}

TEST(ReadFileInfo, EveryTypeGivesItsTextAndKind) {
    TempDir dir;
    using streamfixtures::Encode;
    const std::string ff = "ffmpeg";
    auto flac = Encode(dir, "a.flac", {"flac", "-s", "{in}", "-o", "{out}"});
    testsupport::RunOk({"metaflac", "--set-tag=TITLE=Flac", "--set-tag=GENRE=Rock", flac.string()});
    auto ogg = Encode(dir, "a.ogg", {"oggenc", "-Q", "-t", "Vorbis", "{in}", "-o", "{out}"});
    auto wv = Encode(dir, "a.wv", {"wavpack", "-q", "-y", "{in}", "-o", "{out}"});
    MutagenApe(wv, "Pack");
    auto mpc = Encode(dir, "a.mpc", {"mpcenc", "--silent", "{in}", "{out}"});
    Append(mpc, Id3v1Bytes("Muse", "Only v1", "2001", 17));
    auto aac = Encode(dir, "a.aac", {ff, "-v", "error", "-i", "{in}", "-c:a", "aac", "-b:a", "128k", "-f", "adts", "{out}"});
    auto m4a = Encode(dir, "a.m4a", {ff, "-v", "error", "-i", "{in}", "-c:a", "aac", "-metadata", "title=Mp4", "{out}"});
    auto wma = Encode(dir, "a.wma", {ff, "-v", "error", "-i", "{in}", "-c:a", "wmav2", "-b:a", "128k", "-metadata",
                                     "title=Windows", "{out}"});
    auto ac3 = Encode(dir, "a.ac3", {ff, "-v", "error", "-i", "{in}", "-c:a", "ac3", "{out}"});
    auto tta = Encode(dir, "a.tta", {ff, "-v", "error", "-i", "{in}", "-c:a", "tta", "{out}"});
    auto spx = Encode(dir, "a.spx", {"speexenc", "--quiet", "{in}", "{out}"}, 1.0, 1, 16000);
    auto wav = Encode(dir, "a.wav", {"cp", "{in}", "{out}"});
    auto junk = dir / "junk.mp3";
    testsupport::WriteFile(junk, std::string(5000, '\x11'));

    struct Case {
        std::filesystem::path file;
        const char* type;
        const char* info; // a regular expression
        int32_t kind;
        const char* title;
        FormatObject reader;
    };
    const Case cases[] = {
        {flac, "FLAC", R"(Sample:44100 Hz 16 Bit Stereo Ratio:\d+(\.\d\d?)?)", 6, "Flac", FormatObject::FLAC},
        {flac, "FLA", R"(Sample:44100 Hz 16 Bit Stereo Ratio:.*)", 6, "Flac", FormatObject::FLAC},
        {ogg, "OGG", R"(Sample:44100 Hz BitRate:\d+ kbps Stereo)", 16, "Vorbis", FormatObject::OggVorbis},
        {wv, "WV", R"(Sample:44100 Hz 16 bit Stereo Ratio:\d+(\.\d\d?)?)", 8, "Pack", FormatObject::WAVPack},
        {mpc, "MPC", R"(Sample:44100 Hz BitRate:\d+ kbps .*Stereo)", 19, "Muse", FormatObject::MPEGplus},
        {mpc, "MP+", R"(Sample:44100 Hz BitRate:\d+ kbps .*)", 19, "Muse", FormatObject::MPEGplus},
        {aac, "AAC", R"(Sample:44100 Hz BitRate:\d+ kbps Channel:2)", 21, "", FormatObject::AAC},
        {m4a, "M4A", R"(Sample:44100 Hz BitRate:\d[\d.]{2} Kbps  Channel:2)", 24, "Mp4", FormatObject::MP4},
        {m4a, "MP4", R"(Sample:44100 Hz BitRate:.{3} Kbps  Channel:2)", 24, "Mp4", FormatObject::MP4},
        {wma, "WMA", R"(Sample:44100 Hz BitRate:\d+ kbps Stereo)", 15, "Windows", FormatObject::WMA},
        {tta, "TTA", R"(Sample:44100 Hz 16 bit Channel:2 Ratio:\d+(\.\d\d?)?)", 9, "", FormatObject::TTA},
        {ac3, "AC3", R"(Sample:44100 Hz \d+ bit Channel:2 Ratio:\d+(\.\d\d?)?)", -1, "", FormatObject::AC3},
        {spx, "SPX", R"(Sample:16000 Hz \d+ bit Mono Ratio:\d+(\.\d\d?)?)", -1, "", FormatObject::Speex},
        // No reader, a file its reader refuses, a type read by another reader.
        {wav, "WAV", "", -1, "", FormatObject::None},
        {junk, "MP3", "", -1, "", FormatObject::None},
        {ogg, "FLAC", "", -1, "", FormatObject::None},
        {dir / "missing.ape", "APE", "", -1, "", FormatObject::None},
    };
    Reader r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " as " + c.type);
        const std::string info = r.Read(c.file, c.type);
        EXPECT_TRUE(std::regex_match(info, std::regex(c.info))) << info;
        EXPECT_EQ(r.fields.TagKind, c.kind);
        EXPECT_EQ(r.fields.Title, c.title);
        EXPECT_EQ(r.fields.TagPageEnabled, c.kind >= 0);
        EXPECT_EQ(r.reader.LastReader(), c.reader);
    }
    // The MPC's ID3v1 genre 17 is "Rock"; the FLAC's GENRE text is the same item.
    r.Read(mpc, "MPC");
    EXPECT_EQ(r.fields.GenreItem, 18);
    EXPECT_EQ(r.fields.Artist, "Only v1");
    r.Read(flac, "FLAC");
    EXPECT_EQ(r.fields.GenreItem, 18);
}

TEST(ReadFileInfo, MonkeysAudioWithApeTag) {
    auto mac = testsupport::BuildDir() / "bin" / "mac";
    if (!std::filesystem::exists(mac)) GTEST_SKIP() << "mac is not built";
    TempDir dir;
    auto ape = streamfixtures::Encode(dir, "a.ape", {mac.string(), "{in}", "{out}", "-c2000"});
    Reader r;
    EXPECT_TRUE(std::regex_match(r.Read(ape, "APE"), std::regex(R"(Sample:44100 Hz 16 bit Channel:2 Ratio:[\d.]+)")));
    EXPECT_EQ(r.fields.TagKind, 3);
    MutagenApe(ape, "Monkey");
    r.Read(ape, "APE");
    EXPECT_EQ(r.fields.TagKind, 3);
    EXPECT_EQ(r.fields.Title, "Monkey");
    EXPECT_EQ(r.fields.Artist, "Ape Artist");
}

TEST(ReadFileInfo, CueTrackTakesTheSheetValues) {
    Reader r;
    CueSheet& sheet = r.sheets[r.sheets.TakeSlot()];
    r.sheets[0].Performer = "The Band";
    sheet.Title = "Live";
    sheet.Date = "1970";
    sheet.Genre = "Bebop";
    sheet.Comment = "Side A";
    TAudioItem track;
    track.EntryKind = EntryCueTrack;
    track.FileName = "/nowhere/image.flac";
    track.SheetIndex = 0;
    const std::string info = r.reader.ReadFileInfo(track, "FLAC", "Second Song", r.fields);
    EXPECT_EQ(info, "");
    EXPECT_EQ(r.fields.TagKind, kTagKindCueTrack);
    EXPECT_FALSE(r.fields.TagPageEnabled);
    EXPECT_EQ(r.fields.Title, "Second Song");
    EXPECT_EQ(r.fields.Artist, "The Band");
    EXPECT_EQ(r.fields.Album, "Live");
    EXPECT_EQ(r.fields.Year, "1970");
    EXPECT_EQ(r.genres.Item(r.fields.GenreItem), "Bebop");
    EXPECT_EQ(r.fields.Comment, "Side A");

    // A slot outside the table reads empty album values.
    track.SheetIndex = 12;
    r.reader.ReadFileInfo(track, "FLAC", "Lost", r.fields);
    EXPECT_EQ(r.fields.Title, "Lost");
    EXPECT_EQ(r.fields.Artist, "");
    EXPECT_EQ(r.fields.TagKind, kTagKindCueTrack);
}

TEST(ReadFileInfo, GeneralPageFallsBackToTheListText) {
    TempDir dir;
    auto wav = dir / "tone.wav";
    testsupport::MakeSignal(wav, 0.5, 22050, 1);
    auto flac = dir / "tone.flac";
    testsupport::MakeSignal(flac, 0.5, 22050, 1);
    Reader r;
    const RowTexts row{"tone", "WAV", "00:00:00", "22 KB", "list text"};
    GeneralPageFields page = r.reader.GeneralPage(WholeFile(wav), row, r.fields);
    EXPECT_EQ(page.Name, "tone.wav");
    EXPECT_EQ(page.Folder, dir.path().string() + "/");
    EXPECT_EQ(page.Type, "WAV");
    EXPECT_EQ(page.Length, "00:00:00");
    EXPECT_EQ(page.Size, "22 KB");
    EXPECT_EQ(page.Info, "list text");
    page = r.reader.GeneralPage(WholeFile(flac), {"tone", "FLAC", "", "", "list text"}, r.fields);
    EXPECT_EQ(page.Info.rfind("Sample:22050 Hz 16 Bit Mono Ratio:", 0), 0u) << page.Info;
}
