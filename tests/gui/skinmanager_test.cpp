// The skins on real widgets: each skin's picture, the hue offset, and a
// change of skin reaching every open window.
#include "gui/appicons.h"
#include "gui/skinmanager.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>

using namespace kelvora;

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// A small window with the controls the skins style: toolbar, list with
// alternating rows and a highlighted row, gauge, buttons, status bar.
class SampleWindow : public QMainWindow {
public:
    SampleWindow() {
        resize(420, 300);
        auto* toolbar = addToolBar("Tools");
        toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        for (const char* role : {"Convert", "Add", "Play"}) toolbar->addAction(ToolbarIcon(role), role);
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        auto* list = new QTreeWidget;
        list->setHeaderLabels({"File Name", "Length", "Type"});
        list->setAlternatingRowColors(true);
        for (int i = 0; i < 5; ++i)
            new QTreeWidgetItem(list, {QString("track%1.flac").arg(i), "00:03:00", "FLAC"});
        list->setCurrentItem(list->topLevelItem(1));
        layout->addWidget(list);
        auto* gauge = new QProgressBar;
        gauge->setValue(60);
        layout->addWidget(gauge);
        auto* row = new QHBoxLayout;
        label = new QLabel("Convert File:");
        row->addWidget(label);
        row->addWidget(new QPushButton("&Ok"));
        layout->addLayout(row);
        setCentralWidget(central);
        statusBar()->showMessage("Welcome to use Kelvora");
    }
    QLabel* label;
};

QImage Picture(QWidget& widget) {
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The share of pixels whose colour differs clearly (more than a faint
// anti-aliasing change) between two pictures of the same size.
double ChangedShare(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size() || a.isNull())
        return 0;
    long changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                          std::abs(qBlue(pa[x]) - qBlue(pb[x]));
            if (d > 48)
                ++changed;
        }
    }
    return double(changed) / (a.width() * a.height());
}

class Skins : public ::testing::Test {
protected:
    // Each test starts and ends with the application's own look (a window
    // test before may have left its skin on the application).
    void SetUp() override { TearDown(); }
    void TearDown() override {
        qApp->setStyleSheet({});
        QApplication::setPalette(QPalette());
    }
    SkinManager skins;
};

} // namespace

TEST(SkinNames, TheSettingIndexSelectsTheSkinAndAnythingElseBeijing) {
    EXPECT_EQ(SkinManager::SkinNames(),
              QStringList({"beijing", "darkglass", "macos2", "pulsar", "tv-b", "vista"}));
    EXPECT_EQ(SkinManager::SkinChoices(), SkinManager::SkinNames() + QStringList{"System"});
    const std::map<int, QString> cases{{0, "beijing"}, {1, "darkglass"}, {2, "macos2"}, {3, "pulsar"},
                                       {4, "tv-b"},    {5, "vista"},     {6, "System"},  {7, "beijing"}, {9, "beijing"},
                                       {-1, "beijing"}, {INT_MIN, "beijing"}, {INT_MAX, "beijing"}};
    for (const auto& [setting, name] : cases) EXPECT_EQ(SkinManager::SkinNameForSetting(setting), name) << setting;
    for (const QString& name : SkinManager::SkinNames()) {
        const auto look = SkinManager::LoadSkin(name);
        ASSERT_TRUE(look) << name.toStdString();
        EXPECT_GT(look->styleSheet.size(), 1000) << name.toStdString();
    }
    EXPECT_FALSE(SkinManager::LoadSkin("nope"));
    EXPECT_FALSE(SkinManager::LoadSkin("../skins/beijing"));
}

