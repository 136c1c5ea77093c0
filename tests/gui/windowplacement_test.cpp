// Where the main window opens: a sound remembered geometry is kept; one
// off the screen or below the minimum opens on the screen at the minimum;
// on a small logical screen (scale factor 2 on 1280 x 1024) the window fits.
#include "gui/windowplacement.h"
#include "mainwindowfixture.h"

using namespace kelvora;

namespace guitest {
namespace {

QByteArray Remembered(const QRect& geometry) {
    QWidget widget;
    widget.setGeometry(geometry);
    return widget.saveGeometry();
}

TEST_F(MainWindowTest, ARememberedGeometryIsKeptOnlyWhenOnScreenAndNotBelowTheMinimum) {
    const QList<QRect> screens = {QRect(0, 0, 1280, 1000)};
    const QSize minimum = window->DesignedSize();
    ASSERT_EQ(minimum.width(), Tfrmmain::ClientWidth);
    const struct {
        const char* what;
        QRect remembered; // empty: nothing remembered
        bool kept;
    } cases[] = {
        {"nothing remembered", {}, false},
        {"a sound one", QRect(100, 80, 900, 600), true},
        {"off to the right", QRect(5000, 80, 900, 600), false},
        {"title above the screen", QRect(100, -700, 900, 600), false},
        {"narrower than the minimum", QRect(100, 80, 450, 600), false},
        {"300 px wide and low", QRect(100, 80, 300, 200), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tfrmmain w(Path("music/").string());
        PlaceMainWindow(w, w.DesignedSize(), c.remembered.isEmpty() ? QByteArray() : Remembered(c.remembered),
                        screens);
        EXPECT_EQ(w.minimumSize(), minimum);
        if (c.kept) {
            EXPECT_EQ(w.geometry().size(), c.remembered.size());
            EXPECT_EQ(w.geometry().topLeft(), c.remembered.topLeft());
            continue;
        }
        EXPECT_EQ(w.size(), minimum);
        EXPECT_TRUE(screens.front().contains(w.frameGeometry())) << w.frameGeometry().x() << "," << w.frameGeometry().y();
        // In the middle of the screen.
        EXPECT_LE(std::abs(w.frameGeometry().center().x() - screens.front().center().x()), 10);
    }
}

TEST_F(MainWindowTest, AtScaleFactorTwoOnA1280By1024ScreenTheWindowFits) {
    // 1280 x 1024 device pixels at scale 2, less a 24 px panel.
    const QRect available(0, 12, 640, 500);
    PlaceMainWindow(*window, window->DesignedSize(), {}, {available});
    ShowWindow();
    EXPECT_LE(window->minimumSize().width(), available.width());
    EXPECT_LE(window->minimumSize().height(), available.height());
    EXPECT_TRUE(available.contains(window->geometry())) << window->geometry().width() << "x" << window->geometry().height();
    // Every toolbar command stays reachable (the toolbar's overflow button).
    EXPECT_LE(window->width(), available.width());
}

TEST(WindowPlacement, OnScreenNeedsTheTitleRowAndHalfTheWindowOnOneScreen) {
    const QList<QRect> two = {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)};
    EXPECT_TRUE(OnScreen(QRect(100, 100, 600, 400), two));
    EXPECT_TRUE(OnScreen(QRect(1500, 100, 600, 400), two)) << "on the second screen, a little off its edge";
    EXPECT_FALSE(OnScreen(QRect(2500, 100, 600, 400), two));
    EXPECT_FALSE(OnScreen(QRect(100, -50, 600, 400), two)) << "the title bar out of reach";
    EXPECT_FALSE(OnScreen(QRect(100, 700, 600, 400), two)) << "most of it below the screen";
    EXPECT_EQ(FittingMinimum(QSize(663, 440), QSize(1280, 1000), QSize(8, 36)), QSize(663, 440));
    EXPECT_EQ(FittingMinimum(QSize(663, 440), QSize(640, 500), QSize(8, 36)), QSize(632, 440));
}

} // namespace
} // namespace guitest
