// What the main window shows, read from its grabbed picture.
#include "mainwindowfixture.h"

#include "gui/bandmenu.h"
#include "gui/skinmanager.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstdlib>

using namespace kelvora;
using guitest::MainWindowTest;

namespace {

// The commonest colour of a horizontal strip of the picture.
QRgb CommonestColour(const QImage& image, int y, int x0, int x1) {
    QMap<QRgb, int> counts;
    for (int x = x0; x < x1; ++x) counts[image.pixel(x, y)] += 1;
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) most = it.value(), best = it.key();
    return best;
}

} // namespace

TEST_F(MainWindowTest, GrabbedWindowShowsTheHintOnAnEmptyListAndAlternatingRows) {
    ShowWindow();
    // The designed client area below the menu bar.
    EXPECT_EQ(window->width(), Tfrmmain::ClientWidth);
    EXPECT_EQ(window->height() - window->menuBar()->height(), Tfrmmain::ClientHeight);
    QWidget* viewport = window->audiolist()->viewport();
    const QPoint origin = viewport->mapTo(window.get(), QPoint(0, 0));
    const QColor highlight = window->audiolist()->palette().color(QPalette::Highlight);

    auto hintPixels = [&](const QImage& image) {
        int n = 0;
        for (int y = 120; y < 160; ++y)
            for (int x = 160; x < 460; ++x)
                if (QColor(image.pixel(origin + QPoint(x, y))) == highlight) ++n;
        return n;
    };
    const QImage empty = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(hintPixels(empty), 300) << "the hint is drawn in the highlight colour";
    // Nothing of the hint above or to the left of its place.
    int stray = 0;
    for (int y = 20; y < 110; ++y)
        for (int x = 10; x < 150; ++x)
            if (QColor(empty.pixel(origin + QPoint(x, y))) == highlight) ++stray;
    EXPECT_EQ(stray, 0);

    AddFiles({QString::fromStdString(Audio("a.wav")), QString::fromStdString(Audio("b.wav")),
              QString::fromStdString(Audio("c.wav"))});
    const QImage rows = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(hintPixels(rows), 0) << "no hint over rows";
    AudioListView* view = window->audiolist();
    // The skin's two row colours, one after the other.
    const QRgb base = view->palette().color(QPalette::Base).rgb();
    const QRgb alternate = view->palette().color(QPalette::AlternateBase).rgb();
    EXPECT_NE(base, alternate);
    const QRgb expected[] = {base, alternate, base};
    for (int r = 0; r < 3; ++r) {
        const QRect rect = view->visualRect(view->model()->index(r, 1)).translated(origin);
        EXPECT_EQ(CommonestColour(rows, rect.center().y(), origin.x(), origin.x() + viewport->width()), expected[r])
            << "row " << r;
    }
}

namespace {

int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The text colour of a grabbed box: of the inner left part (no frame, no
// arrow), the pixel farthest from the commonest colour there.
QRgb TextColour(QWidget* box) {
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inner(4, 4, image.width() * 3 / 5, image.height() - 8);
    QMap<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) counts[image.pixel(x, y)] += 1;
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    QRgb text = background;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (Distance(it.key(), background) > Distance(text, background)) text = it.key();
    return text;
}

} // namespace

// A disabled list or text box (the MP3 page's VBR lists with VBR off) must
// look disabled in every skin: its text is drawn in another colour.
TEST_F(MainWindowTest, DisabledBoxesLookDisabledInEverySkin) {
    ShowWindow();
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    QComboBox enabledBox, disabledBox;
    QLineEdit enabledEdit("Quailty: 192"), disabledEdit("Quailty: 192");
    for (QComboBox* box : {&enabledBox, &disabledBox}) {
        box->addItem("WWWWWWW 320");
        box->setMinimumWidth(160);
        layout->addWidget(box);
    }
    for (QLineEdit* edit : {&enabledEdit, &disabledEdit}) {
        edit->setText("WWWWWWW 320");
        edit->setMinimumWidth(160);
        layout->addWidget(edit);
    }
    disabledBox.setEnabled(false);
    disabledEdit.setEnabled(false);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    struct Look {
        QString skin;
        ColorScheme scheme;
        QString name;
    };
    std::vector<Look> looks;
    for (const QString& skin : SkinManager::SkinNames()) looks.push_back({skin, ColorScheme::NoPreference, skin});
    looks.push_back({"System", ColorScheme::Light, "System-light"});
    looks.push_back({"System", ColorScheme::Dark, "System-dark"});
    for (const auto& [skin, scheme, name] : looks) {
        window->Skins()->SetSystemColorScheme(scheme);
        ASSERT_TRUE(window->Skins()->SetSkin(skin)) << name.toStdString();
        QApplication::processEvents();
        if (qEnvironmentVariableIsSet("KELVORA_GRAB_DIR"))
            panel.grab().save(qEnvironmentVariable("KELVORA_GRAB_DIR") + "/disabled-" + name + ".png");
        EXPECT_GT(Distance(TextColour(&enabledBox), TextColour(&disabledBox)), 60) << name.toStdString();
        EXPECT_GT(Distance(TextColour(&enabledEdit), TextColour(&disabledEdit)), 60) << name.toStdString();
    }
}

// The list's context menu shows "Kelvora" in a band beside its entries, in
// every skin: the strip in the highlight colour with the text's pixels in it,
// and the entries to the right of it.
TEST_F(MainWindowTest, TheListMenuHasTheKelvoraBandInEverySkin) {
    ShowWindow();
    auto* menu = qobject_cast<BandMenu*>(window->PrepareContextMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->BandText(), "Kelvora");
    for (const QString& skin : SkinManager::SkinNames()) {
        SCOPED_TRACE(skin.toStdString());
        ASSERT_TRUE(window->Skins()->SetSkin(skin));
        menu->popup(window->mapToGlobal(QPoint(100, 100)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
        menu->hide();
        const QRgb band = menu->palette().color(QPalette::Highlight).rgb();
        int bandPixels = 0, textPixels = 0;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < BandMenu::BandWidth - 2; ++x) {
                if (image.pixel(x, y) == band) ++bandPixels;
                else if (Distance(image.pixel(x, y), band) > 100) ++textPixels;
            }
        EXPECT_GT(bandPixels, image.height() * 8) << "the band's strip";
        EXPECT_GT(textPixels, 60) << "the band's text";
        // The first entry starts right of the band.
        EXPECT_GE(menu->actionGeometry(menu->actions().front()).left(), BandMenu::BandWidth);
    }
}

// Under the skins the list's rows are white and light grey as designed; in
// the System look they take the desktop's colours, dark ones too.
TEST_F(MainWindowTest, TheListTakesTheDesktopsColoursInTheSystemLook) {
    ShowWindow();
    QWidget* rows = window->audiolist()->viewport();
    ASSERT_TRUE(window->Skins()->SetSkin("vista"));
    EXPECT_EQ(window->audiolist()->palette().color(QPalette::Base), QColor(Qt::white));
    window->Skins()->SetSystemColorScheme(ColorScheme::Dark);
    ASSERT_TRUE(window->Skins()->SetSkin("System"));
    QApplication::processEvents();
    EXPECT_EQ(rows->palette().color(QPalette::Base), qApp->palette().color(QPalette::Base));
    EXPECT_LT(rows->palette().color(QPalette::Base).lightness(), 80);
    ASSERT_TRUE(window->Skins()->SetSkin("vista"));
    QApplication::processEvents();
    EXPECT_EQ(window->audiolist()->palette().color(QPalette::Base), QColor(Qt::white));
}
