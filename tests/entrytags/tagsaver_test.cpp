// SaveTags for each kind of tag, its failure messages, and the tag transfer
// after a conversion, checked by mutagen, flac -t and the decoded audio.
#include "entrytags/tagsaver.h"
#include "catalogue/cuereader.h"
#include "tags/saferewrite.h"

#include <gtest/gtest.h>

#include "support/testsupport.h"
#include "tags/streamfixtures.h"
#include "tags/tagfixtures.h"
#include "tags/tagreadback.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

using namespace kelvora;
using testsupport::ReadFile;
using testsupport::TempDir;
using tagreadback::SixValues;

namespace {

TAudioItem WholeFile(const std::filesystem::path& file) {
    TAudioItem item;
    item.EntryKind = EntryWholeFile;
    item.FileName = file.string();
    return item;
}

void SetFields(TagSaver& saver, const std::string& title, const std::string& genre) {
    PropertyFields& f = saver.Fields();
    f.Title = title;
    f.Artist = "Artist";
    f.Album = "Album";
    f.Year = "1999";
    f.GenreItem = saver.Genres().IndexOf(genre);
    f.Comment = "Note";
}

bool HasTempFile(const std::filesystem::path& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().string().back() == '~') return true;
    return false;
}

std::string Id3v1Track(const std::filesystem::path& mp3) {
    return tagfixtures::Mutagen("from mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                                "print(t.version, t['TRCK'] if 'TRCK' in t else '-')",
                                mp3);
}

} // namespace

TEST(TransferKind, TargetFormatToKind) {
    struct Case {
        int target;
        const char* output;
        int32_t kind;
    };
    const Case cases[] = {
        {1, "o.wav", -1}, {2, "o.mp3", 2},  {3, "o.wma", 15}, {4, "o.ogg", 16},  {5, "o.ape", 3},
        {6, "o.flac", 6}, {7, "o.wv", 8},   {8, "o.mpc", 18}, {9, "o.aac", 21},  {9, "o.AAC", 21},
        {9, "o.m4a", 24}, {9, "o.mp4", 24}, {9, "aac", 24},   {0, "o.mp3", -1},  {12, "o.mp3", -1},
        {10, "o.opus", 16}, {11, "o.m4a", 24},
    };
    for (const auto& c : cases) EXPECT_EQ(TagSaver::TransferKind(c.target, c.output), c.kind) << c.target << " " << c.output;
}

// Each kind writes the six values into its format's tag; a genre outside the
// table reaches every text tag and becomes "none" (255) in ID3v1.
TEST(SaveTags, EachKindWritesItsTag) {
    TempDir dir;
    using streamfixtures::Encode;
    const std::string ff = "ffmpeg";
    struct Case {
        std::filesystem::path file;
        const char* type;
        int32_t kind;
        bool apeOnly;
        const char* expected;
    };
    const std::string utf = "Caf\xC3\xA9 \xE2\x98\x83"; // "Café ☃"
    const std::string six = "|" + utf + "|Artist|Album|1999|Chiptune|Note";
    auto mp3 = [&](const std::string& name) { return tagfixtures::MakeMp3(dir, name); };
    const std::vector<Case> cases = {
        {mp3("ape.mp3"), "MP3", 0, true, "APEv2"},
        {mp3("v1.mp3"), "MP3", 1, false, "ID3"},
        {mp3("v2.mp3"), "MP3", 2, false, "ID3"},
        {Encode(dir, "a.flac", {"flac", "-s", "{in}", "-o", "{out}"}), "FLAC", 6, false, "VCFLACDict"},
        {Encode(dir, "a.ogg", {"oggenc", "-Q", "{in}", "-o", "{out}"}), "OGG", 16, false, "OggVCommentDict"},
        {Encode(dir, "a.wv", {"wavpack", "-q", "-y", "{in}", "-o", "{out}"}), "WV", 8, false, "APEv2"},
        {Encode(dir, "a.mpc", {"mpcenc", "--silent", "{in}", "{out}"}), "MPC", 18, false, "APEv2"},
        {Encode(dir, "a.aac", {ff, "-v", "error", "-i", "{in}", "-c:a", "aac", "-f", "adts", "{out}"}), "AAC", 21, true,
         "APEv2"},
        {Encode(dir, "a.wma", {ff, "-v", "error", "-i", "{in}", "-c:a", "wmav2", "-b:a", "128k", "{out}"}), "WMA", 15,
         false, "ASFTags"},
        {Encode(dir, "a.m4a", {ff, "-v", "error", "-i", "{in}", "-c:a", "aac", "{out}"}), "M4A", 24, false, "MP4Tags"},
    };
    TagSaver saver;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const auto pcm = testsupport::DecodeS16(c.file);
        saver.ReadFileInfo(WholeFile(c.file), c.type);
        SetFields(saver, c.kind == 1 ? "Caf\xC3\xA9" : utf, "Chiptune");
        const TagSaveResult saved = saver.SaveTags(c.kind, c.file);
        ASSERT_TRUE(saved.Ok) << saved.Message;
        // An MP3 edit writes ID3v2 as well, whichever tag it names.
        if (c.kind == 1)
            EXPECT_EQ(SixValues(c.file), "ID3|Caf\xC3\xA9|Artist|Album|1999|Chiptune|Note");
        else
            EXPECT_EQ(SixValues(c.file, c.apeOnly), c.expected + six);
        EXPECT_EQ(testsupport::DecodeS16(c.file), pcm);
        // Our own reader gives the values back under the same kind.
        saver.ReadFileInfo(WholeFile(c.file), c.type);
        EXPECT_EQ(saver.Fields().TagKind, std::string(c.type) == "MP3" ? 2 : c.kind);
        EXPECT_EQ(saver.Fields().Artist, "Artist");
        EXPECT_EQ(saver.Genres().Item(saver.Fields().GenreItem), "Chiptune");
        EXPECT_FALSE(HasTempFile(dir.path()));
    }
    testsupport::RunOk({"flac", "-t", "-s", (dir / "a.flac").string()});
    const auto tags = tagfixtures::Mutagen("f = mutagen.File(sys.argv[1])\nprint(f.tags['WM/EncodedBy'][0])", dir / "a.wma");
    EXPECT_EQ(tags, "Made by Kelvora (https://kelvora.org)\n");
}

