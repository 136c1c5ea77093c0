// The one way tag saves change files: what is written in place, what goes
// through the copy, and what the copy keeps of the original.
#include "tags/saferewrite.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/testsupport.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

ino_t Inode(const fs::path& file) {
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

size_t EntryCount(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(SafeRewrite, SmallChangesInPlaceLargerOnesThroughACopy) {
    TempDir dir;
    const auto file = dir / "f.bin";
    const std::string base(3 * SafeRewrite::kPageSize, 'a');
    struct Case {
        const char* what;
        int64_t position, length;
        std::string bytes;
        bool inPlace;
    };
    const int64_t page = SafeRewrite::kPageSize;
    const Case cases[] = {
        {"same size within a page", 10, 20, std::string(20, 'b'), true},
        {"same size, only a few bytes differ across a long range", 0, page * 2,
         std::string(100, 'a') + "b" + std::string(page * 2 - 101, 'a'), true},
        {"same size across a page boundary", page - 5, 10, std::string(10, 'b'), false},
        {"growth at the end within a page", page * 3 - 10, 10, std::string(10, 'a') + std::string(200, 'b'), true},
        {"growth at the end into the next page", page * 3 - 10, 10, std::string(page, 'b'), false},
        {"growth in the middle", 10, 20, std::string(30, 'b'), false},
        {"shrinking at the end", page * 3 - 10, 10, "bb", false},
        {"only a cut at the end", page * 3 - 10, 10, std::string(4, 'a'), true},
        {"nothing differs", 0, 50, std::string(50, 'a'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(file, base);
        ::chmod(file.c_str(), 0640);
        const ino_t before = Inode(file);
        SafeRewrite rewrite(file);
        ASSERT_TRUE(rewrite.Replace(c.position, c.length, c.bytes)) << rewrite.Error();
        std::string expected = base;
        expected.replace(static_cast<size_t>(c.position), static_cast<size_t>(c.length), c.bytes);
        EXPECT_EQ(ReadFile(file), expected);
        EXPECT_EQ(Inode(file) == before, c.inPlace);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, fs::perms(0640));
        EXPECT_EQ(EntryCount(dir.path()), 1u);
    }
    SafeRewrite outside(file);
    EXPECT_FALSE(outside.Replace(static_cast<int64_t>(fs::file_size(file)), 1, "x"));
}

TEST(SafeRewrite, LinksStayLinksAndLongNamesWork) {
    TempDir dir;
    fs::create_directory(dir / "music");
    const auto target = dir / "music" / "song.bin";
    WriteFile(target, std::string(100, 'a'));
    fs::create_symlink(target, dir / "link.bin");
    SafeRewrite rewrite(dir / "link.bin");
    ASSERT_TRUE(rewrite.Replace(0, 10, std::string(20, 'b'))) << rewrite.Error();
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_EQ(ReadFile(target), std::string(20, 'b') + std::string(90, 'a'));
    EXPECT_EQ(EntryCount(dir / "music"), 1u);

    // a name at the file system's limit still gets its temporary copy
    const auto longName = dir / (std::string(251, 'n') + ".bin");
    WriteFile(longName, "abc");
    SafeRewrite rewriteLong(longName);
    ASSERT_TRUE(rewriteLong.Replace(0, 1, "xyz")) << rewriteLong.Error();
    EXPECT_EQ(ReadFile(longName), "xyzbc");
}

TEST(SafeRewrite, OnlyCopiesOfEndedSavesAreRemoved) {
    TempDir dir;
    const auto file = dir / "f.bin";
    WriteFile(file, "abc");
    const auto dead = dir / ".f.bin.kelvora-dead00";
    const auto live = dir / ".f.bin.kelvora-live00";
    const auto other = dir / ".g.bin.kelvora-dead00";
    const auto odd = dir / ".f.bin.kelvora-dead00.keep";
    for (const auto& p : {dead, live, other, odd}) WriteFile(p, "left");
    // a save still running holds the lock on its copy
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    SafeRewrite::RemoveLeftovers(file);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::exists(odd));
    ::close(held);

    // without Commit the copy goes, and the original stays as it was
    {
        SafeRewrite rewrite(file);
        ASSERT_TRUE(rewrite.Open());
        ASSERT_TRUE(rewrite.Stream().Write(std::string("new")));
        EXPECT_TRUE(SafeRewrite::IsWorkingCopy(rewrite.TempPath()));
        EXPECT_TRUE(fs::exists(rewrite.TempPath()));
    }
    EXPECT_EQ(ReadFile(file), "abc");
    // f.bin, other and odd: the copy whose lock was given up went with this save
    EXPECT_EQ(EntryCount(dir.path()), 3u);
}

} // namespace
} // namespace kelvora
