#include "gui/seekbarwidget.h"

#include "gui/playerpainter.h"
#include "playback/player.h"

#include <QMouseEvent>
#include <QPainter>

namespace kelvora {

SeekBarWidget::SeekBarWidget(Player& player, QWidget* parent) : QWidget(parent), player_(&player) {
    setObjectName("PB");
    setFont(SeekBarFont(font()));
    player_->SetBarWidth(width());
    player_->SetBarHeight(height());
}

QSize SeekBarWidget::sizeHint() const { return {Player::DefaultBarWidth, Player::DefaultBarHeight}; }

void SeekBarWidget::paintEvent(QPaintEvent*) {
    QImage image = PaintSeekBar(player_->SeekBar(), size(), font());
    // Without a channel or cut mode the bar shows its idle scale.
    if (image.isNull()) image = PaintIdleSeekBar(size());
    if (image.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

void SeekBarWidget::resizeEvent(QResizeEvent*) {
    player_->SetBarWidth(width());
    player_->SetBarHeight(height());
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
    if (player_->MouseDown(ButtonOf(event->button()), ColumnOf(event))) update();
}

void SeekBarWidget::mouseMoveEvent(QMouseEvent* event) {
    bool changed = player_->MouseMove(ColumnOf(event));
    // The bar keeps the mouse while a button is held, so Qt reports no
    // leave: a drag that goes off the bar ends there, reaching the edge.
    if (!rect().contains(event->position().toPoint())) changed = player_->MouseLeave() || changed;
    if (changed) update();
}

void SeekBarWidget::mouseReleaseEvent(QMouseEvent*) {
    if (player_->MouseUp()) update();
}

void SeekBarWidget::leaveEvent(QEvent*) {
    if (player_->MouseLeave()) update();
}

} // namespace kelvora