TEST(SaveTags, FailuresNameTheTagAndThePath) {
    TempDir dir;
    auto text = dir / "notes.txt";
    testsupport::WriteFile(text, std::string(4000, 'x'));
    const auto missing = dir / "no" / "such.file";
    struct Case {
        int32_t kind;
        std::filesystem::path file;
        const char* message; // empty: the save succeeds and writes nothing
    };
    const Case cases[] = {
        {0, missing, "Can not save APE tag to: "},   {21, missing, "Can not save APE tag to: "},
        {1, missing, "Can not save ID3V1 tag to: "}, {2, missing, "Can not save ID3V2 tag to: "},
        {17, missing, "Can not save ID3V2 tag to: "}, {6, text, "Can not save FLAC tag to: "},
        {16, text, "Could not save OGG Tag to "},    {15, text, "Could not save WMA Tag to "},
        {24, text, "Can not save MP4 tag to: "},     {-2, text, ""},
        {-1, text, ""},                              {25, text, ""},
    };
    TagSaver saver;
    SetFields(saver, "Title", "Rock");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const TagSaveResult saved = saver.SaveTags(c.kind, c.file);
        EXPECT_EQ(saved.Ok, std::string(c.message).empty());
        EXPECT_EQ(saved.Message, saved.Ok ? "" : c.message + c.file.string());
        EXPECT_EQ(ReadFile(text), std::string(4000, 'x'));
        EXPECT_FALSE(HasTempFile(dir.path()));
    }
}

TEST(TransferTags, WritesNothingWithoutTagsOrWithTheSettingOff) {
    TempDir dir;
    auto source = streamfixtures::Encode(dir, "src.flac", {"flac", "-s", "{in}", "-o", "{out}"});
    testsupport::RunOk({"metaflac", "--set-tag=TITLE=Song", source.string()});
    auto ac3 = streamfixtures::Encode(dir, "src.ac3", {"ffmpeg", "-v", "error", "-i", "{in}", "-c:a", "ac3", "{out}"});
    auto wav = dir / "src.wav";
    testsupport::MakeSignal(wav, 0.5, 44100, 2);
    auto output = tagfixtures::MakeMp3(dir, "out.mp3");
    const std::string before = ReadFile(output);

    TagSaver saver;
    struct Case {
        bool writeTag;
        std::filesystem::path source;
        int target;
    };
    const Case cases[] = {{false, source, 2}, {true, ac3, 2}, {true, wav, 2}, {true, source, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.filename().string());
        EXPECT_TRUE(saver.TransferTags(c.writeTag, c.target, WholeFile(c.source), output).Ok);
        EXPECT_EQ(ReadFile(output), before);
    }
    // The same transfer with the setting on does write.
    ASSERT_TRUE(saver.TransferTags(true, 2, WholeFile(source), output).Ok);
    EXPECT_EQ(SixValues(output), "ID3|Song|||||");
    // no audio byte lost: the ID3v2 tag in front, the ID3v1 tag behind
    const std::string after = ReadFile(output);
    const size_t tagSize = after.size() - before.size() - 128;
    EXPECT_EQ(after.substr(tagSize, before.size()), before);
    EXPECT_EQ(after.substr(after.size() - 128, 7), "TAGSong");
}

