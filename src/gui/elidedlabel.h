#pragma once
// A one-line label for values of any length (file names, folders): the text
// is shortened in the middle with an ellipsis to the width the layout gives
// it, and the whole text is its tooltip, so nothing is clipped or lost.
#include <QLabel>
#include <QString>

namespace kelvora {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Elide();

    QString full_;
};

} // namespace kelvora
