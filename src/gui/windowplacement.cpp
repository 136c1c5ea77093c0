#include "gui/windowplacement.h"

#include <QDataStream>
#include <QWidget>

#include <algorithm>

namespace kelvora {

namespace {

// What a window manager typically adds around a window before the window
// is shown and its real frame is known.
constexpr QSize UnknownFrame(8, 36);

long long Area(const QRect& r) { return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height(); }

} // namespace

QSize FittingMinimum(QSize designed, QSize available, QSize frame) {
    return designed.boundedTo(available - frame).expandedTo(QSize(1, 1));
}

std::optional<SavedGeometry> ReadSavedGeometry(const QByteArray& saved) {
    // QWidget::saveGeometry's layout: magic, version, the frame and the
    // normal geometry, the screen, the window states.
    if (saved.size() < 4) return std::nullopt;
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    stream >> magic >> major >> minor;
    if (magic != 0x1D9D0CB || major < 1) return std::nullopt;
    SavedGeometry geometry;
    qint32 screen = 0;
    quint8 maximized = 0, fullScreen = 0;
    stream >> geometry.frame >> geometry.normal >> screen >> maximized >> fullScreen;
    if (stream.status() != QDataStream::Ok) return std::nullopt;
    geometry.maximized = maximized != 0;
    geometry.fullScreen = fullScreen != 0;
    return geometry;
}

bool OnScreen(const QRect& geometry, const QList<QRect>& availableScreens) {
    for (const QRect& screen : availableScreens) {
        const QRect titleRow(geometry.left(), geometry.top(), geometry.width(), 1);
        if (!screen.intersects(titleRow)) continue;
        if (Area(screen.intersected(geometry)) * 2 >= Area(geometry)) return true;
    }
    return false;
}

void PlaceMainWindow(QWidget& window, QSize designed, const QByteArray& remembered,
                     const QList<QRect>& availableScreens) {
    const QRect screen = availableScreens.isEmpty() ? QRect(QPoint(0, 0), designed) : availableScreens.front();
    QSize frame = window.frameGeometry().size() - window.geometry().size();
    if (frame.isEmpty()) frame = UnknownFrame;
    const QSize minimum = FittingMinimum(designed, screen.size(), frame);
    window.setMinimumSize(minimum);

    // Judged by what was saved, before restoreGeometry fits it to the
    // screens by itself.
    if (const std::optional<SavedGeometry> saved = ReadSavedGeometry(remembered)) {
        const QRect normal = saved->normal;
        const bool sound = saved->maximized || saved->fullScreen ||
                           (normal.width() >= minimum.width() && normal.height() >= minimum.height() &&
                            OnScreen(saved->frame, availableScreens));
        if (sound && window.restoreGeometry(remembered)) return;
    }
    window.resize(minimum);
    QRect placed(QPoint(0, 0), minimum + frame);
    placed.moveCenter(screen.center());
    placed.moveTopLeft(QPoint(std::max(placed.left(), screen.left()), std::max(placed.top(), screen.top())));
    window.move(placed.topLeft());
}

} // namespace kelvora
