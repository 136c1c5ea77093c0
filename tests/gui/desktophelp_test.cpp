// The About box, the Help menu's openers and the toolbar's icons.
#include "gui/appicons.h"
#include "gui/desktophelp.h"
#include "gui/projectinfo.h"
#include "gui/tfrmabout.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace kelvora;

namespace {

QString Text(const QWidget& parent, const char* name) {
    const auto* label = parent.findChild<QLabel*>(name);
    return label ? label->text() : QString("(no %1)").arg(name);
}

QString BuildFolder() { return QString::fromStdString(testsupport::BuildDir().string()); }

} // namespace

TEST(AboutBox, ShowsTheProductVersionFormatsAndLibraries) {
    Tfrmabout about;
    about.open();
    EXPECT_EQ(Text(about, "lname"), "Kelvora");
    EXPECT_EQ(Text(about, "lversion"), "Version " KELVORA_VERSION);
    const QString formats = Text(about, "lformats");
    for (const char* format : {"MP3", "FLAC", "WavPack", "MIDI", "tracker modules", "AAC/MP4"})
        EXPECT_TRUE(formats.contains(format)) << format;
    EXPECT_FALSE(formats.contains('\n'));

    const QString libraries = Text(about, "llibraries");
    const QStringList lines = Tfrmabout::LibraryLines();
    ASSERT_EQ(lines.size(), 7);
    const char* names[] = {"FFmpeg ", "libsoxr ", "TagLib ", "FluidSynth ", "libopenmpt ", "SDL ", "Qt "};
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(lines[i].startsWith(names[i])) << lines[i].toStdString();
        EXPECT_GT(lines[i].size(), int(strlen(names[i])) + 2) << lines[i].toStdString();
        EXPECT_TRUE(libraries.contains(lines[i])) << lines[i].toStdString();
    }
    EXPECT_EQ(lines[6], QString("Qt ") + qVersion());
    EXPECT_TRUE(Text(about, "lhome").contains(KelvoraHomePage));

    auto* ok = about.findChild<QPushButton*>("btnok");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST(HelpOpeners, HandTheManualTheWebSiteAndAMailToTheDesktop) {
    std::vector<QUrl> opened;
    DesktopHelp help([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });

    ASSERT_TRUE(help.OpenManual(BuildFolder()).ok);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    const QFileInfo manual(opened[0].toLocalFile());
    EXPECT_TRUE(manual.isFile());
    EXPECT_EQ(manual.fileName(), "index.html");
    EXPECT_EQ(manual.canonicalFilePath(), QFileInfo(BuildFolder() + "/manual/index.html").canonicalFilePath());

    ASSERT_TRUE(help.OpenWebSite().ok);
    EXPECT_EQ(opened.at(1), QUrl(KelvoraHomePage));
    EXPECT_EQ(opened[1].scheme(), "https");

    ASSERT_TRUE(help.OpenMail().ok);
    EXPECT_EQ(opened.at(2).scheme(), "mailto");
    EXPECT_EQ(opened[2].path(), KelvoraSupportMail);
    EXPECT_EQ(QUrlQuery(opened[2]).queryItemValue("subject"), "Kelvora " KELVORA_VERSION);
}

TEST(HelpOpeners, SayWhatFailed) {
    int calls = 0;
    DesktopHelp refusing([&](const QUrl&) {
        ++calls;
        return false;
    });
    const HelpResult web = refusing.OpenWebSite();
    EXPECT_FALSE(web.ok);
    EXPECT_TRUE(web.message.contains(KelvoraHomePage)) << web.message.toStdString();
    EXPECT_FALSE(refusing.OpenMail().ok);
    EXPECT_EQ(calls, 2);

    // A program without its manual beside it opens nothing.
    testsupport::TempDir empty;
    const HelpResult manual = refusing.OpenManual(QString::fromStdString(empty.path().string()));
    EXPECT_FALSE(manual.ok);
    EXPECT_FALSE(manual.message.isEmpty());
    EXPECT_EQ(calls, 2);
}

TEST(ToolbarIcons, ComeFromTheThemeWithTheProjectsOwnAsFallback) {
    const QString theme = QIcon::themeName();
    const QStringList paths = QIcon::themeSearchPaths();
    testsupport::TempDir themes;
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.path().string())});
    QIcon::setThemeName("kelvora-test");

    const char* roles[] = {"Convert", "Add", "Delete", "Play", "Pause", "Stop", "Property", "Options", "Help"};
    const char* own[] = {"convert", "add", "delete", "play", "pause", "stop", "property", "options", "help"};
    std::vector<QImage> pictures;
    for (int i = 0; i < 9; ++i) {
        const QIcon icon = ToolbarIcon(roles[i]);
        const QImage picture = icon.pixmap(32, 32).toImage();
        ASSERT_FALSE(picture.isNull()) << roles[i];
        EXPECT_EQ(picture, QIcon(QString(":/icons/%1.svg").arg(own[i])).pixmap(32, 32).toImage()) << roles[i];
        for (const QImage& other : pictures) EXPECT_NE(picture, other) << roles[i] << " looks like another";
        pictures.push_back(picture);
    }
    EXPECT_FALSE(KelvoraIcon().pixmap(64, 64).isNull());
    EXPECT_TRUE(ToolbarIcon("Unknown").isNull());
    EXPECT_TRUE(ToolbarIcon(nullptr).isNull());

    // A theme that has the icon wins over the fallback; the role's letter case does not matter.
    std::filesystem::create_directories(themes / "kelvora-test/32x32/actions");
    testsupport::WriteFile(themes / "kelvora-test/index.theme",
                           "[Icon Theme]\nName=kelvora-test\nDirectories=32x32/actions\n\n"
                           "[32x32/actions]\nSize=32\nType=Fixed\n");
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    red.save(QString::fromStdString((themes / "kelvora-test/32x32/actions/list-add.png").string()));
    QIcon::setThemeName("kelvora-test");
    EXPECT_STREQ(ToolbarThemeName("add"), "list-add");
    const QImage themed = ToolbarIcon("add").pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(themed.pixelColor(16, 16), QColor(Qt::red));

    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);
}
