// The main window started with N files on its command line (10,000 by
// default) against Add Folder of the same files in the same run: the time
// from the window's show until the last row is in the list, and the longest
// pause of the window's event loop meanwhile (a 10 ms timer's longest gap),
// medians of interleaved runs. The files are short WAV, FLAC and MP3 copies
// in one folder, named in the order the folder scan adds them.
// Prints both times, their ratio and the goal (1.2 s, as fast as Add Folder).
//   QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy commandline_bench [FILES] [RUNS]
#include "gui/tfrmmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace kelvora;
namespace fs = std::filesystem;

namespace {

struct Measure {
    double Ms = 0;      // until the last row was added
    double PauseMs = 0; // the event loop's longest pause meanwhile
    size_t Rows = 0;
};

// Runs the event loop until the window has added the last file, timing it
// from `clock`'s start and watching the loop's pauses.
Measure Follow(Tfrmmain& window, const QElapsedTimer& clock) {
    Measure out;
    qint64 last = clock.elapsed();
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        out.PauseMs = std::max(out.PauseMs, static_cast<double>(now - last));
        last = now;
    });
    tick.start();
    QEventLoop loop;
    QObject::connect(&window, &Tfrmmain::filesAdded, &loop, &QEventLoop::quit);
    loop.exec();
    out.Ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    out.Rows = window.Session().List().Count();
    return out;
}

Measure FromCommandLine(const QStringList& files, const fs::path& music) {
    Tfrmmain window(music.string());
    window.InitPlayback();
    window.SetCommandLineFiles(files);
    QElapsedTimer clock;
    clock.start();
    window.show();
    return Follow(window, clock);
}

// The first show of a window without files: what a start costs before any
// file is added.
double FirstShow(const fs::path& music) {
    Tfrmmain window(music.string());
    window.InitPlayback();
    QSignalSpy shown(&window, &Tfrmmain::firstShown);
    QElapsedTimer clock;
    clock.start();
    window.show();
    shown.wait(10000);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

Measure AddFolder(const fs::path& folder, const fs::path& music) {
    Tfrmmain window(music.string());
    window.InitPlayback();
    QSignalSpy shown(&window, &Tfrmmain::firstShown);
    window.show();
    shown.wait(10000);
    QElapsedTimer clock;
    clock.start();
    window.AddPaths({QString::fromStdString(folder.string())}, Tfrmmain::AddMode::Folder);
    return Follow(window, clock);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const fs::path work = fs::temp_directory_path() / ("commandline_bench." + std::to_string(getpid()));
    setenv("HOME", work.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const fs::path in = work / "in";
    fs::create_directories(in);
    const std::string tone = (work / "tone.wav").string();
    if (!Run("sox -n -r 44100 -c 2 -b 16 '" + tone + "' synth 0.5 sine 440 vol 0.5") ||
        !Run("ffmpeg -v error -i '" + tone + "' '" + (work / "tone.flac").string() + "'") ||
        !Run("ffmpeg -v error -i '" + tone + "' '" + (work / "tone.mp3").string() + "'")) {
        std::fprintf(stderr, "cannot make the files (sox, ffmpeg)\n");
        return 1;
    }
    const char* kinds[] = {"wav", "flac", "mp3"};
    QStringList files;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%06d.%s", i, kinds[i % 3]);
        fs::copy_file(work / (std::string("tone.") + kinds[i % 3]), in / name);
        files << QString::fromStdString((in / name).string());
    }

    std::vector<double> ownMs, folderMs, ownPause, folderPause, emptyMs;
    size_t ownRows = 0, folderRows = 0;
    for (int run = 0; run < runs; ++run) {
        const Measure own = FromCommandLine(files, work);
        const Measure folder = AddFolder(in, work);
        emptyMs.push_back(FirstShow(work));
        ownMs.push_back(own.Ms);
        ownPause.push_back(own.PauseMs);
        folderMs.push_back(folder.Ms);
        folderPause.push_back(folder.PauseMs);
        ownRows = own.Rows;
        folderRows = folder.Rows;
    }
    fs::remove_all(work);
    const double own = Median(ownMs), folder = Median(folderMs);
    std::printf("%d files, medians of %d runs:\n", count, runs);
    std::printf("  command line: %.0f ms to the last of %zu rows, longest pause %.0f ms\n", own, ownRows,
                Median(ownPause));
    std::printf("  Add Folder:   %.0f ms to the last of %zu rows, longest pause %.0f ms\n", folder, folderRows,
                Median(folderPause));
    const double empty = Median(emptyMs);
    std::printf("  first show of a window without files: %.0f ms\n", empty);
    std::printf("  ratio command line / Add Folder: %.2f, less the first show: %.2f (goal: 1.0, and at most 1200 ms)\n",
                folder > 0 ? own / folder : 0.0, folder > 0 ? (own - empty) / folder : 0.0);
    return ownRows == folderRows && ownRows == static_cast<size_t>(count) ? 0 : 1;
}