// Into an output still under its hidden name, the tags are written in the
// file itself, to the same bytes as a transfer into a placed file, and a
// failure names the file the output is to become.
TEST(TransferTags, StagedOutputGetsTheSameBytesAndMessagesNameTheFinalFile) {
    TempDir dir;
    auto source = streamfixtures::Encode(dir, "src.flac", {"flac", "-s", "{in}", "-o", "{out}"});
    testsupport::RunOk({"metaflac", "--set-tag=TITLE=Song", "--set-tag=ARTIST=Band", source.string()});
    const auto placed = tagfixtures::MakeMp3(dir, "placed.mp3");
    const auto work = dir / ".staged.kelvora-AbC123.mp3";
    std::filesystem::copy_file(placed, work);
    TagSaver saver;
    ASSERT_TRUE(saver.TransferTags(true, 2, WholeFile(source), placed).Ok);
    struct stat before{}, after{};
    ASSERT_EQ(::stat(work.c_str(), &before), 0);
    ASSERT_TRUE(saver.TransferTagsStaged(true, 2, WholeFile(source), work, dir / "staged.mp3").Ok);
    ASSERT_EQ(::stat(work.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // changed in place, not replaced by a copy
    EXPECT_EQ(ReadFile(work), ReadFile(placed));
    EXPECT_EQ(SixValues(work), "ID3|Song|Band||||");
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(e.path() == work || e.path().filename().string().find(".kelvora-") == std::string::npos)
            << e.path();
    // Once the transfer is over the file is an ordinary one again.
    EXPECT_FALSE(SafeRewrite::IsWorkingCopy(work));

    const TagSaveResult failed =
        saver.TransferTagsStaged(true, 2, WholeFile(source), dir / "gone" / ".x.kelvora-AbC123.mp3", dir / "x.mp3");
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Message, "Can not save ID3V2 tag to: " + (dir / "x.mp3").string());
}

// A transfer within one format carries what the source's tag holds beyond the
// six values; into another format, nothing that an earlier read of some
// other file left in the target's objects reaches the output.
TEST(TransferTags, OtherTagContentsComeOnlyFromTheSource) {
    TempDir dir;
    auto tagged = tagfixtures::MakeMp3(dir, "tagged.mp3");
    tagfixtures::Mutagen("from mutagen.id3 import ID3, TIT2, TRCK\nt = ID3()\nt.add(TIT2(encoding=0, text='Old'))\n"
                         "t.add(TRCK(encoding=0, text='7'))\nt.save(sys.argv[1], v1=2)\n"
                         "t = ID3(sys.argv[1])\nt.delete(sys.argv[1], delete_v1=False, delete_v2=True)",
                         tagged);
    ASSERT_EQ(Id3v1Track(tagged), "(1, 1) 7\n");
    auto flac = streamfixtures::Encode(dir, "src.flac", {"flac", "-s", "{in}", "-o", "{out}"});
    testsupport::RunOk({"metaflac", "--set-tag=TITLE=Fresh", "--set-tag=MOOD=calm", flac.string()});

    TagSaver saver;
    // MP3 to MP3: the source's ID3v1 track number comes along.
    auto sameFormat = tagfixtures::MakeMp3(dir, "same.mp3");
    ASSERT_TRUE(saver.TransferTags(true, 2, WholeFile(tagged), sameFormat).Ok);
    EXPECT_EQ(Id3v1Track(sameFormat), "(2, 3, 0) 7\n");
    EXPECT_EQ(SixValues(sameFormat), "ID3|Old|||||");

    // The MP3 objects still hold track 7; a FLAC source's output must not get it.
    saver.ReadFileInfo(WholeFile(tagged), "MP3");
    auto otherFormat = tagfixtures::MakeMp3(dir, "other.mp3");
    ASSERT_TRUE(saver.TransferTags(true, 2, WholeFile(flac), otherFormat).Ok);
    EXPECT_EQ(Id3v1Track(otherFormat), "(2, 3, 0) -\n");
    EXPECT_EQ(SixValues(otherFormat), "ID3|Fresh|||||");

    // FLAC to FLAC keeps the source's other comments; an untagged MP3 into a
    // FLAC writes a comment block with none of the six.
    auto flacOut = streamfixtures::Encode(dir, "out.flac", {"flac", "-s", "{in}", "-o", "{out}"});
    ASSERT_TRUE(saver.TransferTags(true, 6, WholeFile(flac), flacOut).Ok);
    EXPECT_EQ(tagfixtures::Mutagen("f = mutagen.File(sys.argv[1])\nprint(f['TITLE'], f['MOOD'])", flacOut),
              "['Fresh'] ['calm']\n");
    auto untagged = tagfixtures::MakeMp3(dir, "untagged.mp3");
    auto flacOut2 = streamfixtures::Encode(dir, "out2.flac", {"flac", "-s", "{in}", "-o", "{out}"});
    ASSERT_TRUE(saver.TransferTags(true, 6, WholeFile(untagged), flacOut2).Ok);
    EXPECT_EQ(tagfixtures::Mutagen("f = mutagen.File(sys.argv[1])\nprint(sorted(f.tags.keys()))", flacOut2), "[]\n");
    testsupport::RunOk({"flac", "-t", "-s", flacOut.string(), flacOut2.string()});
}

TEST(TransferTags, CueTrackCarriesTheSheetValues) {
    TempDir dir;
    CueSheetTable sheets;
    CueSheet& sheet = sheets[sheets.TakeSlot()];
    sheet.Performer = "The Band";
    sheet.Title = "Live";
    sheet.Date = "1970";
    sheet.Genre = "Jazz";
    sheet.Comment = "Side A";
    // Two tracks that start within the same second and last as long.
    sheet.TrackCount = 3;
    sheet.Tracks[0] = {"", "First", "", "", "00:00:00", 0, 95, "", 1, 0, "", "", ""};
    sheet.Tracks[1] = {"", "Second", "", "", "01:35:00", 95, 0, "", 2, 0, "", "", ""};
    sheet.Tracks[2] = {"", "Third", "", "", "01:35:40", 95, 0, "", 3, 0, "", "", ""};
    TAudioItem track;
    track.EntryKind = EntryCueTrack;
    track.FileName = (dir / "image.flac").string();
    track.SheetIndex = 0;
    track.TrackStart = 95;
    track.TrackLength = 0;
    track.TrackStartFrames = 95 * 75 + 40;
    track.TrackLengthFrames = 20;

    TagSaver saver(&sheets);
    auto output = tagfixtures::MakeMp3(dir, "track.mp3");
    ASSERT_TRUE(saver.TransferTags(true, 2, track, output).Ok);
    EXPECT_EQ(SixValues(output), "ID3|Third|The Band|Live|1970|Jazz|Side A");

    // The list's own caption wins when the owner gives it.
    saver.CaptionOf = [](const TAudioItem&) { return std::string("Row Caption"); };
    ASSERT_TRUE(saver.TransferTags(true, 2, track, output).Ok);
    EXPECT_EQ(SixValues(output), "ID3|Row Caption|The Band|Live|1970|Jazz|Side A");
}

// An MP3 with ID3v2, APE, a Lyrics3 block and ID3v1 (the layout of common
// taggers): an edit reaches every tag, each keeps what it does not change,
// the Lyrics3 block stays in front of the ID3v1 tag, no audio is touched.
TEST(SaveTags, EditUpdatesEveryTagTheFileCarries) {
    TempDir dir;
    auto mp3 = tagfixtures::MakeMp3(dir, "all.mp3");
    const auto pcm = testsupport::DecodeS16(mp3);
    tagfixtures::Mutagen("from mutagen.id3 import ID3, TIT2, TPE1, TXXX\nt = ID3()\n"
                         "t.add(TIT2(encoding=3, text='Old'))\nt.add(TPE1(encoding=3, text='Band'))\n"
                         "t.add(TXXX(encoding=3, desc='MOOD', text='calm'))\nt.save(sys.argv[1], v1=0, v2_version=4)",
                         mp3);
    TAPETag ape;
    ape.SetValue("Title", "Old");
    ape.SetValue("Custom", "keep me");
    const std::string lyricsFields = "IND00002" "10" "LYR00005hello";
    const std::string lyrics = "LYRICSBEGIN" + lyricsFields +
                               [&] { char b[8]; std::snprintf(b, sizeof b, "%06zu", 11 + lyricsFields.size()); return std::string(b); }() +
                               "LYRICS200";
    std::string v1(128, '\0');
    v1.replace(0, 6, "TAGOld");
    v1[127] = static_cast<char>(255);
    testsupport::WriteFile(mp3, ReadFile(mp3) + ape.Render() + lyrics + v1);

    TagSaver saver;
    saver.ReadFileInfo(WholeFile(mp3), "MP3");
    ASSERT_EQ(saver.Fields().TagKind, 2);
    EXPECT_EQ(saver.Fields().Title, "Old");
    saver.Fields().Title = "\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84"; // 新しい
    ASSERT_TRUE(saver.SaveTags(2, mp3).Ok);

    EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                                   "print(t.version[1], t['TIT2'].text[0], t['TPE1'].text[0], t['TXXX:MOOD'].text[0])",
                                   mp3),
              "4 \xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84 Band calm\n");
    EXPECT_EQ(tagfixtures::Mutagen("from mutagen.apev2 import APEv2\nt = APEv2(sys.argv[1])\n"
                                   "print(t['Title'], t['Custom'], t['Artist'])",
                                   mp3),
              "\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84 keep me Band\n");
    const std::string bytes = ReadFile(mp3);
    EXPECT_EQ(bytes.substr(bytes.size() - 128, 6), "TAG???");
    EXPECT_EQ(bytes.substr(bytes.size() - 128 - lyrics.size(), lyrics.size()), lyrics);
    EXPECT_EQ(testsupport::DecodeS16(mp3), pcm);
    // A second edit finds the same layout again: one tag of each kind.
    saver.ReadFileInfo(WholeFile(mp3), "MP3");
    saver.Fields().Title = "Again";
    ASSERT_TRUE(saver.SaveTags(saver.Fields().TagKind, mp3).Ok);
    EXPECT_EQ(ReadFile(mp3).size(), bytes.size() - 9 + 5);
    EXPECT_EQ(SixValues(mp3, true), "APEv2|Again|Band||||");
}

