// The properties dialog on real files: what it shows for each tagged format
// and tag combination, what Apply writes (read back by mutagen) and that the
// audio stays as it was; the disabled Tag page; the genre box; keyboard use
// and layout.
#include "gui/tfrmprop.h"

#include "gui/elidedlabel.h"
#include "session/convertersession.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

#include "dialogfixtures.h"
#include "support/sessionseam.h"
#include "support/testsupport.h"
#include "tags/streamfixtures.h"
#include "tags/tagfixtures.h"
#include "tags/tagreadback.h"

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// Title, artist, album, year, genre, comment.
using Six = std::array<std::string, 6>;

Six Values(const std::string& prefix, const std::string& year, const std::string& genre) {
    return {prefix + " Title", prefix + " Artist", prefix + " Album", year, genre, prefix + " Note"};
}

// Text in several scripts for the tags that keep Unicode, and accented Latin
// for ID3v1, whose single-byte text holds no more.
const Six kUnicode = {"\xE6\x9D\xB1\xE4\xBA\xAC Caf\xC3\xA9 \xF0\x9F\x8E\xB5", "Sigur R\xC3\xB3s",
                      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "2024", "Jazz",
                      "\xE3\x82\xB3\xE3\x83\xA1\xE3\x83\xB3\xE3\x83\x88 \xE2\x9C\x93 na\xC3\xAFve"};
const Six kLatin = {"Caf\xC3\xA9", "Sigur R\xC3\xB3s", "\xC3\x86r\xC3\xB8", "2024", "Jazz", "na\xC3\xAFve"};

// Writes a tag with mutagen: "ape", "id3v2", "vorbis", "asf" or "mp4".
void WriteTag(const fs::path& file, const std::string& kind, const Six& v) {
    const std::string script = R"(
import sys, mutagen
kind, path, v = sys.argv[1], sys.argv[2], sys.argv[3:9]
if kind == 'ape':
    from mutagen.apev2 import APEv2
    t = APEv2()
    for k, x in zip(['Title', 'Artist', 'Album', 'Year', 'Genre', 'Comment'], v):
        t[k] = x
    t.save(path)
elif kind == 'id3v2':
    from mutagen.id3 import ID3, TIT2, TPE1, TALB, TDRC, TCON, COMM
    t = ID3()
    for frame, x in zip([TIT2, TPE1, TALB, TDRC, TCON], v):
        t.add(frame(encoding=3, text=x))
    t.add(COMM(encoding=3, lang='eng', desc='', text=v[5]))
    t.save(path, v1=0)
else:
    keys = {'vorbis': ['title', 'artist', 'album', 'date', 'genre', 'comment'],
            'asf': ['Title', 'Author', 'WM/AlbumTitle', 'WM/Year', 'WM/Genre', 'Description'],
            'mp4': ['\xa9nam', '\xa9ART', '\xa9alb', '\xa9day', '\xa9gen', '\xa9cmt']}[kind]
    f = mutagen.File(path)
    if f.tags is None:
        f.add_tags()
    for k, x in zip(keys, v):
        f[k] = x
    f.save()
)";
    testsupport::RunOk({"/usr/bin/python3", "-c", script, kind, file.string(), v[0], v[1], v[2], v[3], v[4], v[5]});
}

// Appends a 128-byte ID3v1.1 tag.
void AppendId3v1(const fs::path& file, const Six& v, int genre) {
    auto field = [](std::string text, size_t size) {
        text.resize(size, '\0');
        return text;
    };
    testsupport::WriteFile(file, testsupport::ReadFile(file) + "TAG" + field(v[0], 30) + field(v[1], 30) +
                                     field(v[2], 30) + field(v[3], 4) + field(v[5], 30) + static_cast<char>(genre));
}

enum class ReadBack { Native, ApeOnly, Id3v1Only };

