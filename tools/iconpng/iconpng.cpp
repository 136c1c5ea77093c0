// Writes the program's icon as PNG pictures for the hicolor icon theme:
//   iconpng ICON.svg OUTDIR  ->  OUTDIR/<n>x<n>/apps/kelvora.png for every size n.
// Run at build time on the offscreen platform.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: iconpng ICON.svg OUTDIR\n");
        return 2;
    }
    // Through the SVG icon engine, as the desktop's toolkits draw it.
    const QIcon svg(QString::fromLocal8Bit(argv[1]));
    if (svg.availableSizes().isEmpty() && svg.pixmap(16).isNull()) {
        std::fprintf(stderr, "iconpng: cannot read %s\n", argv[1]);
        return 1;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QImage image = svg.pixmap(QSize(size, size)).toImage();
        const QString folder = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (image.size() != QSize(size, size) || !QDir().mkpath(folder) || !image.save(folder + "/kelvora.png")) {
            std::fprintf(stderr, "iconpng: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
