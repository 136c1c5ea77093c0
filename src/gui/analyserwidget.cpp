#include "gui/analyserwidget.h"

#include "gui/playerpainter.h"
#include "session/convertersession.h"

#include <QMouseEvent>
#include <QPainter>

namespace kelvora {

AnalyserWidget::AnalyserWidget(ConverterSession& session, QWidget* parent) : QWidget(parent), session_(&session) {
    setObjectName("analyser");
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The picture has the spectrum's size.
    setFixedSize(session_->Player().Spectrum().Width(), session_->Player().Spectrum().Height());
}

QSize AnalyserWidget::sizeHint() const { return {Player::AnalyserWidth, Player::AnalyserHeight}; }

void AnalyserWidget::CaptureBackground(const QImage& image) {
    const QSize size(session_->Player().Spectrum().Width(), session_->Player().Spectrum().Height());
    background_ = image.size() == size ? image.convertToFormat(QImage::Format_RGB32)
                                       : image.scaled(size).convertToFormat(QImage::Format_RGB32);
    session_->SetAnalyserBackground();
    update();
}

void AnalyserWidget::RecaptureBackground() {
    QWidget* behind = parentWidget();
    if (!behind || !isVisible()) return;
    // From the analyser's top left to the parent's right and bottom edge,
    // as the toolbar itself paints it (its buttons and this widget left out).
    const QRect area(geometry().topLeft(), behind->rect().bottomRight());
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(behind->palette().color(behind->backgroundRole()));
    behind->render(&image, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    CaptureBackground(image);
}

void AnalyserWidget::paintEvent(QPaintEvent*) {
    PaintFrame(session_->Player().Spectrum(), frame_, background_);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), frame_);
}

void AnalyserWidget::mousePressEvent(QMouseEvent*) {
    session_->AnalyserClick();
    update();
}

} // namespace kelvora