// The six values mutagen reads from the tag the dialog wrote.
Six MutagenSix(const fs::path& file, ReadBack how) {
    std::string line;
    if (how == ReadBack::Id3v1Only) {
        line = tagfixtures::Mutagen(R"(
from mutagen.id3 import ParseID3v1
frames = ParseID3v1(open(sys.argv[1], 'rb').read()[-128:])
def text(k):
    if k not in frames: return ''
    return frames[k].genres[0] if k == 'TCON' else str(frames[k].text[0])
print('ID3v1|' + '|'.join(text(k) for k in ['TIT2', 'TPE1', 'TALB', 'TDRC', 'TCON', 'COMM']))
)",
                                    file);
        if (!line.empty() && line.back() == '\n') line.pop_back();
    } else {
        line = tagreadback::SixValues(file, how == ReadBack::ApeOnly);
    }
    Six six;
    size_t at = line.find('|');
    for (auto& value : six) {
        const size_t next = at == std::string::npos ? at : line.find('|', at + 1);
        if (at != std::string::npos) value = line.substr(at + 1, next == std::string::npos ? next : next - at - 1);
        at = next;
    }
    return six;
}

// The decoded audio's MD5, as FFmpeg computes it.
// The decoded audio without the encoder delay and padding trimmed: FFmpeg's
// trimming of an MP3's end depends on which tags it recognises around the
// frames, so the trimmed audio can change when only the tags did.
std::string PcmMd5(const fs::path& file) {
    return testsupport::RunOk({"ffmpeg", "-v", "error", "-flags2", "+skip_manual", "-i", file.string(), "-map", "0:a:0",
                               "-f", "md5", "-"})
        .out;
}

struct PropRig {
    dialogfixtures::TestHost host;
    ConverterSession session{host};
    Tfrmprop dialog{session};
    std::vector<QString> errors;
    int questions = 0;
    bool answer = false;

    PropRig() {
        // The save is a job: what it reports comes back through the event
        // loop, as the main window has it.
        session.SetJobWake([this] {
            QMetaObject::invokeMethod(&dialog, [this] { session.DrainJob(); }, Qt::QueuedConnection);
        });
        dialog.ShowError = [this](const QString& message) { errors.push_back(message); };
        dialog.AskQuestion = [this](const QString&) {
            ++questions;
            return answer;
        };
    }
    size_t Add(const fs::path& file) {
        const size_t before = session.List().Count();
        SessionTestSeam::Rows(session).AddFiles({file.string()});
        EXPECT_EQ(session.List().Count(), before + 1) << file;
        return session.List().Count() - 1;
    }
    template <class T> T* Find(const char* name) { return dialogfixtures::Find<T>(&dialog, name); }
    QLineEdit* Box(const char* name) { return Find<QLineEdit>(name); }
    Six Shown() {
        return {Box("etit")->text().toStdString(),  Box("eart")->text().toStdString(),
                Box("ealb")->text().toStdString(),  Box("eyear")->text().toStdString(),
                Find<QComboBox>("gencom")->currentText().toStdString(),
                Find<QPlainTextEdit>("ecomment")->toPlainText().toStdString()};
    }
    void Edit(const Six& v) {
        const char* boxes[] = {"etit", "eart", "ealb", "eyear"};
        for (int i = 0; i < 4; ++i) Box(boxes[i])->setText(QString::fromStdString(v[i]));
        QComboBox* genre = Find<QComboBox>("gencom");
        genre->setCurrentIndex(genre->findText(QString::fromStdString(v[4])));
        Find<QPlainTextEdit>("ecomment")->setPlainText(QString::fromStdString(v[5]));
    }
    bool TagPageEnabled() { return Find<QWidget>("tagsheet")->isEnabled(); }
    QPushButton* Apply() { return Find<QPushButton>("btnapp"); }
    // Clicks Apply and runs the event loop until its save has ended.
    void ClickApply() {
        QTest::mouseClick(Apply(), Qt::LeftButton);
        for (int i = 0; i < 4000 && session.Running(); ++i) QTest::qWait(5);
        ASSERT_FALSE(session.Running());
    }
};

} // namespace