// A title edit of a WMA file keeps every other attribute as it was,
// long values included.
TEST(SaveTags, WmaEditKeepsTheOtherAttributes) {
    TempDir dir;
    auto wma = streamfixtures::Encode(dir, "a.wma", {"ffmpeg", "-v", "error", "-i", "{in}", "-c:a", "wmav2", "-b:a",
                                                     "128k", "{out}"});
    // (TagLib writes the content description object with its empty Rating.)
    const std::string readAll = "from mutagen.asf import ASF\nf = ASF(sys.argv[1])\n"
                                "print(sorted((k, str(v[0])) for k, v in f.tags.items() if k not in "
                                "('Title', 'WM/EncodedBy', 'WM/Genre', 'WM/Year', 'WM/AlbumTitle', 'Author', "
                                "'Description') and not (k == 'Rating' and not str(v[0]))))";
    tagfixtures::Mutagen("from mutagen.asf import ASF\nf = ASF(sys.argv[1])\nf['Title'] = ['Old']\n"
                         "f['WM/Composer'] = ['Composer']\nf['WM/TrackNumber'] = ['7']\nf['WM/URL'] = ['http://x']\n"
                         "f['WM/Lyrics'] = ['la ' * 200]\nf['Copyright'] = ['(c) me']\nf['WM/Mood'] = ['calm']\n"
                         "f['WM/AlbumArtist'] = ['" + std::string(300, 'a') + "']\nf.save()",
                         wma);
    const std::string before = tagfixtures::Mutagen(readAll, wma);
    TagSaver saver;
    saver.ReadFileInfo(WholeFile(wma), "WMA");
    ASSERT_EQ(saver.Fields().TagKind, 15);
    EXPECT_EQ(saver.Fields().Track, 7);
    EXPECT_EQ(saver.Fields().Composer, "Composer");
    saver.Fields().Title = "New";
    ASSERT_TRUE(saver.SaveTags(15, wma).Ok);
    EXPECT_EQ(tagfixtures::Mutagen(readAll, wma), before);
    EXPECT_EQ(tagfixtures::Mutagen("from mutagen.asf import ASF\nprint(ASF(sys.argv[1])['Title'][0])", wma), "New\n");
}

