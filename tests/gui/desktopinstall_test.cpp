// Kelvora as a desktop citizen: the desktop entry, and what `cmake --install`
// puts under a prefix (programs, encoder programs, icon, manual).
#include "catalogue/decoderkind.h"
#include "gui/desktophelp.h"
#include "support/testsupport.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QImage>
#include <QMimeDatabase>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace kelvora;

namespace {

fs::path BuiltDesktopFile() { return testsupport::BuildDir() / "data" / "kelvora.desktop"; }

bool IsExecutableFile(const fs::path& p) {
    std::error_code ec;
    const auto status = fs::status(p, ec);
    return !ec && fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
}

} // namespace

// "Open with Kelvora" is offered for the files Kelvora takes from the command
// line, and only for those: a type it would then ignore must not be listed,
// nor a type with a name of its own that the command line does not take.
TEST(DesktopEntry, ListsTheAudioTypesKelvoraOpensFromTheCommandLine) {
    ASSERT_TRUE(fs::exists(BuiltDesktopFile()));
    // Valid, and without warnings or hints either.
    EXPECT_EQ(testsupport::RunOk({"desktop-file-validate", BuiltDesktopFile().string()}).out, "");
    EXPECT_EQ(testsupport::DesktopEntryKey(BuiltDesktopFile(), "Exec"), "kelvora %F");
    EXPECT_EQ(testsupport::DesktopEntryKey(BuiltDesktopFile(), "Icon"), "kelvora");

    QSet<QString> listed;
    for (const QString& type : QString::fromStdString(testsupport::DesktopEntryKey(BuiltDesktopFile(), "MimeType")).split(';', Qt::SkipEmptyParts))
        listed.insert(type);
    ASSERT_FALSE(listed.isEmpty());

    QMimeDatabase mimes;
    QSet<QString> scanned;
    for (const std::string& ext : ScanExtensions()) scanned.insert(QString::fromStdString(ext.substr(1)));
    for (const std::string& ext : ScanExtensions()) {
        const QMimeType type = mimes.mimeTypeForFile(QString::fromStdString("x" + ext), QMimeDatabase::MatchExtension);
        if (type.isDefault())
            continue; // the desktop knows no type for it (.ofr, .cda, .rmi, ...)
        bool covered = listed.contains(type.name());
        for (const QString& alias : type.aliases()) covered = covered || listed.contains(alias);
        EXPECT_TRUE(covered) << ext << " is " << type.name().toStdString() << ", not listed";
    }
    for (const QString& name : listed) {
        const QMimeType type = mimes.mimeTypeForName(name);
        ASSERT_TRUE(type.isValid()) << name.toStdString();
        for (const QString& suffix : type.suffixes()) {
            // A name the desktop gives another type first (".ass" is listed
            // for AAC, but names subtitles) is not handed over as this type.
            const QMimeType byName = mimes.mimeTypeForFile("x." + suffix, QMimeDatabase::MatchExtension);
            if (!byName.inherits(type.name()) && !type.inherits(byName.name())) continue;
            EXPECT_TRUE(scanned.contains(suffix.toLower()))
                << name.toStdString() << ": the command line does not take ." << suffix.toStdString();
        }
    }
}