TEST(PropertiesDialog, ShowsAndWritesTheSixValuesOfEveryTaggedFormat) {
    TempDir dir;
    using streamfixtures::Encode;
    const std::string ff = "ffmpeg";
    const Six ape = Values("Ape", "2001", "Rock"), one = Values("One", "2002", "Pop"), two = Values("Two", "2003", "Blues");

    struct Case {
        std::string name;
        fs::path file;
        int32_t kind;
        Six shown;
        ReadBack readBack;
    };
    std::vector<Case> cases;
    // An MP3 with each combination of APE, ID3v1 and ID3v2 tags: ID3v2 is
    // read first, then APE, then ID3v1; every MP3 edits its ID3v2 tag (and
    // the other tags it carries along with it).
    for (int tags = 0; tags < 8; ++tags) {
        const bool hasApe = tags & 1, hasV1 = tags & 2, hasV2 = tags & 4;
        const std::string name = std::string("mp3") + (hasApe ? "+ape" : "") + (hasV1 ? "+v1" : "") + (hasV2 ? "+v2" : "");
        const fs::path mp3 = tagfixtures::MakeMp3(dir, name + ".mp3", {"-b", "96"}, 0.5);
        if (hasV2) WriteTag(mp3, "id3v2", two);
        if (hasV1) AppendId3v1(mp3, one, 13);
        if (hasApe) WriteTag(mp3, "ape", ape);
        const int32_t kind = hasV2 ? 2 : hasApe ? 0 : 1;
        const Six shown = hasV2 ? two : hasApe ? ape : hasV1 ? one : Six{};
        cases.push_back({name, mp3, kind, shown, ReadBack::Native});
    }
    // The other formats, each with a tag in its own kind holding text in
    // several scripts.
    auto tagged = [&](const std::string& name, fs::path file, const std::string& tag, int32_t kind, ReadBack how) {
        const Six values = Values("\xC3\x9C" + name + " \xE5\x90\x8D", "1999", "Rock");
        WriteTag(file, tag, values);
        cases.push_back({name, file, kind, values, how});
    };
    const fs::path mac = testsupport::BuildDir() / "bin" / "mac";
    if (fs::exists(mac))
        tagged("ape", Encode(dir, "a.ape", {mac.string(), "{in}", "{out}", "-c2000"}, 0.5), "ape", 3, ReadBack::Native);
    else
        ADD_FAILURE() << "mac is not built: no Monkey's Audio case";
    tagged("flac", Encode(dir, "a.flac", {"flac", "-s", "{in}", "-o", "{out}"}, 0.5), "vorbis", 6, ReadBack::Native);
    tagged("wv", Encode(dir, "a.wv", {"wavpack", "-q", "-y", "{in}", "-o", "{out}"}, 0.5), "ape", 8, ReadBack::Native);
    tagged("tta", Encode(dir, "a.tta", {ff, "-v", "error", "-i", "{in}", "-c:a", "tta", "{out}"}, 0.5), "ape", 9,
           ReadBack::ApeOnly);
    tagged("ogg", Encode(dir, "a.ogg", {"oggenc", "-Q", "{in}", "-o", "{out}"}, 0.5), "vorbis", 16, ReadBack::Native);
    tagged("mpc", Encode(dir, "a.mpc", {"mpcenc", "--silent", "{in}", "{out}"}, 0.5), "ape", 18, ReadBack::Native);
    tagged("aac", Encode(dir, "a.aac", {ff, "-v", "error", "-i", "{in}", "-c:a", "aac", "-f", "adts", "{out}"}, 0.5),
           "ape", 21, ReadBack::ApeOnly);
    tagged("wma", Encode(dir, "a.wma", {ff, "-v", "error", "-i", "{in}", "-c:a", "wmav2", "-b:a", "128k", "{out}"}, 0.5),
           "asf", 15, ReadBack::Native);
    tagged("m4a", Encode(dir, "a.m4a", {ff, "-v", "error", "-i", "{in}", "-c:a", "aac", "{out}"}, 0.5), "mp4", 24,
           ReadBack::Native);

    PropRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pcm = PcmMd5(c.file);
        const size_t row = rig.Add(c.file);
        ASSERT_TRUE(rig.dialog.FillFor(row));
        rig.dialog.show();
        EXPECT_EQ(rig.dialog.TagKind(), c.kind);
        EXPECT_TRUE(rig.TagPageEnabled());
        EXPECT_TRUE(rig.Apply()->isEnabled());
        EXPECT_EQ(rig.Shown(), c.shown);
        EXPECT_EQ(rig.Find<ElidedLabel>("lname")->FullText().toStdString(), c.file.filename().string());
        EXPECT_FALSE(rig.Find<QLabel>("linfo")->text().isEmpty());

        const Six& edited = c.readBack == ReadBack::Id3v1Only ? kLatin : kUnicode;
        rig.Edit(edited);
        rig.ClickApply();
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.result(), QDialog::Accepted);
        EXPECT_EQ(MutagenSix(c.file, c.readBack), edited);
        EXPECT_EQ(PcmMd5(c.file), pcm);
        // Shown again, the dialog gives back what it wrote.
        ASSERT_TRUE(rig.dialog.FillFor(row));
        EXPECT_EQ(rig.Shown(), edited);
        // An MP3 carries an ID3v2 tag from its first edit on.
        EXPECT_EQ(rig.dialog.TagKind(), c.name.rfind("mp3", 0) == 0 ? 2 : c.kind);
    }
    EXPECT_TRUE(rig.errors.empty()) << rig.errors.front().toStdString();
    EXPECT_EQ(rig.questions, 0);
}