// A CUE track carries its sheet's data: its number and the total, its own
// performer (a compilation), the disc's performer as album artist, the
// quoted genre whole.
TEST(TransferTags, CueTrackCarriesTheWholeSheet) {
    TempDir dir;
    CueSheetTable sheets;
    const int slot = sheets.TakeSlot();
    ASSERT_EQ(ReadCueText("REM GENRE \"Hard Rock\"\nREM DATE 1999\nREM COMMENT \"ripped with care\"\n"
                          "PERFORMER \"Various\"\nTITLE \"Hits\"\nFILE \"a.wav\" WAVE\n"
                          "TRACK 01 AUDIO\nTITLE \"One\"\nPERFORMER \"Singer\"\nINDEX 01 00:00:00\n"
                          "TRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 01 00:02:00\n",
                          true, sheets[slot]),
              CueParse::Ok);
    TAudioItem track;
    track.EntryKind = EntryCueTrack;
    track.FileName = (dir / "a.wav").string();
    track.SheetIndex = slot;
    track.SheetTrack = 0;
    track.TrackNumber = 1;
    TagSaver saver(&sheets);
    saver.CaptionOf = [](const TAudioItem&) { return std::string("One"); };
    auto mp3 = tagfixtures::MakeMp3(dir, "one.mp3");
    ASSERT_TRUE(saver.TransferTags(true, 2, track, mp3).Ok);
    EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                                   "print('|'.join(str(t[k]) for k in ['TIT2', 'TPE1', 'TALB', 'TPE2', 'TRCK', 'TCON', "
                                   "'TDRC', 'COMM::eng']))",
                                   mp3),
              "One|Singer|Hits|Various|1/2|Hard Rock|1999|ripped with care\n");
    auto flac = streamfixtures::Encode(dir, "two.flac", {"flac", "-s", "{in}", "-o", "{out}"});
    track.SheetTrack = 1;
    track.TrackNumber = 2;
    saver.CaptionOf = [](const TAudioItem&) { return std::string("Two"); };
    ASSERT_TRUE(saver.TransferTags(true, 6, track, flac).Ok);
    EXPECT_EQ(tagfixtures::Mutagen("f = mutagen.File(sys.argv[1])\nprint('|'.join(f[k][0] for k in ['title', 'artist', "
                                   "'album', 'albumartist', 'tracknumber', 'tracktotal', 'genre']))",
                                   flac),
              "Two|Various|Hits|Various|2|2|Hard Rock\n");
}

