// kelvora-cli tags, and the tags a conversion carries into every output.
#include "support/testsupport.h"
#include "tags/tagfixtures.h"
#include "tags/tagreadback.h"

#include <gtest/gtest.h>

#include <sstream>

using testsupport::ReadFile;
using testsupport::TempDir;
using tagreadback::SixValues;

namespace {

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }

bool HaveTool(const char* name) { return std::filesystem::exists(testsupport::BuildDir() / "bin" / name); }

// A tagged FLAC source.
std::filesystem::path TaggedFlac(const TempDir& dir, const std::string& name) {
    auto flac = dir / name;
    testsupport::MakeSignal(flac, 1.0, 44100, 2);
    // sox leaves a COMMENT of its own in the file.
    testsupport::RunOk({"metaflac", "--remove-tag=COMMENT", "--set-tag=TITLE=Caf\xC3\xA9", "--set-tag=ARTIST=Artist",
                        "--set-tag=ALBUM=Album", "--set-tag=DATE=1999", "--set-tag=GENRE=Rock", "--set-tag=COMMENT=Note",
                        flac.string()});
    return flac;
}

// Cuts the file's last metadata block short: it claims 16 MB it does not have.
void DamageLastFlacBlock(const std::filesystem::path& flac) {
    std::string bytes = ReadFile(flac);
    size_t at = 4;
    while (at + 4 <= bytes.size() && !(static_cast<unsigned char>(bytes[at]) & 0x80)) {
        const size_t length = (size_t(uint8_t(bytes[at + 1])) << 16) | (size_t(uint8_t(bytes[at + 2])) << 8) |
                              uint8_t(bytes[at + 3]);
        at += 4 + length;
    }
    ASSERT_LT(at + 4, bytes.size());
    bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = '\xFF';
    testsupport::WriteFile(flac, bytes);
}

} // namespace

TEST(TagsCli, ConversionCarriesTheSixValuesIntoEveryFormat) {
    TempDir dir;
    auto source = TaggedFlac(dir, "song.flac");
    auto defaults = dir / "kelv.ini"; // empty: every default (write tags on, AAC as .aac)
    testsupport::WriteFile(defaults, "");
    auto m4a = dir / "m4a.ini";
    testsupport::WriteFile(m4a, "[aac]\nformat=2\n");
    auto off = dir / "off.ini";
    testsupport::WriteFile(off, "[output]\nwritetag=0\n[aac]\nformat=2\n");

    struct Case {
        const char* target;
        const char* ext;
        const char* tag; // the tag class mutagen finds
        bool apeOnly;
    };
    const Case cases[] = {
        {"mp3", ".mp3", "ID3", false},     {"ogg", ".ogg", "OggVCommentDict", false},
        {"flac", ".flac", "VCFLACDict", false}, {"ape", ".ape", "APEv2", false},
        {"wavpack", ".wv", "APEv2", false}, {"mpc", ".mpc", "APEv2", false},
        {"aac", ".aac", "APEv2", true},    {"aac", ".m4a", "MP4Tags", false},
        {"wma", ".wma", "ASFTags", false}, {"wav", ".wav", "NoneType", false},
    };
    const std::string six = "|Caf\xC3\xA9|Artist|Album|1999|Rock|Note";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + c.ext);
        if (std::string(c.target) == "ape" && !HaveTool("mac")) continue;
        const bool isM4a = std::string(c.ext) == ".m4a";
        for (bool writeTag : {true, false}) {
            auto out = dir / (writeTag ? "on" : "off");
            auto settings = writeTag ? (isM4a ? m4a : defaults) : off;
            if (!writeTag && std::string(c.ext) == ".aac") continue; // the off settings make .m4a
            auto r = testsupport::Run({Cli(), "convert", "--to", c.target, "--out", out.string(), "--settings",
                                       settings.string(), source.string()});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const auto file = out / (std::string("song") + c.ext);
            ASSERT_TRUE(std::filesystem::exists(file));
            const std::string values = SixValues(file, c.apeOnly);
            if (writeTag && std::string(c.target) != "wav") {
                EXPECT_EQ(values, c.tag + six);
            } else {
                // Whatever the encoder writes itself, none of the six is there.
                ASSERT_NE(values.find('|'), std::string::npos) << values;
                EXPECT_EQ(values.substr(values.find('|')), "||||||") << values;
            }
            EXPECT_GT(testsupport::DecodeS16(file).size(), 40000u);
        }
    }
}

