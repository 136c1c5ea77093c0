// The program's start-up: the working folder, the settings and the
// command-line files at first show, and a machine without a sound device.
#include "mainwindowfixture.h"

#include "catalogue/decoderkind.h"
#include "gui/guiapplication.h"
#include "gui/skinmanager.h"
#include "support/modulefixture.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QSignalSpy>

#include <fstream>
#include <map>
#include <set>

#include <csignal>

#include <cstdlib>
#include <optional>

using namespace kelvora;

namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageSink([this](MessageKind kind, const QString& text) { messages.push_back({kind, text}); });
        std::filesystem::create_directories(home());
        // A home without user-dirs.dirs and no XDG folder variables: the
        // documents and music folders are the home folder.
        env.Set("HOME", home().string());
        env.Set("XDG_CONFIG_HOME", (tmp.path() / "config").string());
        env.Set("XDG_DOCUMENTS_DIR", std::nullopt);
        env.Set("XDG_MUSIC_DIR", std::nullopt);
    }
    void TearDown() override {
        window.reset();
        SetMessageSink({});
    }
    std::filesystem::path home() const { return tmp.path() / "home"; }

    // Starts the window as the program does and waits for its first show
    // and the command line's files.
    void Start(const QStringList& arguments = {}) {
        window = CreateMainWindow(arguments);
        QSignalSpy shown(window.get(), &Tfrmmain::firstShown);
        window->show();
        ASSERT_TRUE(shown.wait(5000));
        EXPECT_TRUE(window->isVisible());
        WaitAdded();
    }

    testsupport::TempDir tmp;
    ScopedEnv env;
    // Until the files the window is adding on its workers are in the list.
    void WaitAdded() {
        for (int i = 0; i < 2000 && window->Adding(); ++i) QTest::qWait(5);
        ASSERT_FALSE(window->Adding());
    }

    std::unique_ptr<Tfrmmain> window;
    std::vector<guitest::Message> messages;
};

} // namespace

TEST_F(StartUpTest, WithoutADocumentsFolderTheWorkingFolderIsMadeInHome) {
    const std::string home = this->home().string() + "/";
    // The settings file of an earlier run is read at first show.
    std::filesystem::create_directories(this->home() / "kvd");
    testsupport::WriteFile(this->home() / "kvd/kelv.ini", "[output]\nopenfloder=0\n");
    Start();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(std::filesystem::is_directory(home + "kvd"));
    EXPECT_FALSE(window->Session().CurrentSettings().copen);
    EXPECT_EQ(window->Session().CurrentSettings().efolder, home);
    EXPECT_EQ(window->StatusText(2), QString::fromStdString("Output Folder:" + home));
    EXPECT_TRUE(window->PlaybackAvailable());

    // A fresh home gets its working folder made.
    window.reset();
    std::filesystem::remove_all(this->home() / "kvd");
    Start();
    EXPECT_TRUE(std::filesystem::is_directory(home + "kvd"));
    EXPECT_TRUE(window->Session().CurrentSettings().copen);
}

TEST_F(StartUpTest, AnUncreatableWorkingFolderIsReportedAndTheProgramGoesOn) {
    const std::filesystem::path file = tmp.path() / "documents-is-a-file";
    testsupport::WriteFile(file, "x");
    env.Set("XDG_DOCUMENTS_DIR", file.string());
    Start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_EQ(messages[0].text, QString::fromStdString("Cannot create " + file.string() + "/kvd/"));
    EXPECT_EQ(window->StatusText(0), "Welcome to use Kelvora");
}

TEST_F(StartUpTest, CommandLineAddsOnlyTheFilesAFolderScanWouldTake) {
    const std::filesystem::path wav = tmp.path() / "song.wav", mp3 = tmp.path() / "song.mp3";
    const std::filesystem::path module = tmp.path() / "tune.xm";
    testsupport::MakeSignal(wav, 0.5, 44100, 2);
    testsupport::RunOk({"lame", "--quiet", wav.string(), mp3.string()});
    testsupport::WriteFile(module, testsupport::TinyMod());
    Start({QString::fromStdString(mp3.string()), QString::fromStdString(module.string())});
    FileList& list = SessionTestSeam::Rows(window->Session());
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Row(0).Caption, "song.mp3");
    // The commands follow the added rows.
    EXPECT_TRUE(window->Action(Command::ConvertToWave)->isEnabled());

    // The module is a real one: a drop takes it.
    window->AddPaths({QString::fromStdString(module.string())}, Tfrmmain::AddMode::Drop);
    WaitAdded();
    EXPECT_EQ(list.Count(), 2u);
}