// MP3 tags as mutagen writes them: the edits that meet them replace what
// the edit stands for, and keep what the tag holds beside it.
TEST(SaveTags, YearEditReplacesEveryYearFrame) {
    TempDir dir;
    struct Case {
        int version;
        const char* frames; // mutagen frames beside the title
    } cases[] = {
        {3, "TDRC(encoding=0, text='2001')"}, // mutagen keeps a TDRC it is given in a 2.3 tag
        {3, "TYER(encoding=0, text='2001'), TDRC(encoding=0, text='2001-05-04')"},
        {4, "TDRC(encoding=0, text='2001'), TYER(encoding=0, text='2001')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        auto mp3 = tagfixtures::MakeMp3(dir, "year.mp3");
        tagfixtures::Mutagen(std::string("from mutagen.id3 import ID3, TIT2, TDRC, TYER\nt = ID3()\n"
                                         "for f in [TIT2(encoding=0, text='Song'), ") +
                                 c.frames + "]: t.add(f)\nt.save(sys.argv[1], v1=0, v2_version=" +
                                 std::to_string(c.version) + ")",
                             mp3);
        TagSaver saver;
        saver.ReadFileInfo(WholeFile(mp3), "MP3");
        ASSERT_EQ(saver.Fields().Year, "2001");
        saver.Fields().Year = "1999";
        ASSERT_TRUE(saver.SaveTags(saver.Fields().TagKind, mp3).Ok);
        // Untranslated: the frames as they are in the file.
        EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\nt = ID3(sys.argv[1], translate=False)\n"
                                       "print(t.version[1], [(f.FrameID, str(f)) for f in t.getall('TYER') + t.getall('TDRC')])",
                                       mp3),
                  std::to_string(c.version) + (c.version == 4 ? " [('TDRC', '1999')]\n" : " [('TYER', '1999')]\n"));
        EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\nprint(ID3(sys.argv[1])['TDRC'])", mp3), "1999\n");
        saver.ReadFileInfo(WholeFile(mp3), "MP3");
        EXPECT_EQ(saver.Fields().Year, "1999");
        EXPECT_EQ(saver.Fields().Title, "Song");
    }
}

