#include "gui/guiapplication.h"

#include "gui/appicons.h"
#include "gui/messagebox.h"
#include "gui/tfrmmain.h"
#include "settings/userfolders.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QSettings>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kelvora {

namespace {

constexpr const char* GeometryKey = "mainwindow/geometry";

// The working folder holds the settings file; without it the program runs
// on the default settings.
void MakeWorkFolder(const std::string& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        ShowMessage(nullptr, MessageKind::Error, QString::fromStdString("Cannot create " + folder));
}

} // namespace

std::unique_ptr<Tfrmmain> CreateMainWindow(const QStringList& arguments) {
    auto window = std::make_unique<Tfrmmain>(UserMusicFolder());
    window->InitPlayback();
    MakeWorkFolder(WorkFolder());
    window->SetSettingsFile(SettingsFilePath());
    window->SetCommandLineFiles(arguments);
    return window;
}

int RunKelvora(int argc, char** argv) {
    // The sound system would otherwise take over SIGTERM and SIGINT, and a
    // logout or kill would no longer end the program.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    // A file-size limit is a write error of the output it stops, reported
    // and cleaned up like a full disk, not the end of the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvora");
    QApplication::setOrganizationName("Kelvora");
    QApplication::setApplicationVersion(KELVORA_VERSION);
    // The desktop matches the windows to kelvora.desktop and its icon by this name.
    QGuiApplication::setDesktopFileName("kelvora");
    QApplication::setWindowIcon(KelvoraIcon());
    // Outside a desktop that names its icon theme, the toolbar still finds
    // the common freedesktop icons.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setFallbackThemeName("Adwaita");

    int result = 0;
    {
        std::unique_ptr<Tfrmmain> window = CreateMainWindow(QApplication::arguments().mid(1));
        QSettings remembered;
        if (!window->restoreGeometry(remembered.value(GeometryKey).toByteArray())) {
            if (const QScreen* screen = QApplication::primaryScreen()) {
                QRect frame = window->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                window->move(frame.topLeft());
            }
        }
        window->show();
        result = QApplication::exec();
        remembered.setValue(GeometryKey, window->saveGeometry());
    }
    return result;
}

} // namespace kelvora
