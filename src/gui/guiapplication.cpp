#include "gui/guiapplication.h"

#include "encoding/uitext.h"
#include "gui/appicons.h"
#include "gui/messagebox.h"
#include "gui/tfrmmain.h"
#include "gui/translations.h"
#include "gui/windowplacement.h"
#include "session/stopsignals.h"
#include "settings/userfolders.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QSettings>

#include <QSocketNotifier>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <system_error>

namespace kelvora {

namespace {

constexpr const char* GeometryKey = "mainwindow/geometry";

// SIGTERM and SIGINT close the window as its close box does: a conversion
// is cancelled (its unfinished file removed) and the program ends with the
// signal's status. A second signal ends it at once.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t quitSignal = 0;

void OnQuitSignal(int signo) {
    if (quitSignal != 0) _exit(128 + signo);
    quitSignal = signo;
    const char byte = static_cast<char>(signo);
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &byte, 1);
}

void InstallQuitSignals() {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    InstallStopSignals(OnQuitSignal);
}

// The working folder holds the settings file; without it the program runs
// on the default settings.
void MakeWorkFolder(const std::string& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        ShowMessage(nullptr, MessageKind::Error, QString::fromStdString(Fill(UiText("Engine", "Cannot create %1"), {folder})));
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
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvora");
    QApplication::setOrganizationName("Kelvora");
    QApplication::setApplicationVersion(KELVORA_VERSION);
    // The desktop matches the windows to kelvora.desktop and its icon by this name.
    QGuiApplication::setDesktopFileName("kelvora");
    QApplication::setWindowIcon(KelvoraIcon());
    InstallTranslations(QLocale());
    // Outside a desktop that names its icon theme, the toolbar still finds
    // the common freedesktop icons.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setFallbackThemeName("Adwaita");

    InstallQuitSignals();
    int result = 0;
    {
        std::unique_ptr<Tfrmmain> window = CreateMainWindow(QApplication::arguments().mid(1));
        QSocketNotifier signalled(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&signalled, &QSocketNotifier::activated, window.get(), [&window] {
            char byte;
            while (read(signalPipe[0], &byte, 1) > 0) {
            }
            window->close();
        });
        QSettings remembered;
        QList<QRect> screens;
        if (const QScreen* primary = QApplication::primaryScreen()) screens << primary->availableGeometry();
        for (const QScreen* screen : QApplication::screens())
            if (screen != QApplication::primaryScreen()) screens << screen->availableGeometry();
        PlaceMainWindow(*window, window->DesignedSize(), remembered.value(GeometryKey).toByteArray(), screens);
        window->show();
        result = QApplication::exec();
        remembered.setValue(GeometryKey, window->saveGeometry());
    }
    return quitSignal != 0 ? 128 + quitSignal : result;
}

} // namespace kelvora
