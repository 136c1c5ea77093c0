// Tag saves under faults: kill -9 at spread points of the save, a file-size
// limit below what the save needs, and planted files beside the original.
// After each the file is either as it was or completely saved, its audio
// decodes as before, and no temporary copy outlives the next save.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "tags/streamfixtures.h"

namespace kelvora {
namespace {

namespace fs = std::filesystem;
using streamfixtures::Encode;
using streamfixtures::Pcm;
using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::WriteFile;

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }
std::string Shim() { return (testsupport::BuildDir() / "tests" / "libkelvora_faultshim.so").string(); }

const std::vector<std::string> kSave = {"tags", "--title", std::string(300, 'T'), "--comment", "Changed"};

RunResult Save(const fs::path& file, const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> args = prefix;
    args.push_back(Cli());
    args.insert(args.end(), kSave.begin(), kSave.end());
    args.push_back(file.string());
    return testsupport::Run(args);
}

// Entries of the folder that are temporary copies of a save.
std::set<std::string> Temporaries(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".kelvora-") != std::string::npos) out.insert(name);
    }
    return out;
}

// STREAMINFO, SEEKTABLE, VORBIS_COMMENT, PICTURE (300 KB), PADDING: the
// picture stands between the comments and the padding.
fs::path FlacWithPicture(const TempDir& dir, const fs::path& folder) {
    auto flac = Encode(dir, "a.flac", {"flac", "-s", "--padding=0", "{in}", "-o", "{out}"}, 0.5);
    auto picture = dir / "cover.jpg";
    std::string jpeg = "\xFF\xD8\xFF\xE0";
    for (size_t i = 0; jpeg.size() < 300000; ++i) jpeg += static_cast<char>((i * 7919) & 0xFF);
    WriteFile(picture, jpeg + "\xFF\xD9");
    testsupport::RunOk({"metaflac", "--set-tag=TITLE=Old", flac.string()});
    testsupport::RunOk({"metaflac", "--import-picture-from=3|image/jpeg||1x1x24|" + picture.string(), flac.string()});
    testsupport::RunOk({"metaflac", "--add-padding=4096", flac.string()});
    const std::string list = testsupport::RunOk({"metaflac", "--list", flac.string()}).out;
    const size_t comments = list.find("type: 4"), pictureAt = list.find("type: 6"), padding = list.find("type: 1 ");
    EXPECT_TRUE(comments < pictureAt && pictureAt < padding) << list;
    fs::rename(flac, folder / "song.flac");
    return folder / "song.flac";
}

struct Format {
    std::string name;
    std::vector<std::string> encode; // empty: FLAC with a picture
    bool rebuilds;                   // the save goes through a temporary copy
};