TEST(SaveTags, Id3v1TakesTheMainComment) {
    TempDir dir;
    struct Case {
        const char* comments; // mutagen COMM frames, in file order
        const char* shown;
    } cases[] = {
        {"('deu', 'note', 'Notiz'), ('fra', '', 'Bonjour'), ('eng', '', 'Hello'), ('eng', 'iTunNORM', ' 0000')", "Hello"},
        {"('deu', 'note', 'Notiz'), ('fra', '', 'Bonjour')", "Bonjour"},
        {"('deu', 'note', 'Notiz')", "Notiz"}, // no main comment: the only one there is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comments);
        auto mp3 = tagfixtures::MakeMp3(dir, "comm.mp3");
        tagfixtures::Mutagen(std::string("from mutagen.id3 import ID3, TIT2, COMM\nt = ID3()\n"
                                         "t.add(TIT2(encoding=3, text='Song'))\nfor l, d, x in [") +
                                 c.comments + "]: t.add(COMM(encoding=3, lang=l, desc=d, text=x))\n"
                                 "t.save(sys.argv[1], v1=0, v2_version=4)",
                             mp3);
        TagSaver saver;
        saver.ReadFileInfo(WholeFile(mp3), "MP3");
        EXPECT_EQ(saver.Fields().Comment, c.shown);
        saver.Fields().Title = "Edited";
        ASSERT_TRUE(saver.SaveTags(saver.Fields().TagKind, mp3).Ok);
        const std::string bytes = ReadFile(mp3);
        const std::string v1 = bytes.substr(bytes.size() - 128);
        ASSERT_EQ(v1.substr(0, 3), "TAG");
        EXPECT_EQ(v1.substr(97, std::string(c.shown).size() + 1), c.shown + std::string(1, '\0'));
        // The ID3v2 comments were not touched by a title edit.
        EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\n"
                                       "print(len(ID3(sys.argv[1], load_v1=False).getall('COMM')))", mp3),
                  std::to_string(std::count(c.comments, c.comments + std::strlen(c.comments), '(')) + "\n");
    }
    // A comment edit replaces the main comments and keeps the described ones.
    auto mp3 = dir / "comm.mp3";
    TagSaver saver;
    saver.ReadFileInfo(WholeFile(mp3), "MP3");
    saver.Fields().Comment = "New";
    ASSERT_TRUE(saver.SaveTags(saver.Fields().TagKind, mp3).Ok);
    EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\n"
                                   "print(sorted((f.lang, f.desc, str(f)) for f in ID3(sys.argv[1], load_v1=False).getall('COMM')))", mp3),
              "[('deu', 'note', 'Notiz'), ('eng', '', 'New')]\n");
}

// APEv2, then Lyrics3 v2, then ID3v1 at the end of an MP3: an edit keeps the
// Lyrics3 block where it was, with the fields it does not change (one this
// program does not know among them) byte for byte.
TEST(SaveTags, Lyrics3BlockBetweenApeAndId3v1StaysInPlace) {
    TempDir dir;
    auto mp3 = tagfixtures::MakeMp3(dir, "lyrics.mp3");
    const auto pcm = testsupport::DecodeS16(mp3);
    const std::string artist = "An artist whose name runs past thirty"; // longer than ID3v1 holds: EAR
    tagfixtures::Mutagen("from mutagen.apev2 import APEv2\nt = APEv2()\nt['Title'] = 'Ape title'\n"
                         "t['Artist'] = '" + artist + "'\nt['MP3GAIN_MINMAX'] = '000,179'\nt.save(sys.argv[1])",
                         mp3);
    auto field = [](const std::string& id, const std::string& value) {
        char length[8];
        std::snprintf(length, sizeof length, "%05zu", value.size());
        return id + length + value;
    };
    const std::string fields = field("IND", "11") + field("XYZ", "kept as it is") + field("AUT", "Auth") +
                               field("EAR", artist) + field("LYR", "[00:01]Hey!\r\n[00:02]Ho");
    char size[8];
    std::snprintf(size, sizeof size, "%06zu", 11 + fields.size());
    const std::string lyrics = "LYRICSBEGIN" + fields + size + "LYRICS200";
    std::string v1(128, '\0');
    v1.replace(0, 12, "TAGApe title");
    v1.replace(33, 30, artist.substr(0, 30));
    v1[127] = static_cast<char>(255);
    testsupport::WriteFile(mp3, ReadFile(mp3) + lyrics + v1);

    TagSaver saver;
    saver.ReadFileInfo(WholeFile(mp3), "MP3");
    ASSERT_EQ(saver.Fields().Title, "Ape title");
    saver.Fields().Title = "New title";
    ASSERT_TRUE(saver.SaveTags(saver.Fields().TagKind, mp3).Ok);
    std::string bytes = ReadFile(mp3);
    EXPECT_EQ(bytes.substr(bytes.size() - 128, 12), "TAGNew title");
    EXPECT_EQ(bytes.substr(bytes.size() - 128 - lyrics.size(), lyrics.size()), lyrics);
    EXPECT_EQ(tagfixtures::Mutagen("from mutagen.apev2 import APEv2\nt = APEv2(sys.argv[1])\n"
                                   "print(t['Title'], t['MP3GAIN_MINMAX'])",
                                   mp3),
              "New title 000,179\n");
    EXPECT_EQ(testsupport::DecodeS16(mp3), pcm);
    // An artist edit changes the block's artist field alone.
    saver.ReadFileInfo(WholeFile(mp3), "MP3");
    EXPECT_EQ(saver.Fields().Artist, artist);
    saver.Fields().Artist = "Short";
    ASSERT_TRUE(saver.SaveTags(saver.Fields().TagKind, mp3).Ok);
    bytes = ReadFile(mp3);
    const size_t begin = bytes.find("LYRICSBEGIN");
    ASSERT_NE(begin, std::string::npos);
    EXPECT_GT(begin, bytes.find("APETAGEX"));
    EXPECT_EQ(bytes.substr(begin, bytes.size() - 128 - begin),
              [&] {
                  const std::string kept = field("IND", "11") + field("XYZ", "kept as it is") + field("AUT", "Auth") +
                                           field("LYR", "[00:01]Hey!\r\n[00:02]Ho");
                  char n[8];
                  std::snprintf(n, sizeof n, "%06zu", 11 + kept.size());
                  return "LYRICSBEGIN" + kept + n + "LYRICS200";
              }());
    EXPECT_EQ(testsupport::DecodeS16(mp3), pcm);
}

