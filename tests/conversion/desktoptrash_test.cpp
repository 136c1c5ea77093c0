// The trash outside the home trash's file system: a file on another mount
// goes to that mount's own trash, never copied across.
#include "conversion/desktoptrash.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kelvora;

namespace {

// XDG_DATA_HOME for the length of a test.
class DataHome {
public:
    explicit DataHome(const fs::path& folder) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataHome() {
        if (old_.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", old_.c_str(), 1);
    }

private:
    std::string old_;
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(DesktopTrash, InfoPathsAreEscaped) {
    EXPECT_EQ(TrashInfoPath("/music/a b/Ça%va?.flac"), "/music/a%20b/%C3%87a%25va%3F.flac");
    EXPECT_EQ(TrashInfoPath("plain-name_1.~x/y"), "plain-name_1.~x/y");
}

TEST(DesktopTrash, AFileOnAnotherMountGoesToThatMountsTrash) {
    struct stat shm {}, tmp {};
    const fs::path mount = "/dev/shm";
    if (::stat(mount.c_str(), &shm) != 0 || ::stat(fs::temp_directory_path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || ::access(mount.c_str(), W_OK) != 0)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    testsupport::TempDir home;
    const DataHome data(home.path());
    const fs::path folder = mount / ("kelvora-trash-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    testsupport::WriteFile(folder / "song.flac", "audio");

    const TrashResult trashed = MoveToTrash(folder / "song.flac");
    const fs::path own = mount / (".Trash-" + std::to_string(::getuid()));
    ASSERT_TRUE(trashed.Ok) << trashed.Message;
    EXPECT_FALSE(fs::exists(folder / "song.flac"));
    EXPECT_EQ(trashed.Trashed.parent_path(), own / "files");
    EXPECT_EQ(ReadText(trashed.Trashed), "audio");
    // Relative to the top of the mount, as that trash's entries are.
    EXPECT_NE(ReadText(trashed.Info).find("\nPath=" + folder.filename().string() + "/song.flac\n"), std::string::npos)
        << ReadText(trashed.Info);
    EXPECT_FALSE(fs::exists(home / "Trash/files")) << "nothing goes to the home trash";
    fs::remove(trashed.Trashed);
    fs::remove(trashed.Info);
    fs::remove_all(folder);

    // A file that is not there stays an error, and nothing is left in the trash.
    const TrashResult missing = MoveToTrash(folder / "gone.flac");
    EXPECT_FALSE(missing.Ok);
    EXPECT_NE(missing.Message.find("No such file or directory"), std::string::npos) << missing.Message;
}
