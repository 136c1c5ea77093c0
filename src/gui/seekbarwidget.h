#pragma once
// The seek bar `PB`: paints the player's seek-bar scene in one step and
// hands mouse and size changes to the session's player. Holds nothing but
// the session.
#include <QWidget>

namespace kelvora {

class ConverterSession;

class SeekBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit SeekBarWidget(ConverterSession& session, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ConverterSession* session_;
};

} // namespace kelvora
