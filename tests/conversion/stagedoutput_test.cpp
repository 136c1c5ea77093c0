#include "conversion/stagedoutput.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

} // namespace

// The encoder's file goes into a folder only this user can enter, with a
// name that leaves the encoders room for their own suffixes, whatever the
// final name looks like.
TEST(StagedOutput, TheWorkFileIsInAPrivateFolderWithRoomForEncoderSuffixes) {
    TempDir dir;
    std::string accents;
    for (int i = 0; i < 120; ++i) accents += "\xC3\xA9";
    const struct {
        std::string finalName, workName;
    } cases[] = {
        {"song.mp3", "song.mp3"},
        {accents + ".ape", accents.substr(0, 255 - kEncoderSuffixRoom - 4 - 1) + ".ape"}, // cut at a character
        {".aac", "audio.aac"},
        {"noext", "noext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finalName.substr(0, 20));
        StagedOutput staged;
        std::string error;
        ASSERT_TRUE(staged.Begin(dir / c.finalName, &error)) << error;
        const fs::path folder = staged.Work().parent_path();
        EXPECT_EQ(folder.parent_path(), dir.path());
        EXPECT_EQ(folder.filename().string().rfind(".kelvora-", 0), 0u);
        EXPECT_EQ(staged.Work().filename().string(), c.workName);
        EXPECT_LE(staged.Work().filename().string().size() + kEncoderSuffixRoom, 255u);
        struct stat st {};
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, geteuid());
        // An encoder's own temporary beside the work file goes with it.
        testsupport::WriteFile(staged.Work().string() + ".part-XXXXXX", "x");
        staged.Discard();
        EXPECT_TRUE(FilesIn(dir.path()).empty());
    }
}

// A link planted at the final name is replaced (overwrite on) or stepped
// around (overwrite off), never written through; a work file Kelvora writes
// itself is created exclusively.
TEST(StagedOutput, PlantedLinksAreNeverWrittenThrough) {
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite on" : "overwrite off");
        TempDir dir;
        testsupport::WriteFile(dir / "victim", "precious");
        fs::create_symlink(dir / "victim", dir / "out.flac");
        StagedOutput staged;
        std::string error;
        ASSERT_TRUE(staged.Begin(dir / "out.flac", &error)) << error;
        ASSERT_TRUE(staged.WriteWork("new", &error)) << error;
        EXPECT_FALSE(staged.WriteWork("again", &error)); // exists: not opened again
        ASSERT_TRUE(staged.Place(overwrite, &error)) << error;
        EXPECT_EQ(testsupport::ReadFile(dir / "victim"), "precious");
        const fs::path placed = overwrite ? dir / "out.flac" : dir / "out_1.flac";
        EXPECT_EQ(staged.Final(), placed);
        EXPECT_FALSE(fs::is_symlink(placed));
        EXPECT_EQ(testsupport::ReadFile(placed), "new");
        EXPECT_EQ(fs::is_symlink(dir / "out.flac"), !overwrite);
        std::set<std::string> want{"victim", "out.flac"};
        if (!overwrite) want.insert("out_1.flac");
        EXPECT_EQ(FilesIn(dir.path()), want);
    }
}
