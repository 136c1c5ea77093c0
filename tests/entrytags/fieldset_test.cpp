// The full common field set, in non-Latin text, with a front cover, carried
// from every common source format into every target's tag by the transfer
// after a conversion, and read back by mutagen.
#include "entrytags/tagsaver.h"

#include <gtest/gtest.h>

#include "support/testsupport.h"
#include "tags/streamfixtures.h"
#include "tags/tagfixtures.h"

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// Every field as mutagen reads it from whatever tag the file carries, the
// several values of artist and genre joined by ';':
// title|artists|album|album artist|year|genres|comment|track/total|disc/total|composer|cover bytes (hex of sha1)
const char* kReadBack = R"(
import hashlib, base64, struct
from mutagen.id3 import ID3
from mutagen.apev2 import APEv2, APEv2File
from mutagen.mp4 import MP4Tags
from mutagen.asf import ASFTags
from mutagen.flac import FLAC, Picture
path = sys.argv[1]
ape = path.endswith(('.ape', '.wv', '.mpc'))
f = APEv2File(path) if ape else mutagen.File(path)
t = f.tags
def first(v):
    if isinstance(v, list): v = v[0] if v else ''
    return str(v)
def sha(b): return hashlib.sha1(b).hexdigest()[:12] if b else '-'
if isinstance(t, ID3):
    g = lambda k: first(t.getall(k)[0].text) if t.getall(k) else ''
    pics = t.getall('APIC')
    out = [g('TIT2'), ';'.join(t.getall('TPE1')[0].text) if t.getall('TPE1') else '', g('TALB'), g('TPE2'), g('TDRC'),
           ';'.join(t.getall('TCON')[0].genres) if t.getall('TCON') else '', g('COMM'), g('TRCK'), g('TPOS'),
           g('TCOM'), sha(pics[0].data if pics else b'')]
elif isinstance(t, APEv2):
    g = lambda k: str(t[k]) if k in t else ''
    cover = t['Cover Art (Front)'].value.split(b'\0', 1)[1] if 'Cover Art (Front)' in t else b''
    out = [g('Title'), ';'.join(t['Artist']) if 'Artist' in t else '', g('Album'), g('Album Artist'), g('Year'),
           ';'.join(t['Genre']) if 'Genre' in t else '', g('Comment'), g('Track'),
           g('Disc'), g('Composer'), sha(cover)]
elif isinstance(t, MP4Tags):
    g = lambda k: first(t[k]) if k in t else ''
    pair = lambda k: '%d/%d' % t[k][0] if k in t else ''
    out = [g('\xa9nam'), ';'.join(t['\xa9ART']) if '\xa9ART' in t else '', g('\xa9alb'), g('aART'), g('\xa9day'),
           ';'.join(t['\xa9gen']) if '\xa9gen' in t else '', g('\xa9cmt'),
           pair('trkn'), pair('disk'), g('\xa9wrt'), sha(bytes(t['covr'][0]) if 'covr' in t else b'')]
elif isinstance(t, ASFTags):
    g = lambda k: first(t[k]).strip() if k in t else ''
    every = lambda k: ';'.join(str(v) for v in t[k]) if k in t else ''
    track = g('WM/TrackNumber') + ('/' + g('TotalTracks') if g('TotalTracks') else '')
    cover = b''
    if 'WM/Picture' in t:
        raw = t['WM/Picture'][0].value
        size = struct.unpack_from('<I', raw, 1)[0]
        cover = raw[len(raw) - size:]
    out = [g('Title'), every('Author'), g('WM/AlbumTitle'), g('WM/AlbumArtist'), g('WM/Year'), every('WM/Genre'),
           every('Description'), track, g('WM/PartOfSet'), g('WM/Composer'), sha(cover)]
else:
    g = lambda k: first(t[k]) if k in t else ''
    def num(n, total):
        v = g(n)
        return v if '/' in v or not g(total) else v + '/' + g(total)
    if isinstance(f, FLAC):
        cover = f.pictures[0].data if f.pictures else b''
    else:
        pics = t.get('metadata_block_picture', [])
        cover = Picture(base64.b64decode(pics[0])).data if pics else b''
    out = [g('title'), ';'.join(t['artist']) if 'artist' in t else '', g('album'), g('albumartist'), g('date'),
           ';'.join(t['genre']) if 'genre' in t else '', g('comment'),
           num('tracknumber', 'tracktotal'), num('discnumber', 'disctotal'), g('composer'), sha(cover)]
print('|'.join(out))
)";

// A small PNG-like picture (its bytes are what matters) and its sha1 prefix.
const std::string kCover = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, '\x5a') + "end";