TEST(TagsCli, CueTracksCarryTheirTitleAndTheSheetValues) {
    TempDir dir;
    testsupport::MakeSignal(dir / "image.flac", 3.0, 44100, 2);
    testsupport::WriteFile(dir / "album.cue", "REM GENRE Jazz\nREM DATE 1970\nREM COMMENT \"Side A\"\n"
                                              "PERFORMER \"The Band\"\nTITLE \"Live\"\nFILE \"image.flac\" WAVE\n"
                                              "  TRACK 01 AUDIO\n    TITLE \"Opening\"\n    INDEX 01 00:00:00\n"
                                              "  TRACK 02 AUDIO\n    TITLE \"Closing\"\n    INDEX 01 00:01:40\n");
    testsupport::WriteFile(dir / "kelv.ini", "");
    auto r = testsupport::Run({Cli(), "convert", "--to", "mp3", "--out", (dir / "out").string(), "--settings",
                               (dir / "kelv.ini").string(), (dir / "album.cue").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> outputs;
    std::stringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) outputs.push_back(line);
    ASSERT_EQ(outputs.size(), 2u) << r.out;
    EXPECT_EQ(SixValues(outputs[0]), "ID3|Opening|The Band|Live|1970|Jazz|Side A");
    EXPECT_EQ(SixValues(outputs[1]), "ID3|Closing|The Band|Live|1970|Jazz|Side A");
}

TEST(TagsCli, ListsOneLinePerFile) {
    TempDir dir;
    auto flac = TaggedFlac(dir, "a.flac");
    testsupport::RunOk({"metaflac", "--remove-tag=COMMENT", "--set-tag=COMMENT=two\tparts\nand a \\", flac.string()});
    auto wav = dir / "b.wav";
    testsupport::MakeSignal(wav, 0.5, 44100, 1);
    auto r = testsupport::Run({Cli(), "tags", flac.string(), wav.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string first = r.out.substr(0, r.out.find('\n'));
    EXPECT_EQ(first.rfind("Sample:44100 Hz 16 Bit Stereo Ratio:", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.find('\t')),
              "\t6\tCaf\xC3\xA9\tArtist\tAlbum\t1999\tRock\ttwo\\tparts\\nand a \\\\\t\t\t\t\t");
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), "\t-1\t\t\t\t\t\t\t\t\t\t\t\n");

    r = testsupport::Run({Cli(), "tags", (dir / "missing.mp3").string(), wav.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "\t-1\t\t\t\t\t\t\t\t\t\t\t\n");
    EXPECT_NE(r.err.find("missing.mp3"), std::string::npos);

    EXPECT_EQ(testsupport::Run({Cli(), "tags"}).exitCode, 2);
    EXPECT_EQ(testsupport::Run({Cli(), "tags", "--bogus", "x", wav.string()}).exitCode, 2);
    EXPECT_EQ(testsupport::Run({Cli(), "tags", wav.string(), "--title"}).exitCode, 2);
}

TEST(TagsCli, EditsReplaceOnlyTheValuesGiven) {
    TempDir dir;
    auto mp3 = tagfixtures::MakeMp3(dir, "a.mp3");
    auto flac = TaggedFlac(dir, "a.flac");
    auto r = testsupport::Run({Cli(), "tags", "--artist", "Someone", "--year", "2024", "--genre", "Jazz", mp3.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = testsupport::Run({Cli(), "tags", "--title", "New; $(rm -rf /)", "--", mp3.string(), flac.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(SixValues(mp3), "ID3|New; $(rm -rf /)|Someone||2024|Jazz|");
    EXPECT_EQ(SixValues(flac), "VCFLACDict|New; $(rm -rf /)|Artist|Album|1999|Rock|Note");
    testsupport::RunOk({"flac", "-t", "-s", flac.string()});

    // A genre outside the table: text in FLAC and ID3v2, none (255) in ID3v1.
    r = testsupport::Run({Cli(), "tags", "--genre", "Chiptune", mp3.string(), flac.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(SixValues(mp3), "ID3|New; $(rm -rf /)|Someone||2024|Chiptune|");
    const std::string bytes = ReadFile(mp3);
    EXPECT_EQ(bytes.substr(bytes.size() - 128, 3), "TAG");
    EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 255);
    EXPECT_EQ(SixValues(flac), "VCFLACDict|New; $(rm -rf /)|Artist|Album|1999|Chiptune|Note");
}

TEST(TagsCli, RefusedAndFailedSavesSaySoAndLeaveTheFile) {
    TempDir dir;
    auto wav = dir / "a.wav";
    testsupport::MakeSignal(wav, 0.5, 44100, 1);
    auto damaged = TaggedFlac(dir, "damaged.flac");
    DamageLastFlacBlock(damaged);
    auto good = TaggedFlac(dir, "good.flac");
    const std::string wavBytes = ReadFile(wav), damagedBytes = ReadFile(damaged);

    auto r = testsupport::Run({Cli(), "tags", "--title", "X", wav.string(), damaged.string(), good.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(wav.string() + ": no editable tag\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Can not save FLAC tag to: " + damaged.string() + ". the metadata blocks of the file are damaged\n"),
              std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(wav), wavBytes);
    EXPECT_EQ(ReadFile(damaged), damagedBytes);
    // The other files are still saved.
    EXPECT_EQ(SixValues(good), "VCFLACDict|X|Artist|Album|1999|Rock|Note");
}

// The extended fields: printed after the six, edited by their own flags; an
// MP3 edit in any script reaches its ID3v2 tag (and its ID3v1 as far as
// that can hold it).
TEST(TagsCli, ExtendedFieldsAndCover) {
    TempDir dir;
    auto mp3 = tagfixtures::MakeMp3(dir, "a.mp3");
    auto flac = TaggedFlac(dir, "a.flac");
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'p');
    testsupport::WriteFile(dir / "cover.png", png);
    testsupport::WriteFile(dir / "notes.txt", "not a picture");
    const std::string title = "\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84"; // 新しい
    auto r = testsupport::Run({Cli(), "tags", "--title", title, "--track", "3/12", "--disc", "1/2", "--album-artist",
                               "Various", "--composer", "Someone", "--cover", (dir / "cover.png").string(),
                               mp3.string(), flac.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tagfixtures::Mutagen("from mutagen.id3 import ID3\nt = ID3(sys.argv[1])\n"
                                   "print(t['TIT2'], t['TRCK'], t['TPOS'], t['TPE2'], t['TCOM'], len(t.getall('APIC')[0].data))",
                                   mp3),
              title + " 3/12 1/2 Various Someone 108\n");
    const std::string bytes = ReadFile(mp3);
    EXPECT_EQ(bytes.substr(bytes.size() - 128, 6), "TAG???");
    EXPECT_EQ(bytes[bytes.size() - 2], 3); // the ID3v1.1 track number
    EXPECT_EQ(tagfixtures::Mutagen("f = mutagen.File(sys.argv[1])\nprint(f['tracknumber'][0], f['tracktotal'][0], "
                                   "f['discnumber'][0], f['albumartist'][0], f['composer'][0], f.pictures[0].data == "
                                   "open(sys.argv[1].replace('a.flac', 'cover.png'), 'rb').read())",
                                   flac),
              "3 12 1 Various Someone True\n");

    r = testsupport::Run({Cli(), "tags", mp3.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\t" + title + "\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\t3/12\t1/2\tVarious\tSomeone\timage/png 108 bytes\n"), std::string::npos) << r.out;

    // Cleared with empty values; refused arguments change nothing.
    r = testsupport::Run({Cli(), "tags", "--track", "", "--cover", "", "--composer", "", flac.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(tagfixtures::Mutagen("f = mutagen.File(sys.argv[1])\nprint('tracknumber' in f, 'tracktotal' in f, "
                                   "'composer' in f, len(f.pictures))",
                                   flac),
              "False False False 0\n");
    const std::string before = ReadFile(flac);
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--track", "x"},
                                                std::vector<std::string>{"--disc", "1/"},
                                                std::vector<std::string>{"--cover", (dir / "notes.txt").string()}}) {
        auto args = std::vector<std::string>{Cli(), "tags"};
        args.insert(args.end(), bad.begin(), bad.end());
        args.push_back(flac.string());
        EXPECT_EQ(testsupport::Run(args).exitCode, 2) << bad[0];
    }
    EXPECT_EQ(ReadFile(flac), before);
}

// WMA files at 320 kbps, one written by Kelvora with a new user's settings
// and one by FFmpeg: their tags are listed, edited and carried into another
// format, whatever the header's bit rate; mutagen reads what was written.
TEST(TagsCli, WmaAtAnyRateIsReadEditedAndCarried) {
    TempDir dir;
    auto flac = dir / "song.flac";
    testsupport::MakeSignal(flac, 10.0, 44100, 2);
    testsupport::RunOk({"metaflac", "--remove-tag=COMMENT", "--set-tag=TITLE=Song", "--set-tag=ARTIST=Alpha",
                        "--set-tag=ARTIST=Beta", "--set-tag=GENRE=Rock", "--set-tag=GENRE=Jazz",
                        "--set-tag=TRACKNUMBER=7", "--set-tag=TRACKTOTAL=12", "--set-tag=COMMENT=Note", flac.string()});
    testsupport::WriteFile(dir / "kelv.ini", "");
    auto convert = [&](const char* target, const std::filesystem::path& source, const std::filesystem::path& out) {
        auto r = testsupport::Run({Cli(), "convert", "--to", target, "--out", out.string(), "--settings",
                                   (dir / "kelv.ini").string(), source.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    };
    convert("wma", flac, dir / "own");
    const auto own = dir / "own" / "song.wma";
    auto wav = dir / "plain.wav";
    testsupport::MakeSignal(wav, 10.0, 44100, 2);
    const auto ffmpeg = dir / "ffmpeg.wma";
    testsupport::RunOk({"ffmpeg", "-v", "error", "-i", wav.string(), "-c:a", "wmav2", "-b:a", "320k", "-metadata",
                        "title=Orig", "-metadata", "artist=Orig \xC3\x84rtist", "-metadata", "comment=Orig note",
                        "-metadata", "genre=Rock", ffmpeg.string()});
    const std::string attributes =
        "f = mutagen.File(sys.argv[1])\n"
        "names = ('Title', 'Author', 'Description', 'WM/Genre', 'WM/TrackNumber', 'TotalTracks', 'TRACKTOTAL')\n"
        "print(f.info.bitrate >= 320000, sorted((k, [str(v) for v in vs]) for k, vs in f.tags.as_dict().items() if k in names))";
    EXPECT_EQ(tagfixtures::Mutagen(attributes, own),
              "True [('Author', ['Alpha', 'Beta']), ('Description', ['Note']), ('Title', ['Song']), "
              "('TotalTracks', ['12']), ('WM/Genre', ['Rock', 'Jazz']), ('WM/TrackNumber', ['7'])]\n");

    struct Case {
        std::filesystem::path file;
        const char* listed;  // kind and the six values as `tags` lists them
        const char* carried; // the FLAC made from the edited file, as mutagen reads it
    } cases[] = {
        {own, "\t15\tSong\tAlpha\t\t\tRock\tNote\t7/12", "Song|New Artist|Rock;Jazz|New note|3|9"},
        {ffmpeg, "\t15\tOrig\tOrig \xC3\x84rtist\t\t\tRock\tOrig note\t", "Orig|New Artist|Rock|New note|3|9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        auto r = testsupport::Run({Cli(), "tags", c.file.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // No stream facts (the header's are not trusted at 320 kbps), but the tag.
        EXPECT_EQ(r.out.rfind(c.listed, 0), 0u) << r.out;

        r = testsupport::Run({Cli(), "tags", "--artist", "New Artist", "--comment", "New note", "--track", "3/9",
                              c.file.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Each edited attribute has one value, in whichever object it was.
        const std::string edited = tagfixtures::Mutagen(attributes, c.file);
        EXPECT_NE(edited.find("('Author', ['New Artist'])"), std::string::npos) << edited;
        EXPECT_NE(edited.find("('Description', ['New note'])"), std::string::npos) << edited;
        EXPECT_NE(edited.find("('TotalTracks', ['9']), "), std::string::npos) << edited;
        EXPECT_NE(edited.find("('WM/TrackNumber', ['3'])"), std::string::npos) << edited;
        EXPECT_EQ(edited.find("TRACKTOTAL"), std::string::npos) << edited;

        const auto out = dir / ("from-" + c.file.stem().string());
        convert("flac", c.file, out);
        EXPECT_EQ(tagfixtures::Mutagen("f = mutagen.File(sys.argv[1])\n"
                                       "print('|'.join(';'.join(f[k]) for k in ('title', 'artist', 'genre', 'comment', "
                                       "'tracknumber', 'tracktotal')))",
                                       out / (c.file.stem().string() + ".flac")),
                  std::string(c.carried) + "\n");
    }
}

// Opus, and FLAC, Vorbis and Speex in Ogg, written by FFmpeg with a cover
// added by mutagen: the tags command shows their values, and a conversion
// to FLAC and MP3 keeps title, artist, album, track and the cover.
TEST(TagsCli, OggStreamsOfEveryCodecCarryTheirTagsAndCover) {
    TempDir dir;
    auto wav = dir / "src.wav";
    testsupport::MakeSignal(wav, 3.0, 48000, 2);
    const std::string jpeg = "\xFF\xD8\xFF\xE0" + std::string(600, '\x5A') + "\xFF\xD9";
    testsupport::WriteFile(dir / "cover.jpg", jpeg);
    struct Case {
        const char* name;
        std::vector<std::string> codec;
    };
    const Case cases[] = {
        {"opus.opus", {"-c:a", "libopus", "-b:a", "96k"}},
        {"flac.oga", {"-c:a", "flac", "-f", "ogg"}},
        {"opus.oga", {"-c:a", "libopus", "-f", "ogg"}},
        {"vorbis.oga", {"-c:a", "libvorbis", "-f", "ogg"}},
        {"flac.ogg", {"-c:a", "flac"}},
        {"speex.ogg", {"-ar", "16000", "-ac", "1", "-c:a", "libspeex"}},
    };
    const char* addCover = R"(
import base64
from mutagen.flac import Picture
f = mutagen.File(sys.argv[1])
p = Picture()
p.type = 3
p.mime = 'image/jpeg'
p.data = open(sys.argv[1] + '.jpg', 'rb').read()
f['METADATA_BLOCK_PICTURE'] = [base64.b64encode(p.write()).decode('ascii')]
f.save()
)";
    const char* readBack = R"(
f = mutagen.File(sys.argv[1])
t = f.tags
if hasattr(t, 'getall'):  # ID3
    pics = t.getall('APIC')
    vals = [str(t['TIT2']), str(t['TPE1']), str(t['TALB']), str(t['TRCK'])]
else:
    pics = f.pictures
    vals = [t['title'][0], t['artist'][0], t['album'][0], t['tracknumber'][0]]
print('|'.join(vals) + '|' + str(len(pics[0].data) if pics else 0))
)";
    testsupport::WriteFile(dir / "kelv.ini", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = dir / c.name;
        std::vector<std::string> args{"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav.string()};
        args.insert(args.end(), c.codec.begin(), c.codec.end());
        args.insert(args.end(), {"-metadata", "title=Caf\xC3\xA9 Noir", "-metadata", "artist=Ana Ruiz", "-metadata",
                                 "album=Nights", "-metadata", "track=7", source.string()});
        testsupport::RunOk(args);
        std::filesystem::copy_file(dir / "cover.jpg", source.string() + ".jpg");
        tagfixtures::Mutagen(addCover, source);

        const auto shown = testsupport::Run({Cli(), "tags", source.string()});
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_NE(shown.out.find("\tCaf\xC3\xA9 Noir\tAna Ruiz\tNights\t"), std::string::npos) << shown.out;

        for (const char* target : {"flac", "mp3"}) {
            const auto out = dir / (std::string(c.name) + "-out");
            auto r = testsupport::Run({Cli(), "convert", "--to", target, "--out", out.string(), "--settings",
                                       (dir / "kelv.ini").string(), source.string()});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const auto file = out / (std::filesystem::path(c.name).stem().string() + "." + target);
            EXPECT_EQ(tagfixtures::Mutagen(readBack, file),
                      "Caf\xC3\xA9 Noir|Ana Ruiz|Nights|7|" + std::to_string(jpeg.size()) + "\n")
                << target;
        }
    }
}
