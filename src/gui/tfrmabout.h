#pragma once
// The About box: the product, its version, what it converts, and the
// versions of the libraries it runs on.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

namespace kelvora {

class Tfrmabout : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmabout(QWidget* parent = nullptr);

    static QString VersionText();   // "Version " + the program's version
    static QString FormatsText();   // the one line on the formats read and written
    // One line per library: "FFmpeg 5.1.6 (...)", ..., "Qt 6.4.2".
    static QStringList LibraryLines();

private:
    QLabel* lname;
    QLabel* lversion;
    QLabel* lformats;
    QLabel* llibraries;
    QLabel* lhome;
    QPushButton* btnok;
};

} // namespace kelvora