TEST(TagSaveFaults, KillsAndFullDisksLeaveTheOldOrTheNewFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the preloaded fault shim cannot come ahead of AddressSanitizer's runtime";
#endif
    const std::string mac = (testsupport::BuildDir() / "bin" / "mac").string();
    const std::string faac = (testsupport::BuildDir() / "bin" / "faac").string();
    const Format formats[] = {
        {"song.flac", {}, true},
        {"song.ape", {mac, "{in}", "{out}", "-c2000"}, false},
        {"song.wv", {"wavpack", "-q", "-y", "{in}", "-o", "{out}"}, false},
        {"song.mp3", {"lame", "--quiet", "-b", "128", "{in}", "{out}"}, true},
        {"song.ogg", {"oggenc", "-Q", "{in}", "-o", "{out}"}, true},
        {"song.aac", {faac, "-o", "{out}", "{in}"}, false},
    };
    TempDir dir;
    const auto victim = dir / "victim.txt";
    WriteFile(victim, "unrelated");
    int index = 0;
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const fs::path folder = dir / ("case" + std::to_string(index));
        fs::create_directory(folder);
        const fs::path file = format.encode.empty() ? FlacWithPicture(dir, folder) : folder / format.name;
        if (!format.encode.empty()) {
            fs::rename(Encode(dir, format.name, format.encode, 0.5), file);
            // a tag to start from (the APE formats get their APE tag here)
            ASSERT_EQ(testsupport::Run({Cli(), "tags", "--title", "Old", file.string()}).exitCode, 0);
        }
        const std::string original = ReadFile(file);
        const auto pcm = Pcm(file);
        ASSERT_FALSE(pcm.empty());

        // The finished save, and how many file-changing steps it takes.
        const fs::path reference = dir / ("reference" + std::to_string(index));
        fs::create_directory(reference);
        fs::copy_file(file, reference / format.name);
        const auto log = dir / "steps.txt";
        ASSERT_EQ(Save(reference / format.name, {"env", "LD_PRELOAD=" + Shim(), "KELVORA_FAULT_LOG=" + log.string()})
                      .exitCode,
                  0);
        const std::string saved = ReadFile(reference / format.name);
        ASSERT_NE(saved, original);
        const int steps = std::stoi(ReadFile(log));
        ASSERT_GE(steps, 1);

        // A user's own NAME~ (a file, or a link to an unrelated file) and a
        // link named like a temporary copy: neither is followed or changed.
        const fs::path tilde = folder / (format.name + "~");
        if (index % 2 == 0)
            fs::create_symlink(victim, tilde);
        else
            WriteFile(tilde, "backup");
        fs::create_symlink(victim, folder / ("." + format.name + ".kelvora-zzzzzz"));
        const std::set<std::string> planted = Temporaries(folder);

        auto check = [&](const RunResult& r, const std::string& what) {
            SCOPED_TRACE(what);
            const std::string now = ReadFile(file);
            EXPECT_TRUE(now == original || now == saved) << "a broken file, status " << r.exitCode << ": " << r.err;
            if (r.exitCode == 0) {
                EXPECT_EQ(now, saved);
            }
            if (r.exitCode > 0) {
                EXPECT_EQ(now, original);
                EXPECT_NE(r.err.find("not save"), std::string::npos) << r.err;
            }
            EXPECT_EQ(Pcm(file), pcm);
            if (format.encode.empty()) {
                EXPECT_EQ(testsupport::Run({"flac", "-t", "-s", file.string()}).exitCode, 0);
            }
        };
        auto recover = [&] {
            // The next save removes what a killed one left and completes.
            const RunResult again = Save(file);
            EXPECT_EQ(again.exitCode, 0) << again.err;
            EXPECT_EQ(ReadFile(file), saved);
            EXPECT_EQ(Temporaries(folder), planted);
            WriteFile(file, original);
        };

        bool leftover = false;
        for (int at : std::set<int>{1, (steps + 1) / 2, steps}) {
            const RunResult r = Save(file, {"env", "LD_PRELOAD=" + Shim(), "KELVORA_FAULT_AT=" + std::to_string(at)});
            EXPECT_EQ(r.exitCode, -1) << "not killed at step " << at;
            check(r, "killed at step " + std::to_string(at) + " of " + std::to_string(steps));
            leftover = leftover || Temporaries(folder) != planted;
            recover();
        }
        if (format.rebuilds) {
            EXPECT_TRUE(leftover) << "no kill point fell into the copy";
        }

        for (uintmax_t limit : {fs::file_size(file) / 2, fs::file_size(file)}) {
            const RunResult r = Save(file, {"prlimit", "--fsize=" + std::to_string(limit), "--"});
            check(r, "file size limit " + std::to_string(limit));
            EXPECT_EQ(Temporaries(folder), planted);
            if (r.exitCode > 0) {
                EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
            }
            WriteFile(file, original);
        }
        if (index % 2 == 0) {
            EXPECT_TRUE(fs::is_symlink(tilde));
        } else {
            EXPECT_EQ(ReadFile(tilde), "backup");
        }
        EXPECT_TRUE(fs::is_symlink(folder / ("." + format.name + ".kelvora-zzzzzz")));
        EXPECT_EQ(ReadFile(victim), "unrelated");
        ++index;
    }
}

} // namespace
} // namespace kelvora
