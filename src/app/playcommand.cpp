#include "app/playcommand.h"

#include "app/commandlinefiles.h"
#include "playback/seekbarscene.h"
#include "session/convertersession.h"
#include "settings/settingsstore.h"
#include "settings/userfolders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace kelvora {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) { interrupted = true; }

// The player's window on a terminal: messages on standard error.
class PlayConsole : public HeadlessHost {
public:
    void SetStatus(const std::string&) override {}
    void ShowError(const std::string& message) override { Error(message); }
    void ShowInformation(const std::string& message) override { Error(message); }

    void Error(const std::string& message) {
        EndLine();
        std::fprintf(stderr, "kelvora-cli: %s\n", message.c_str());
    }
    // The position line, rewritten in place on a terminal.
    void Position(const std::string& text) {
        if (!terminal_ || text == shown_) return;
        shown_ = text;
        std::fprintf(stderr, "\r%s", text.c_str());
        std::fflush(stderr);
    }
    void EndLine() {
        if (!shown_.empty()) std::fprintf(stderr, "\n");
        shown_.clear();
    }

private:
    bool terminal_ = isatty(STDERR_FILENO) != 0;
    std::string shown_;
};

int Usage() {
    std::fprintf(stderr, "usage: kelvora-cli play [--settings FILE] [--track N] FILE...\n");
    return 2;
}

// What a command left: the error shown, the entry started named.
bool Report(const PlayerResult& result, PlayConsole& console) {
    if (!result.error.empty()) console.Error(result.error);
    if (result.started && !result.status.empty()) {
        console.EndLine();
        std::printf("%s\n", result.status.c_str());
        std::fflush(stdout);
    }
    return result.error.empty();
}

} // namespace

int RunPlayCommand(const std::vector<std::string>& args) {
    std::optional<fs::path> settingsFile;
    int track = 1;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--settings" && hasValue) {
            settingsFile = args[++i];
        } else if (arg == "--track" && hasValue) {
            const std::string& v = args[++i];
            if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos) return Usage();
            track = std::stoi(v);
            if (track < 1) return Usage();
        } else if (arg == "--") {
            files.insert(files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return Usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) return Usage();

    PlayConsole console;
    ConverterSession session(console,
                             LoadSettings(settingsFile ? *settingsFile : fs::path(SettingsFilePath()), DefaultSettings()));
    int status = AddCommandLineFiles(session, files) ? 0 : 1;
    const FileList& list = session.List();
    if (list.Empty()) return 1;
    if (static_cast<size_t>(track) > list.Count()) {
        console.Error("there is no entry " + std::to_string(track) + " (" + std::to_string(list.Count()) + " in all)");
        return 1;
    }
    if (const std::string error = session.InitPlayback(); !error.empty()) {
        console.Error(error);
        return 1;
    }

    const Player& player = session.Player();
    for (size_t i = 0; i < list.Count(); ++i) session.SetRowSelected(i, static_cast<int>(i) == track - 1);
    if (!Report(session.Play(), console)) return 1;

    interrupted = false;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    struct sigaction previousInt {}, previousTerm {};
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);

    // The owner's loop: the end notice (or the 33 ms frame), then the
    // position, until the play mode stops or the user does.
    while (!interrupted && player.HasChannel()) {
        session.WaitForPlayerEnd(std::chrono::milliseconds(33));
        if (!Report(session.DeliverPlayerEnd(), console)) status = 1;
        session.PlayerTick();
        if (!player.HasChannel()) break;
        const SeekScale& scale = player.Scale();
        console.Position(CursorLabel(player.CursorSeconds()) + " / " +
                         CursorLabel(scale.SecondsAt(scale.EndBytes())) +
                         (player.State() == PlayerState::Paused ? " paused" : ""));
    }
    session.StopPlayback();
    console.EndLine();
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
    return status;
}

} // namespace kelvora
