#pragma once
// The spectrum analyser area: paints the player's TSpectrum over a copy of
// what lies behind it (the toolbar), in one step; a click switches the
// style. The controller repaints it on every frame of the 33 ms timer.
#include <QImage>
#include <QWidget>

namespace kelvora {

class ConverterSession;

class AnalyserWidget : public QWidget {
    Q_OBJECT
public:
    explicit AnalyserWidget(ConverterSession& session, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const QImage& Background() const { return background_; }

public slots:
    // The picture behind the analyser, scaled to its size; from then on
    // every frame is drawn over it.
    void CaptureBackground(const QImage& image);
    // Takes the picture from the parent widget (the toolbar) without its
    // children: at every playback start and after a skin change.
    void RecaptureBackground();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ConverterSession* session_;
    QImage background_;
    QImage frame_;
};

} // namespace kelvora