TEST(SkinColours, StyleSheetColoursTurnInsideDeclarationsOnly) {
    struct Case {
        QString sheet;
        int hue;
        QString turned;
    };
    const Case cases[] = {
        {"QWidget { color: #ff0000; }", 120, "QWidget { color: #00ff00; }"},
        {"QWidget { color: #ff0000; }", 0, "QWidget { color: #ff0000; }"},
        {"QWidget { color: #ff0000; }", 360, "QWidget { color: #ff0000; }"},
        // A short hex colour; an object name that looks like hex is a selector.
        {"QToolButton#add, #fed { color: #f00 }", 240, "QToolButton#add, #fed { color: #0000ff }"},
        {"Q { background: #80ff0000; }", 120, "Q { background: #8000ff00; }"},
        {"Q { color: rgb(255,0,0); border: 1px solid rgba(255, 0, 0, 40); }", 120,
         "Q { color: rgb(0, 255, 0); border: 1px solid rgba(0, 255, 0, 40); }"},
        {"Q { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ff0000, stop:1 #0000ff); }", 120,
         "Q { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #00ff00, stop:1 #ff0000); }"},
        // Greys have no hue; comments are left as written, even inside a block.
        {"/* #ff0000 */ Q { color: #808080; /* #ff0000 */ }", 90, "/* #ff0000 */ Q { color: #808080; /* #ff0000 */ }"},
        {"A { color: #ff0000 } B { color: #00ff00 }", 120, "A { color: #00ff00 } B { color: #0000ff }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkinManager::RotatedStyleSheet(c.sheet, c.hue), c.turned) << c.sheet.toStdString() << " @" << c.hue;
}

TEST(SkinColours, PaletteColoursTurnAndGreysStay) {
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(255, 0, 0));
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    const QPalette turned = SkinManager::RotatedPalette(palette, 120);
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto g = static_cast<QPalette::ColorGroup>(group);
        EXPECT_EQ(turned.color(g, QPalette::Highlight), QColor(0, 255, 0));
        EXPECT_EQ(turned.color(g, QPalette::Window), QColor(128, 128, 128));
    }
    const QColor half(200, 40, 90, 100);
    const QColor back = SkinManager::RotateHue(SkinManager::RotateHue(half, 200), 160);
    EXPECT_NEAR(back.red(), half.red(), 1);
    EXPECT_NEAR(back.green(), half.green(), 1);
    EXPECT_NEAR(back.blue(), half.blue(), 1);
    EXPECT_EQ(back.alpha(), half.alpha());
}

TEST_F(Skins, EachSkinGivesAVisiblyDifferentPicture) {
    SampleWindow window;
    window.show();
    const QImage plain = Picture(window);
    std::vector<QImage> pictures;
    for (const QString& name : SkinManager::SkinNames()) {
        ASSERT_TRUE(skins.SetSkin(name));
        EXPECT_EQ(skins.CurrentSkin(), name);
        pictures.push_back(Picture(window));
        EXPECT_GT(ChangedShare(plain, pictures.back()), 0.2) << name.toStdString() << " looks like no skin";
        // The skin's palette reaches the widgets, not only its sheet.
        EXPECT_EQ(window.label->palette().color(QPalette::WindowText),
                  SkinManager::LoadSkin(name)->palette.color(QPalette::WindowText));
    }
    const QStringList names = SkinManager::SkinNames();
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(ChangedShare(pictures[i], pictures[j]), 0.2)
                << names[int(i)].toStdString() << " and " << names[int(j)].toStdString() << " look alike";
}

TEST_F(Skins, ChangingTheSkinRestylesEveryOpenWindow) {
    SampleWindow main;
    QDialog dialog;
    auto* label = new QLabel("Convert File:", &dialog);
    auto* button = new QPushButton("&Cancel", &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(button);
    dialog.resize(200, 100);
    main.show();
    dialog.show();
    ASSERT_TRUE(skins.SetSkin("macos2"));
    const QImage mainBefore = Picture(main), dialogBefore = Picture(dialog);
    skins.SelectSkin(4);
    EXPECT_EQ(skins.CurrentSkin(), "tv-b");
    EXPECT_GT(ChangedShare(mainBefore, Picture(main)), 0.3);
    EXPECT_GT(ChangedShare(dialogBefore, Picture(dialog)), 0.3);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), SkinManager::LoadSkin("tv-b")->palette.color(QPalette::ButtonText));

    // An unknown name leaves the look as it is.
    const QImage tvb = Picture(main);
    EXPECT_FALSE(skins.SetSkin("nope"));
    EXPECT_EQ(skins.CurrentSkin(), "tv-b");
    EXPECT_EQ(ChangedShare(tvb, Picture(main)), 0);
}