// Text an ID3v1 tag cannot hold is written only when the user says so.
// (An MP3's edit writes its ID3v2 tag as well, which keeps the text; a
// Monkey's Audio file that carries only an ID3v1 tag keeps only that.)
TEST(PropertiesDialog, AsksBeforeAnId3v1TagLosesText) {
    TempDir dir;
    const fs::path mac = testsupport::BuildDir() / "bin" / "mac";
    ASSERT_TRUE(fs::exists(mac));
    const fs::path mp3 = streamfixtures::Encode(dir, "plain.ape", {mac.string(), "{in}", "{out}", "-c2000"}, 0.3);
    AppendId3v1(mp3, Values("Old", "1999", "Rock"), 17);
    const std::string before = testsupport::ReadFile(mp3);
    PropRig rig;
    const size_t row = rig.Add(mp3);
    ASSERT_TRUE(rig.dialog.FillFor(row));
    ASSERT_EQ(rig.dialog.TagKind(), 4);
    rig.dialog.show();
    rig.Box("etit")->setText(QString::fromStdString(kUnicode[0]));
    rig.ClickApply();
    EXPECT_EQ(rig.questions, 1);
    EXPECT_TRUE(rig.dialog.isVisible()); // back to the boxes, nothing written
    EXPECT_EQ(testsupport::ReadFile(mp3), before);

    rig.answer = true;
    rig.ClickApply();
    EXPECT_EQ(rig.questions, 2);
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_EQ(MutagenSix(mp3, ReadBack::Id3v1Only)[0], "?? Caf\xC3\xA9 ?");
}