// The command line's names are scanned on the workers in their order, a
// folder as Add Folder scans it (its own files in name order, then its
// subfolders'), while the window's event loop runs.
TEST_F(StartUpTest, CommandLineFilesAndFoldersArriveInArgumentOrder) {
    std::filesystem::create_directories(tmp.path() / "album/disc");
    for (const char* name : {"b.wav", "album/Track 10.wav", "album/Track 2.wav", "album/disc/c.wav", "a.wav"})
        testsupport::MakeSignal(tmp.path() / name, 0.2, 44100, 2);
    testsupport::WriteFile(tmp.path() / "notes.txt", "x");
    QStringList arguments;
    for (const char* name : {"b.wav", "album", "notes.txt", "a.wav", "b.wav"})
        arguments << QString::fromStdString((tmp.path() / name).string());
    Start(arguments);
    std::vector<std::string> captions;
    FileList& list = SessionTestSeam::Rows(window->Session());
    for (size_t i = 0; i < list.Count(); ++i) captions.push_back(list.Row(i).Caption);
    // The second b.wav is in the list by then.
    EXPECT_EQ(captions, (std::vector<std::string>{"b.wav", "Track 2.wav", "Track 10.wav", "c.wav", "a.wav"}));
    // The text file is named in a message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QString::fromStdString((tmp.path() / "notes.txt").string())));
    EXPECT_TRUE(window->Action(Command::ConvertToWave)->isEnabled());
}

namespace {

// A standard MIDI file of one track: a note and its end.
std::string TinyMidi() {
    const std::string track = std::string("\x00\x90\x3C\x64\x83\x60\x80\x3C\x00\x00\xFF\x2F\x00", 13);
    return std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14) + "MTrk" + std::string("\0\0\0", 3) +
           static_cast<char>(track.size()) + track;
}

} // namespace

