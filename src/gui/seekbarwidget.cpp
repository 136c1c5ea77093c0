#include "gui/seekbarwidget.h"

#include "gui/playerpainter.h"
#include "session/convertersession.h"

#include <QMouseEvent>
#include <QPainter>

namespace kelvora {

SeekBarWidget::SeekBarWidget(ConverterSession& session, QWidget* parent) : QWidget(parent), session_(&session) {
    setObjectName("PB");
    setFont(SeekBarFont(font()));
    session_->SetSeekBarSize(width(), height());
}

QSize SeekBarWidget::sizeHint() const { return {Player::DefaultBarWidth, Player::DefaultBarHeight}; }

void SeekBarWidget::paintEvent(QPaintEvent*) {
    QImage image = PaintSeekBar(session_->Player().SeekBar(), size(), font());
    // Without a channel or cut mode the bar shows its idle scale.
    if (image.isNull()) image = PaintIdleSeekBar(size());
    if (image.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

void SeekBarWidget::resizeEvent(QResizeEvent*) {
    session_->SetSeekBarSize(width(), height());
}

namespace {
MouseButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return MouseButton::Left;
    }
}
int64_t ColumnOf(const QMouseEvent* event) { return static_cast<int64_t>(event->position().x()); }
} // namespace

void SeekBarWidget::mousePressEvent(QMouseEvent* event) {
    if (session_->SeekBarMouseDown(ButtonOf(event->button()), ColumnOf(event))) update();
}

void SeekBarWidget::mouseMoveEvent(QMouseEvent* event) {
    bool changed = session_->SeekBarMouseMove(ColumnOf(event));
    // The bar keeps the mouse while a button is held, so Qt reports no
    // leave: a drag that goes off the bar ends there, reaching the edge.
    if (!rect().contains(event->position().toPoint())) changed = session_->SeekBarMouseLeave() || changed;
    if (changed) update();
}

void SeekBarWidget::mouseReleaseEvent(QMouseEvent*) {
    if (session_->SeekBarMouseUp()) update();
}

void SeekBarWidget::leaveEvent(QEvent*) {
    if (session_->SeekBarMouseLeave()) update();
}

} // namespace kelvora