TEST(PropertiesDialog, NoTagPageForAc3SpeexAndCueTracks) {
    TempDir dir;
    using streamfixtures::Encode;
    const fs::path ac3 = Encode(dir, "a.ac3", {"ffmpeg", "-v", "error", "-i", "{in}", "-c:a", "ac3", "{out}"}, 0.5);
    const fs::path spx = Encode(dir, "a.spx", {"speexenc", "--quiet", "{in}", "{out}"}, 0.5, 1, 16000);
    const fs::path image = dir / "image.wav";
    testsupport::MakeSignal(image, 4.0, 44100, 2);
    const fs::path cue = dir / "image.cue";
    testsupport::WriteFile(cue, "REM DATE 1970\nREM GENRE Bebop\nREM COMMENT \"Side A\"\nPERFORMER \"The Band\"\n"
                                "TITLE \"Live\"\nFILE \"image.wav\" WAVE\n"
                                "  TRACK 01 AUDIO\n    TITLE \"Opening\"\n    INDEX 01 00:00:00\n"
                                "  TRACK 02 AUDIO\n    TITLE \"Second Song\"\n    INDEX 01 00:02:00\n");
    PropRig rig;
    struct Case {
        fs::path file;
        const char* info; // how the information line begins
        Six shown;
    };
    const Case cases[] = {
        {ac3, "Sample:44100 Hz ", {}},
        {spx, "Sample:16000 Hz ", {}},
        {cue, "", {"Second Song", "The Band", "Live", "1970", "Bebop", "Side A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        SessionTestSeam::Rows(rig.session).AddFiles({c.file.string()});
        const size_t row = rig.session.List().Count() - 1;
        const std::string before = testsupport::ReadFile(c.file == cue ? image : c.file);
        ASSERT_TRUE(rig.dialog.FillFor(row));
        rig.dialog.show();
        EXPECT_FALSE(rig.TagPageEnabled());
        EXPECT_FALSE(rig.Apply()->isEnabled());
        EXPECT_EQ(rig.Shown(), c.shown);
        EXPECT_EQ(rig.Find<QLabel>("linfo")->text().toStdString().rfind(c.info, 0), 0u)
            << rig.Find<QLabel>("linfo")->text().toStdString();
        if (c.file == cue) {
            rig.Find<QTabWidget>("sPageControl1")->setCurrentIndex(1);
            dialogfixtures::SaveGrab(&rig.dialog, "tfrmprop-cue-tag");
        }
        // Enter closes through Ok; nothing is written.
        QTest::keyClick(&rig.dialog, Qt::Key_Return);
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.dialog.result(), QDialog::Rejected);
        EXPECT_EQ(testsupport::ReadFile(c.file == cue ? image : c.file), before);
    }
    EXPECT_TRUE(rig.errors.empty());
}

// A genre text outside the table is appended once and stays for the files
// shown later; a save that fails shows its message and the dialog closes.
TEST(PropertiesDialog, UnknownGenresAndFailedSaves) {
    TempDir dir;
    const fs::path first = streamfixtures::Encode(dir, "first.flac", {"flac", "-s", "{in}", "-o", "{out}"}, 0.3);
    const fs::path second = streamfixtures::Encode(dir, "second.flac", {"flac", "-s", "{in}", "-o", "{out}"}, 0.3);
    testsupport::RunOk({"metaflac", "--set-tag=GENRE=Chiptune \xE2\x99\xAA", first.string()});
    testsupport::RunOk({"metaflac", "--set-tag=GENRE=Vaporwave", second.string()});
    PropRig rig;
    QComboBox* genres = rig.Find<QComboBox>("gencom");
    ASSERT_EQ(genres->count(), 149);
    EXPECT_EQ(genres->itemText(0), "");
    EXPECT_EQ(genres->itemText(1), "Blues");
    EXPECT_EQ(genres->itemText(148), "Synthpop");

    const size_t a = rig.Add(first), b = rig.Add(second);
    ASSERT_TRUE(rig.dialog.FillFor(a));
    EXPECT_EQ(genres->count(), 150);
    EXPECT_EQ(genres->currentIndex(), 149);
    EXPECT_EQ(genres->currentText().toStdString(), "Chiptune \xE2\x99\xAA");
    ASSERT_TRUE(rig.dialog.FillFor(b));
    ASSERT_TRUE(rig.dialog.FillFor(a));
    EXPECT_EQ(genres->count(), 151);
    EXPECT_EQ(genres->currentIndex(), 149);
    EXPECT_EQ(genres->itemText(150), "Vaporwave");

    // The file went away after it was shown.
    ASSERT_TRUE(rig.dialog.FillFor(b));
    rig.dialog.show();
    fs::remove(second);
    rig.ClickApply();
    ASSERT_EQ(rig.errors.size(), 1u);
    // The kind's message with the path, then why.
    const std::string error = rig.errors[0].toStdString();
    EXPECT_EQ(error.substr(0, error.find('\n')), "Can not save FLAC tag to: " + second.string());
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_FALSE(rig.dialog.FillFor(rig.session.List().Count()));
}

TEST(PropertiesDialog, KeyboardAlone) {
    TempDir dir;
    const fs::path flac = streamfixtures::Encode(dir, "keys.flac", {"flac", "-s", "{in}", "-o", "{out}"}, 0.3);
    PropRig rig;
    const size_t row = rig.Add(flac);

    // The "Property" command runs the dialog modally; Alt+A applies.
    QTimer::singleShot(0, &rig.dialog, [&] {
        EXPECT_TRUE(rig.dialog.isModal());
        rig.dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.dialog));
        EXPECT_EQ(rig.Find<QTabWidget>("sPageControl1")->currentIndex(), 0);
        rig.Find<QTabWidget>("sPageControl1")->setCurrentIndex(1);
        QLineEdit* title = rig.Box("etit");
        title->setFocus();
        QTest::keyClicks(title, "Typed");
        // Tab walks the page top to bottom, then the buttons.
        const char* order[] = {"eart", "ealb", "eyear", "gencom", "ecomment", "sButton1", "btnapp"};
        for (const char* name : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), name);
        }
        QTest::keyClick(rig.Box("eyear"), Qt::Key_A, Qt::AltModifier);
    });
    EXPECT_EQ(rig.dialog.ShowFor(row), QDialog::Accepted);
    EXPECT_EQ(MutagenSix(flac, ReadBack::Native)[0], "Typed");

    // Escape closes without writing; so does Alt+O.
    for (auto [key, modifier] : {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_O, Qt::AltModifier}}) {
        QTimer::singleShot(0, &rig.dialog, [&, key = key, modifier = modifier] {
            rig.Box("etit")->setText("Not written");
            QTest::keyClick(rig.Box("etit"), key, modifier);
        });
        EXPECT_EQ(rig.dialog.ShowFor(row), QDialog::Rejected);
        EXPECT_EQ(MutagenSix(flac, ReadBack::Native)[0], "Typed");
    }
}