// The dialog shows the first artist and genre: an edit of one replaces all
// of its values, and a save that leaves it keeps them all.
TEST(SaveTags, EditedArtistOrGenreReplacesAllItsValues) {
    TempDir dir;
    auto flac = dir / "several.flac";
    testsupport::MakeSignal(flac, 0.5, 44100, 2);
    testsupport::RunOk({"metaflac", "--remove-all-tags", "--set-tag=ARTIST=Alpha", "--set-tag=ARTIST=Beta",
                        "--set-tag=GENRE=Rock", "--set-tag=GENRE=Jazz", flac.string()});
    const std::string lists = "f = mutagen.File(sys.argv[1])\nprint(f['artist'], f['genre'], f.get('title'))";
    TagSaver saver;
    saver.ReadFileInfo(WholeFile(flac), "FLAC");
    saver.Fields().Title = "Kept lists";
    ASSERT_TRUE(saver.SaveTags(6, flac).Ok);
    EXPECT_EQ(tagfixtures::Mutagen(lists, flac), "['Alpha', 'Beta'] ['Rock', 'Jazz'] ['Kept lists']\n");
    saver.ReadFileInfo(WholeFile(flac), "FLAC");
    saver.Fields().Artist = "Gamma";
    ASSERT_TRUE(saver.SaveTags(6, flac).Ok);
    EXPECT_EQ(tagfixtures::Mutagen(lists, flac), "['Gamma'] ['Rock', 'Jazz'] ['Kept lists']\n");
    saver.ReadFileInfo(WholeFile(flac), "FLAC");
    saver.Fields().GenreItem = saver.Genres().IndexOf("Pop");
    ASSERT_TRUE(saver.SaveTags(6, flac).Ok);
    EXPECT_EQ(tagfixtures::Mutagen(lists, flac), "['Gamma'] ['Pop'] ['Kept lists']\n");
}

// A save cancelled before it changed the file leaves the file byte for byte
// as it was and no copy beside it, for a tag that grows (the file is
// rewritten), for several tags written together, and for a change in place.
TEST(SaveTags, ACancelledSaveLeavesTheFileAndNoCopy) {
    TempDir dir;
    using streamfixtures::Encode;
    struct Case {
        std::filesystem::path file;
        const char* type;
        int32_t kind;
        std::string title;
    };
    const std::string grows(5000, 'T');
    const std::vector<Case> cases = {
        {Encode(dir, "a.flac", {"flac", "-s", "{in}", "-o", "{out}"}), "FLAC", 6, grows},
        {tagfixtures::MakeMp3(dir, "a.mp3"), "MP3", 0, grows},
        {Encode(dir, "a.ogg", {"oggenc", "-Q", "{in}", "-o", "{out}"}), "OGG", 16, grows},
        {Encode(dir, "a.m4a", {"ffmpeg", "-v", "error", "-i", "{in}", "-c:a", "aac", "{out}"}), "M4A", 24, grows},
        {Encode(dir, "b.flac", {"flac", "-s", "{in}", "-o", "{out}"}), "FLAC", 6, "T"},
    };
    auto names = [&dir] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    };
    TagSaver saver;
    std::atomic<bool> cancel{true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const std::string before = ReadFile(c.file);
        const std::vector<std::string> files = names();
        saver.ReadFileInfo(WholeFile(c.file), c.type);
        SetFields(saver, c.title, "Rock");
        SaveCancel scope(cancel);
        const TagSaveResult saved = saver.SaveTags(c.kind, c.file);
        EXPECT_FALSE(saved.Ok);
        EXPECT_TRUE(SaveCancel::Now());
        EXPECT_EQ(ReadFile(c.file), before);
        EXPECT_EQ(names(), files);
    }
    // Without the cancel the same save goes through.
    saver.ReadFileInfo(WholeFile(cases[0].file), "FLAC");
    SetFields(saver, grows, "Rock");
    std::atomic<bool> go{false};
    SaveCancel scope(go);
    EXPECT_TRUE(saver.SaveTags(6, cases[0].file).Ok);
    EXPECT_EQ(tagreadback::SixValues(cases[0].file).substr(0, 16), "VCFLACDict|TTTTT");
}
