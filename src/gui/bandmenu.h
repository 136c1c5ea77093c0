#pragma once
// A popup menu with a band beside its entries: a strip down its left edge
// in the skin's highlight colour, with a text (the program's name) written
// upwards in it, as skinned menus of desktop programs show it.
#include <QMenu>
#include <QString>

namespace kelvora {

class BandMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int BandWidth = 22;

    explicit BandMenu(const QString& bandText, QWidget* parent = nullptr);

    const QString& BandText() const { return bandText_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString bandText_;
};

} // namespace kelvora
