#include "gui/guiapplication.h"

#include "gui/appicons.h"

#include <QApplication>
#include <QMainWindow>

namespace kelvora {

int RunKelvora(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvora");
    QApplication::setApplicationVersion(KELVORA_VERSION);
    // The desktop matches the windows to kelvora.desktop and its icon by this name.
    QGuiApplication::setDesktopFileName("kelvora");
    QApplication::setWindowIcon(KelvoraIcon());
    QMainWindow window;
    window.setWindowTitle("Kelvora");
    window.resize(663, 421);
    window.show();
    return app.exec();
}

} // namespace kelvora
