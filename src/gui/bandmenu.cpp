#include "gui/bandmenu.h"

#include <QPainter>

namespace kelvora {

BandMenu::BandMenu(const QString& bandText, QWidget* parent) : QMenu(parent), bandText_(bandText) {
    setContentsMargins(BandWidth, 0, 0, 0);
}

void BandMenu::paintEvent(QPaintEvent* event) {
    QMenu::paintEvent(event);
    QPainter painter(this);
    const QRect band(1, 1, BandWidth - 2, height() - 2);
    const QColor colour = palette().color(QPalette::Highlight);
    painter.fillRect(band, colour);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(BandWidth - 8);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::HighlightedText));
    // Written upwards from the bottom of the band.
    painter.translate(band.left(), band.bottom());
    painter.rotate(-90);
    painter.drawText(QRect(6, 0, band.height() - 12, band.width()), Qt::AlignLeft | Qt::AlignVCenter, bandText_);
}

} // namespace kelvora