// The AppStream description software centres show: valid (no network here,
// so its links are not followed), launching the desktop entry, with a
// screenshot and this build's release.
TEST(DesktopEntry, TheAppStreamDescriptionIsValidAndNamesThisRelease) {
    const fs::path metainfo = testsupport::BuildDir() / "data" / "org.kelvora.kelvora.metainfo.xml";
    ASSERT_TRUE(fs::exists(metainfo));
    const auto r = testsupport::Run({"appstreamcli", "validate", "--no-net", "--pedantic", metainfo.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("W:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("I:"), std::string::npos) << r.out;

    QFile file(QString::fromStdString(metainfo.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString launchable, screenshot, version, date;
    for (QXmlStreamReader xml(&file); !xml.atEnd();) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"release" && version.isEmpty()) {
            version = xml.attributes().value("version").toString();
            date = xml.attributes().value("date").toString();
        } else if (xml.name() == u"launchable") {
            launchable = xml.readElementText();
        } else if (xml.name() == u"image" && screenshot.isEmpty()) {
            screenshot = xml.readElementText();
        }
    }
    EXPECT_EQ(launchable, "kelvora.desktop");
    EXPECT_TRUE(screenshot.startsWith("https://")) << screenshot.toStdString();
    EXPECT_EQ(version, KELVORA_VERSION);
    EXPECT_FALSE(date.isEmpty());
}

// One test for the whole install: `cmake --install` writes its manifest into
// the build folder, so two installs must not run at once.
TEST(Install, GivesWorkingProgramsTheDesktopEntryAndTheManual) {
    testsupport::TempDir prefix;
    testsupport::RunOk({"cmake", "--install", testsupport::BuildDir().string(), "--prefix", prefix.path().string()});

    // The commands on PATH lead to the private program folder with the encoder programs beside it.
    for (const char* program : {"kelvora", "kelvora-cli"}) {
        ASSERT_TRUE(IsExecutableFile(prefix / "bin" / program)) << program;
        EXPECT_EQ(fs::canonical(prefix / "bin" / program).parent_path().filename(), "kelvora") << program;
    }
    const fs::path programFolder = fs::canonical(prefix / "bin" / "kelvora").parent_path();
    for (const char* encoder : {"mac", "faac"})
        EXPECT_TRUE(IsExecutableFile(programFolder / "bin" / encoder)) << encoder;

    // The desktop entry names the installed program and icon.
    const fs::path entry = prefix / "share/applications/kelvora.desktop";
    ASSERT_TRUE(fs::exists(entry));
    testsupport::RunOk({"desktop-file-validate", entry.string()});
    std::string exec = testsupport::DesktopEntryKey(entry, "Exec");
    exec = exec.substr(0, exec.find(' '));
    EXPECT_TRUE(IsExecutableFile(prefix / "bin" / exec)) << exec;
    EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/scalable/apps" / (testsupport::DesktopEntryKey(entry, "Icon") + ".svg")));
    // Beside it the AppStream description of the same program.
    EXPECT_TRUE(fs::exists(prefix / "share/metainfo/org.kelvora.kelvora.metainfo.xml"));
    // The same icon as pictures of every size, each drawn (opaque pixels in
    // its middle), none a scaled copy of a small one (the big ones have edges
    // of partly covered pixels only at their rims).
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const fs::path png = prefix / "share/icons/hicolor" / name / "apps" / (testsupport::DesktopEntryKey(entry, "Icon") + ".png");
        QImage image(QString::fromStdString(png.string()));
        ASSERT_FALSE(image.isNull()) << png;
        EXPECT_EQ(image.size(), QSize(size, size)) << name;
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << name;
    }

    // The installed program finds the installed manual.
    const QString manual = DesktopHelp::FindManual(QString::fromStdString(programFolder.string()));
    EXPECT_EQ(manual.toStdString(), fs::canonical(prefix / "share/doc/kelvora/manual/index.html").string());

    // The installed command line converts with the encoder programs beside it.
    testsupport::TempDir work;
    testsupport::MakeSignal(work / "tone.wav", 1.5, 44100, 2);
    testsupport::WriteFile(work / "kelv.ini", "[dsp]\nnormalize=0\n");
    // mac and faac are nowhere on PATH: only the lookup beside the installed program finds them.
    for (const auto& [target, ext] : {std::pair{"ape", ".ape"}, std::pair{"aac", ".aac"}}) {
        const auto r = testsupport::RunOk({(prefix / "bin/kelvora-cli").string(), "convert", "--to", target, "--out",
                                           (work / "out").string(), "--settings", (work / "kelv.ini").string(),
                                           (work / "tone.wav").string()});
        const fs::path output = work / "out" / (std::string("tone") + ext);
        ASSERT_TRUE(fs::exists(output)) << target << ": " << r.err;
        EXPECT_NEAR(testsupport::FfProbe(output).duration, 1.5, 0.1) << target;
    }
}