TEST_F(Skins, TheHueOffsetTurnsTheColoursOfTheOpenWindows) {
    SampleWindow window;
    window.show();
    ASSERT_TRUE(skins.SetSkin("beijing"));
    const QImage own = Picture(window);
    const QColor highlight = qApp->palette().color(QPalette::Highlight);

    skins.SetHueOffset(120);
    EXPECT_EQ(skins.HueOffset(), 120);
    EXPECT_GT(ChangedShare(own, Picture(window)), 0.2);
    const QColor turned = qApp->palette().color(QPalette::Highlight);
    EXPECT_NEAR(turned.hslHue(), (highlight.hslHue() + 120) % 360, 1);
    EXPECT_NEAR(turned.lightness(), highlight.lightness(), 1);
    EXPECT_TRUE(qApp->styleSheet().contains(SkinManager::RotateHue(QColor("#8e1b15"), 120).name()));

    // The offset stays when the skin changes, and a full turn is the skin's own look.
    ASSERT_TRUE(skins.SetSkin("pulsar"));
    EXPECT_EQ(skins.HueOffset(), 120);
    ASSERT_TRUE(skins.SetSkin("beijing"));
    skins.SetHueOffset(360);
    EXPECT_EQ(ChangedShare(own, Picture(window)), 0);

    skins.SetHueOffset(500);
    EXPECT_EQ(skins.HueOffset(), 360);
    skins.SetHueOffset(-20);
    EXPECT_EQ(skins.HueOffset(), 0);
}

TEST_F(Skins, ASkinInTheSkinFolderTakesPrecedence) {
    testsupport::TempDir folder;
    testsupport::WriteFile(folder / "beijing.qss", "QMainWindow { background-color: #123456; }");
    skins.SetSkinFolder(QString::fromStdString(folder.path().string()));
    ASSERT_TRUE(skins.SetSkin("beijing"));
    EXPECT_EQ(qApp->styleSheet(), "QMainWindow { background-color: #123456; }");
    // Without its own palette file it keeps the built-in palette.
    EXPECT_EQ(qApp->palette().color(QPalette::Highlight), SkinManager::LoadSkin("beijing")->palette.color(QPalette::Highlight));
    // Skins the folder does not hold are the built-in ones.
    ASSERT_TRUE(skins.SetSkin("vista"));
    EXPECT_EQ(qApp->styleSheet(), SkinManager::LoadSkin("vista")->styleSheet);
}

// "System": no sheet, the desktop's style and palette, light or dark as the
// desktop asks; Fusion with a dark palette where the desktop's own palette
// is light. Under the offscreen platform no platform theme gives a palette.
TEST_F(Skins, TheSystemLookIsTheDesktopsLightOrDark) {
    SampleWindow window;
    window.show();
    ASSERT_TRUE(skins.SetSkin("pulsar"));
    skins.SetHueOffset(90);
    const QImage pulsar = Picture(window);

    skins.SetSystemColorScheme(ColorScheme::Light);
    ASSERT_TRUE(skins.SetSkin("System"));
    EXPECT_EQ(skins.CurrentSkin(), "System");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    const QPalette desktop = QApplication::style()->standardPalette();
    EXPECT_EQ(qApp->palette().color(QPalette::Window), desktop.color(QPalette::Window)) << "the hue leaves it alone";
    EXPECT_GT(qApp->palette().color(QPalette::Window).lightness(), 160);
    const QImage light = Picture(window);
    EXPECT_GT(ChangedShare(pulsar, light), 0.2);

    skins.SetSystemColorScheme(ColorScheme::Dark);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    EXPECT_LT(qApp->palette().color(QPalette::Window).lightness(), 80);
    EXPECT_GT(qApp->palette().color(QPalette::WindowText).lightness(), 200);
    QApplication::processEvents();
    EXPECT_EQ(window.label->palette().color(QPalette::WindowText), qApp->palette().color(QPalette::WindowText));
    EXPECT_GT(ChangedShare(light, Picture(window)), 0.4);
    skins.SetHueOffset(200);
    EXPECT_LT(qApp->palette().color(QPalette::Window).lightness(), 80);

    // Back to a skin: its sheet and its turned palette again.
    ASSERT_TRUE(skins.SetSkin("pulsar"));
    skins.SetHueOffset(90);
    EXPECT_EQ(ChangedShare(pulsar, Picture(window)), 0);
}