// "Open With Kelvora" hands over a file of any type the desktop entry
// lists, under any name the desktop gives that type: each is a real file
// of its type, and the window opens every one of them without a message.
TEST_F(StartUpTest, EveryNameOfEveryTypeTheDesktopEntryListsOpens) {
    const std::filesystem::path dir = tmp.path() / "types";
    std::filesystem::create_directories(dir);
    const std::filesystem::path wav = dir / "src.wav";
    testsupport::MakeSignal(wav, 1.0, 44100, 2);
    const auto ffmpeg = [&](const std::vector<std::string>& options) {
        return [&wav, options](const std::filesystem::path& out) {
            // Options without an input of their own read the source.
            std::vector<std::string> args{"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
            if (std::find(options.begin(), options.end(), "-i") == options.end()) args.insert(args.end(), {"-i", wav.string()});
            args.insert(args.end(), options.begin(), options.end());
            args.push_back(out.string());
            testsupport::RunOk(args);
        };
    };
    const auto mp4 = ffmpeg({"-i", wav.string(), "-c:a", "aac", "-f", "mp4"});
    // Video with its sound, as a camera writes it.
    const auto video = ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=64x48:d=1", "-i", wav.string(), "-c:v", "mpeg4",
                               "-c:a", "aac", "-shortest", "-f", "mp4"});
    const auto vorbis = [&](const std::filesystem::path& out) {
        testsupport::RunOk({"oggenc", "-Q", "-o", out.string(), wav.string()});
    };
    const auto wavpack = [&](const std::filesystem::path& out) {
        testsupport::RunOk({"wavpack", "-q", "-y", wav.string(), "-o", out.string()});
    };
    const auto musepack = [&](const std::filesystem::path& out) {
        testsupport::RunOk({"mpcenc", "--silent", "--overwrite", wav.string(), out.string()});
    };
    const auto midi = [](const std::filesystem::path& out) { testsupport::WriteFile(out, TinyMidi()); };
    const std::map<std::string, std::function<void(const std::filesystem::path&)>> makers{
        {"mp3", ffmpeg({"-c:a", "libmp3lame", "-f", "mp3"})},
        {"mpga", ffmpeg({"-c:a", "libmp3lame", "-f", "mp3"})},
        {"mp2", ffmpeg({"-c:a", "mp2", "-f", "mp2"})},
        {"wav", [&](const std::filesystem::path& out) { std::filesystem::copy_file(wav, out); }},
        {"ogg", vorbis},
        {"oga", ffmpeg({"-c:a", "flac", "-f", "ogg"})},
        {"opus", ffmpeg({"-c:a", "libopus", "-f", "ogg"})},
        {"spx", [&](const std::filesystem::path& out) {
             testsupport::RunOk({"speexenc", "--quiet", wav.string(), out.string()});
         }},
        {"wma", ffmpeg({"-c:a", "wmav2", "-f", "asf"})},
        {"flac", ffmpeg({"-c:a", "flac", "-f", "flac"})},
        {"ape", [&](const std::filesystem::path& out) {
             testsupport::RunOk({(testsupport::BuildDir() / "bin" / "mac").string(), wav.string(), out.string(), "-c2000"});
         }},
        {"wv", wavpack},
        {"wvp", wavpack},
        {"mpc", musepack},
        {"mpp", musepack},
        {"mp+", musepack},
        {"m4a", mp4},
        {"f4a", mp4},
        {"m4b", mp4},
        {"f4b", mp4},
        {"mp4", video},
        {"m4v", video},
        {"f4v", video},
        {"lrv", video},
        {"aac", ffmpeg({"-c:a", "aac", "-f", "adts"})},
        {"adts", ffmpeg({"-c:a", "aac", "-f", "adts"})},
        {"ac3", ffmpeg({"-c:a", "ac3", "-f", "ac3"})},
        {"tta", ffmpeg({"-c:a", "tta", "-f", "tta"})},
        {"mid", midi},
        {"midi", midi},
        {"kar", midi},
        {"cue", [&](const std::filesystem::path& out) {
             testsupport::WriteFile(out, "FILE \"src.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
         }},
    };

    // Every name the desktop gives each listed type, where the name is
    // that type's own (".ass" is listed for AAC too, but names subtitles).
    QMimeDatabase mimes;
    std::set<std::string> names;
    const QStringList listed = QString::fromStdString(testsupport::DesktopEntryKey(testsupport::BuildDir() / "data" / "kelvora.desktop", "MimeType")).split(';', Qt::SkipEmptyParts);
    ASSERT_FALSE(listed.isEmpty());
    for (const QString& name : listed) {
        const QMimeType type = mimes.mimeTypeForName(name);
        ASSERT_TRUE(type.isValid()) << name.toStdString();
        for (const QString& suffix : type.suffixes()) {
            const QMimeType byName = mimes.mimeTypeForFile("x." + suffix, QMimeDatabase::MatchExtension);
            if (byName.inherits(type.name()) || type.inherits(byName.name())) names.insert(suffix.toLower().toStdString());
        }
    }
    QStringList arguments;
    for (const std::string& suffix : names) {
        const auto maker = makers.find(suffix);
        if (maker == makers.end()) {
            ADD_FAILURE() << "no fixture for ." << suffix;
            continue;
        }
        const std::filesystem::path file = dir / ("x." + suffix);
        maker->second(file);
        arguments << QString::fromStdString(file.string());
    }
    EXPECT_GE(names.size(), 30u);
    Start(arguments);
    for (const guitest::Message& message : messages) ADD_FAILURE() << message.text.toStdString();
    std::set<std::string> opened;
    FileList& list = SessionTestSeam::Rows(window->Session());
    for (size_t i = 0; i < list.Count(); ++i) opened.insert(ExtensionOf(list.Row(i).Item->FileName).substr(1));
    // The sheet's track is src.wav's.
    for (const std::string& suffix : names) EXPECT_TRUE(opened.count(suffix) || suffix == "cue") << "." << suffix;
    EXPECT_TRUE(opened.count("wav"));
}

