// What the main window shows, read from its grabbed picture.
#include "mainwindowfixture.h"

#include <QImage>
#include <QMap>
#include <QMenuBar>
#include <QPixmap>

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
