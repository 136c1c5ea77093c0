#include "settings/userfolders.h"

#include "support/testsupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace kelvora;

TEST(UserFolders, ParsesTheUserDirsFile) {
    const std::string home = "/home/u/";
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/u/Music/"},
        {"# XDG_MUSIC_DIR=\"$HOME/Old\"\nXDG_MUSIC_DIR=\"$HOME/Musique\"\n", "/home/u/Musique/"},
        {"XDG_MUSIC_DIR=\"/srv/audio/\"\n", "/srv/audio/"},
        {"XDG_MUSIC_DIR=\"$HOME/My \\\"Tunes\\\"\"\n", "/home/u/My \"Tunes\"/"},
        {"XDG_MUSIC_DIR=\"$HOME/音楽\"\r\n", "/home/u/音楽/"},
        {"XDG_MUSIC_DIR=\"$HOME\"\n", "/home/u/"},
        {"XDG_MUSIC_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n", "/home/u/B/"},
        {"XDG_MUSIC_DIR=\"relative/path\"\n", ""},
        {"XDG_MUSIC_DIR=$HOME/Unquoted\n", ""},
        {"XDG_MUSIC_DIRX=\"$HOME/Music\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseUserDirs(c.text, "MUSIC", home), c.expected) << c.text;
}

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(UserFolders, WorkFolderAndMusicFolderComeFromTheUsersConfiguration) {
    testsupport::TempDir dir;
    ScopedEnv home("HOME", dir.path().string());
    ScopedEnv config("XDG_CONFIG_HOME", (dir / "cfg").string());
    ScopedEnv music("XDG_MUSIC_DIR", "");
    std::filesystem::create_directory(dir / "cfg");
    std::string h = dir.path().string() + "/";

    // No configuration: the home folder stands in for both.
    EXPECT_EQ(UserMusicFolder(), h);
    EXPECT_EQ(WorkFolder(), h + "kvd/");
    EXPECT_EQ(SettingsFilePath(), h + "kvd/kelv.ini");

    testsupport::WriteFile(dir / "cfg" / "user-dirs.dirs",
                           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    EXPECT_EQ(UserDocumentsFolder(), h + "Dokumente/");
    EXPECT_EQ(WorkFolder(), h + "Dokumente/kvd/");
    EXPECT_EQ(UserMusicFolder(), h + "Musik/");
}