// A file that cannot be opened is named with the reason, in one message
// once the others are in the list.
TEST_F(StartUpTest, CommandLineFilesThatCannotBeOpenedAreNamedWithTheReason) {
    const std::filesystem::path dir = tmp.path();
    testsupport::MakeSignal(dir / "good.wav", 0.3, 44100, 2);
    testsupport::WriteFile(dir / "notes.txt", "shopping list");
    testsupport::WriteFile(dir / "tune.xm", testsupport::TinyMod());
    testsupport::WriteFile(dir / "broken.mp3", std::string(4000, 'x'));
    QStringList arguments;
    for (const char* name : {"notes.txt", "good.wav", "tune.xm", "gone.flac", "broken.mp3"})
        arguments << QString::fromStdString((dir / name).string());
    Start(arguments);
    FileList& list = SessionTestSeam::Rows(window->Session());
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Row(0).Caption, "good.wav");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    const QStringList lines = messages[0].text.split('\n');
    ASSERT_EQ(lines.size(), 5) << messages[0].text.toStdString();
    EXPECT_EQ(lines[0], "These files were not added:");
    const auto line = [&](const char* name, const char* why) {
        return QString::fromStdString((dir / name).string() + ": " + why);
    };
    EXPECT_TRUE(lines.contains(line("notes.txt", "not supported (.txt is no audio type Kelvora opens)")));
    EXPECT_TRUE(lines.contains(line("tune.xm", ".xm files are added with Add or by dropping them on the list")));
    EXPECT_TRUE(lines.contains(line("gone.flac", "not found")));
    EXPECT_TRUE(lines.contains(line("broken.mp3", "not supported (no decoder reads it: damaged, or not audio of its type)")));
    EXPECT_TRUE(window->Action(Command::ConvertToWave)->isEnabled());
}

TEST_F(StartUpTest, WithoutASoundDeviceTheWindowStillShowsAndConverts) {
    env.Set("SDL_AUDIODRIVER", "no-such-driver");
    const std::filesystem::path wav = tmp.path() / "in" / "song.wav";
    std::filesystem::create_directories(wav.parent_path());
    testsupport::MakeSignal(wav, 0.5, 44100, 2);
    Start({QString::fromStdString(wav.string())});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages[0].text.startsWith("Cannot start default Playback device!"));
    EXPECT_FALSE(window->PlaybackAvailable());

    QSignalSpy play(window.get(), &Tfrmmain::playRequested);
    window->Session().SetRowSelected(0, true);
    window->UpdateCommands();
    EXPECT_FALSE(window->Action(Command::ToolbarPlay)->isEnabled());
    window->PlayClick();
    EXPECT_EQ(play.count(), 0);

    window->SetOpener([](const QString&) {});
    window->Action(Command::ConvertToWave)->trigger();
    ASSERT_TRUE(guitest::WaitUntil([&] { return !window->Session().Running(); }, 60000));
    EXPECT_TRUE(std::filesystem::is_regular_file(home() / "song.wav"));
    EXPECT_EQ(messages.size(), 1u);
}

// The sound system must not swallow SIGTERM: a logout or kill ends the program.
TEST_F(StartUpTest, TheProgramEndsOnSigterm) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SDL_AUDIODRIVER", "dummy");
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString((testsupport::BuildDir() / "kelvora").string()), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // The working folder is made once the sound device is open.
    ASSERT_TRUE(guitest::WaitUntil([&] { return std::filesystem::is_directory(home() / "kvd"); }, 20000));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    // The window closed as by its close box, and the status tells why.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
}

// The skin setting out of its range selects "beijing"; the stored hue comes
// one second after the first show.
TEST_F(StartUpTest, ASkinOutOfRangeSelectsBeijingAndTheHueFollows) {
    std::filesystem::create_directories(home() / "kvd");
    testsupport::WriteFile(home() / "kvd/kelv.ini", "[misc]\nskin=9\nskinhue=200\n");
    Start();
    EXPECT_EQ(window->Skins()->CurrentSkin(), "beijing");
    EXPECT_EQ(window->Skins()->HueOffset(), 0);
    ASSERT_TRUE(guitest::WaitUntil([&] { return window->Skins()->HueOffset() == 200; }, 3000));
    qApp->setStyleSheet({});
    QApplication::setPalette(QPalette());
}

// Closing the window while a file plays stops it and ends cleanly.
TEST_F(StartUpTest, ClosingWhileAFilePlaysEndsCleanly) {
    const std::filesystem::path wav = tmp.path() / "long.wav";
    testsupport::MakeSignal(wav, 30.0, 44100, 2);
    Start({QString::fromStdString(wav.string())});
    ASSERT_EQ(window->Session().List().Count(), 1u);
    window->Session().SetRowSelected(0, true);
    window->Session().ListClicked();
    window->Action(Command::ToolbarPlay)->trigger();
    ASSERT_TRUE(guitest::WaitUntil([&] { return window->Session().Player().State() == PlayerState::Playing; }, 3000))
        << (messages.empty() ? std::string("no message") : messages.front().text.toStdString()) << " "
        << window->PlaybackAvailable() << " " << window->Action(Command::ToolbarPlay)->isEnabled();
    window->close();
    EXPECT_FALSE(window->isVisible());
    window.reset();
    EXPECT_TRUE(messages.empty());
}