struct Values {
    std::string title = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x82\xBF\xE3\x82\xA4\xE3\x83\x88\xE3\x83\xAB"; // 日本語タイトル
    std::string artist = "\xD0\x9C\xD0\xB0\xD1\x80\xD0\xB8\xD1\x8F";                                       // Мария
    std::string album = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC";                 // Ελληνικά
    std::string albumArtist = "Bj\xC3\xB6rk & \xE7\x8E\x8B\xE8\x8F\xB2";                                    // Björk & 王菲
    std::string year = "2004";
    std::string genre = "\xD0\xA0\xD0\xBE\xD0\xBA";                                                         // Рок
    std::string comment = "\xE3\x82\xB3\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88";                               // コメント
    std::string composer = "\xE4\xBD\x9C\xE6\x9B\xB2\xE5\xAE\xB6";                                          // 作曲家
    std::string secondArtist = "\xE4\xBD\x90\xE8\x97\xA4";                                                    // 佐藤
    std::string secondGenre = "Jazz";
};

// Writes the values into a source file with mutagen, in the file's own tag.
void TagSource(const fs::path& file) {
    const Values v;
    const std::string script = R"(
import base64
from mutagen.flac import Picture
path = sys.argv[1]
T, A, AL, AA, Y, G, C, CO, A2, G2 = [s.encode('latin-1').decode('utf-8') for s in sys.argv[2:12]]
COVER = open(sys.argv[12], 'rb').read()
AS, GS = [A, A2], [G, G2]
if path.endswith('.mp3'):
    from mutagen.id3 import ID3, TIT2, TPE1, TALB, TPE2, TDRC, TCON, COMM, TRCK, TPOS, TCOM, APIC
    t = ID3()
    for frame in [TIT2(encoding=3, text=T), TPE1(encoding=3, text=AS), TALB(encoding=3, text=AL), TPE2(encoding=3, text=AA),
                  TDRC(encoding=3, text=Y), TCON(encoding=3, text=GS), COMM(encoding=3, lang='eng', desc='', text=C),
                  TRCK(encoding=3, text='3/12'), TPOS(encoding=3, text='1/2'), TCOM(encoding=3, text=CO),
                  APIC(encoding=3, mime='image/png', type=3, desc='', data=COVER)]:
        t.add(frame)
    t.save(path, v2_version=4)
elif path.endswith('.m4a'):
    from mutagen.mp4 import MP4, MP4Cover
    f = MP4(path)
    f['\xa9nam'], f['\xa9ART'], f['\xa9alb'], f['aART'], f['\xa9day'] = T, AS, AL, AA, Y
    f['\xa9gen'], f['\xa9cmt'], f['\xa9wrt'] = GS, C, CO
    f['trkn'], f['disk'] = [(3, 12)], [(1, 2)]
    f['covr'] = [MP4Cover(COVER, MP4Cover.FORMAT_PNG)]
    f.save()
elif path.endswith('.wma'):
    import struct
    from mutagen.asf import ASF, ASFByteArrayAttribute
    f = ASF(path)
    for k, val in [('Title', T), ('Author', AS), ('WM/AlbumTitle', AL), ('WM/AlbumArtist', AA), ('WM/Year', Y),
                   ('WM/Genre', GS), ('Description', C), ('WM/TrackNumber', '3'), ('TotalTracks', '12'),
                   ('WM/PartOfSet', '1/2'), ('WM/Composer', CO)]:
        f[k] = val if isinstance(val, list) else [val]
    pic = struct.pack('<bI', 3, len(COVER)) + 'image/png\0'.encode('utf-16-le') + '\0'.encode('utf-16-le') + COVER
    f['WM/Picture'] = [ASFByteArrayAttribute(pic)]
    f.save()
elif path.endswith('.wv'):
    from mutagen.apev2 import APEv2, APEValue, BINARY
    t = APEv2()
    for k, val in [('Title', T), ('Artist', AS), ('Album', AL), ('Album Artist', AA), ('Year', Y), ('Genre', GS),
                   ('Comment', C), ('Track', '3/12'), ('Disc', '1/2'), ('Composer', CO)]:
        t[k] = val
    t['Cover Art (Front)'] = APEValue(b'cover.png\0' + COVER, BINARY)
    t.save(path)
else:
    f = mutagen.File(path)
    for k, val in [('title', T), ('artist', AS), ('album', AL), ('albumartist', AA), ('date', Y), ('genre', GS),
                   ('comment', C), ('tracknumber', '3'), ('tracktotal', '12'), ('discnumber', '1'),
                   ('disctotal', '2'), ('composer', CO)]:
        f[k] = val
    p = Picture()
    p.type, p.mime, p.data = 3, 'image/png', COVER
    if path.endswith('.flac'):
        f.add_picture(p)
    else:
        f['metadata_block_picture'] = [base64.b64encode(p.write()).decode('ascii')]
    f.save()
)";
    const fs::path cover = file.parent_path() / "cover.png";
    testsupport::WriteFile(cover, kCover);
    // The texts travel as Latin-1 arguments so that no locale can change them.
    auto latin = [](const std::string& utf8) {
        std::string out;
        for (unsigned char c : utf8) {
            if (c < 0x80) out += static_cast<char>(c);
            else out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
        }
        return out;
    };
    const auto r = testsupport::Run({"/usr/bin/python3", "-c", "import sys, mutagen\n" + script, file.string(),
                                     latin(v.title), latin(v.artist), latin(v.album), latin(v.albumArtist), v.year,
                                     latin(v.genre), latin(v.comment), latin(v.composer), latin(v.secondArtist),
                                     v.secondGenre, cover.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

std::string ReadBack(const fs::path& file) {
    std::string out = tagfixtures::Mutagen(kReadBack, file);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Every format keeps both artists and both genres, each in its own way.
std::string Expected() {
    const Values v;
    return v.title + "|" + v.artist + ";" + v.secondArtist + "|" + v.album + "|" + v.albumArtist + "|" + v.year + "|" +
           v.genre + ";" + v.secondGenre + "|" + v.comment + "|3/12|1/2|" + v.composer + "|";
}

TAudioItem WholeFile(const fs::path& file) {
    TAudioItem item;
    item.EntryKind = EntryWholeFile;
    item.FileName = file.string();
    return item;
}

} // namespace

TEST(FieldSet, EverySourceIntoEveryTarget) {
    TempDir dir;
    using streamfixtures::Encode;
    const std::string ff = "ffmpeg";
    struct Source {
        fs::path file;
        const char* type;
    };
    std::vector<Source> sources = {
        {Encode(dir, "s.flac", {"flac", "-s", "{in}", "-o", "{out}"}), "FLAC"},
        {tagfixtures::MakeMp3(dir, "s.mp3"), "MP3"},
        {Encode(dir, "s.ogg", {"oggenc", "-Q", "{in}", "-o", "{out}"}), "OGG"},
        {Encode(dir, "s.m4a", {ff, "-v", "error", "-i", "{in}", "-c:a", "aac", "{out}"}), "M4A"},
        {Encode(dir, "s.wma", {ff, "-v", "error", "-i", "{in}", "-c:a", "wmav2", "-b:a", "128k", "{out}"}), "WMA"},
        {Encode(dir, "s.wv", {"wavpack", "-q", "-y", "{in}", "-o", "{out}"}), "WV"},
    };
    struct Target {
        int format;
        fs::path blank; // an untagged file of the format, copied for each source
    };
    std::vector<Target> targets = {
        {2, tagfixtures::MakeMp3(dir, "t.mp3")},
        {3, Encode(dir, "t.wma", {ff, "-v", "error", "-i", "{in}", "-c:a", "wmav2", "-b:a", "128k", "{out}"})},
        {4, Encode(dir, "t.ogg", {"oggenc", "-Q", "{in}", "-o", "{out}"})},
        {6, Encode(dir, "t.flac", {"flac", "-s", "{in}", "-o", "{out}"})},
        {7, Encode(dir, "t.wv", {"wavpack", "-q", "-y", "{in}", "-o", "{out}"})},
        {8, Encode(dir, "t.mpc", {"mpcenc", "--silent", "{in}", "{out}"})},
        {9, Encode(dir, "t.m4a", {ff, "-v", "error", "-i", "{in}", "-c:a", "aac", "{out}"})},
    };
    if (const fs::path mac = testsupport::BuildDir() / "bin" / "mac"; fs::exists(mac))
        targets.push_back({5, Encode(dir, "t.ape", {mac.string(), "{in}", "{out}", "-c2000"})});
    for (const Source& s : sources) TagSource(s.file);
    const std::string coverSha = [&] {
        const std::string line = ReadBack(sources[0].file);
        return line.substr(line.rfind('|') + 1);
    }();
    ASSERT_EQ(coverSha.size(), 12u);
    const std::string expected = Expected() + coverSha;
    for (const Source& s : sources) ASSERT_EQ(ReadBack(s.file), expected) << s.file.filename();

    TagSaver saver;
    for (const Source& s : sources) {
        for (const Target& t : targets) {
            const fs::path out = dir / (s.file.stem().string() + "-to" + t.blank.extension().string());
            SCOPED_TRACE(out.filename().string());
            fs::copy_file(t.blank, out, fs::copy_options::overwrite_existing);
            const auto pcm = testsupport::DecodeS16(out);
            const TagSaveResult saved = saver.TransferTags(true, t.format, WholeFile(s.file), out);
            ASSERT_TRUE(saved.Ok) << saved.Message;
            EXPECT_EQ(ReadBack(out), expected);
            EXPECT_EQ(testsupport::DecodeS16(out), pcm);
        }
    }
    // FLAC to FLAC keeps the picture block byte for byte.
    const std::string picture = "from mutagen.flac import FLAC\nimport hashlib\n"
                                "print(hashlib.sha1(FLAC(sys.argv[1]).pictures[0].write()).hexdigest())";
    EXPECT_EQ(tagfixtures::Mutagen(picture, dir / "s-to.flac"), tagfixtures::Mutagen(picture, sources[0].file));
    testsupport::RunOk({"flac", "-t", "-s", (dir / "s-to.flac").string()});
}