TEST(PropertiesDialog, ControlsFitAtTheDesignedSize) {
    TempDir dir;
    const fs::path deep = dir / "a folder with a rather long name" / "and another one below it";
    fs::create_directories(deep);
    const fs::path flac = deep / "\xE6\x9D\xB1\xE4\xBA\xAC - a long file name for the layout test.flac";
    testsupport::MakeSignal(flac, 0.3, 44100, 2);
    testsupport::RunOk({"metaflac", "--set-tag=TITLE=" + kUnicode[0], "--set-tag=GENRE=A genre name far longer than any in the table",
                        flac.string()});
    for (const QLocale& locale : dialogfixtures::LayoutLanguages()) {
        SCOPED_TRACE(locale.name().toStdString());
        dialogfixtures::InLanguage language(locale);
        const std::string tag = locale.language() == QLocale::C ? "" : locale.name().left(2).toStdString() + "-";
        PropRig rig;
        ASSERT_TRUE(rig.dialog.FillFor(rig.Add(flac)));
        rig.dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.dialog));
        EXPECT_EQ(rig.dialog.size(), QSize(Tfrmprop::DesignWidth, Tfrmprop::DesignHeight));
        QTabWidget* pages = rig.Find<QTabWidget>("sPageControl1");
        dialogfixtures::UnderEverySkin([&](const QString& skin) {
            SCOPED_TRACE(skin.toStdString());
            for (int page = 0; page < 2; ++page) {
                SCOPED_TRACE(page);
                pages->setCurrentIndex(page);
                dialogfixtures::ExpectLaidOut(&rig.dialog);
                dialogfixtures::SaveGrab(&rig.dialog,
                                         (page == 0 ? "tfrmprop-general-" : "tfrmprop-tag-") + tag + skin.toStdString());
            }
        });
        // The long folder is shortened, its whole text in the tooltip.
        ElidedLabel* folder = rig.Find<ElidedLabel>("lpath");
        EXPECT_NE(folder->text(), folder->FullText());
        EXPECT_EQ(folder->toolTip(), folder->FullText());
        EXPECT_EQ(folder->FullText().toStdString(), deep.string() + "/");
    }
}
