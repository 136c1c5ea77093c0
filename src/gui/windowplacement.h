#pragma once
// Where the main window opens. A remembered geometry is taken when the
// window it gives lies on a screen and is no smaller than the window's
// minimum; otherwise the window opens at its minimum size in the middle of
// the available screen. The minimum is the designed size, or the available
// screen when that is smaller (a high scale factor on a small screen), so
// the first window always fits.
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace kelvora {

// The designed size bounded by what the screen leaves for a window with a
// frame of `frame` (the title bar and borders the window manager adds).
QSize FittingMinimum(QSize designed, QSize available, QSize frame);

// What QWidget::saveGeometry holds of a window; nullopt when `saved` is
// not such a record.
struct SavedGeometry {
    QRect frame;  // with the window manager's frame
    QRect normal; // the client area when neither maximised nor full screen
    bool maximized = false;
    bool fullScreen = false;
};
std::optional<SavedGeometry> ReadSavedGeometry(const QByteArray& saved);

// True when `geometry` has its title row on the screen and at least half of
// its area on one of the screens.
bool OnScreen(const QRect& geometry, const QList<QRect>& availableScreens);

// Sets the window's minimum for the first screen of `availableScreens` (the
// primary one) and places it there, from `remembered` (saveGeometry) when
// that is sound.
void PlaceMainWindow(QWidget& window, QSize designed, const QByteArray& remembered,
                     const QList<QRect>& availableScreens);

} // namespace kelvora
