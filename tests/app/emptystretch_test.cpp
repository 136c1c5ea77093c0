// A stretch with nothing in it makes no file, whatever the target: all but
// a selection of the whole file is refused with a message naming the entry,
// and a CUE track of no length is skipped with a message while the sheet's
// other tracks convert.
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

std::string Cli() { return (testsupport::BuildDir() / "kelvora-cli").string(); }

// Every file in the folder and below it, hidden ones too.
std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (!e.is_directory()) files.push_back(e.path());
    return files;
}

} // namespace

TEST(EmptyStretch, MakesNoFileForAnyTarget) {
    TempDir dir;
    const fs::path song = dir / "song.wav";
    testsupport::MakeSignal(song, 10.0, 44100, 2);
    testsupport::WriteFile(dir / "kelv.ini", ""); // a new user's settings
    // Track 2 starts where track 3 does; the sheet's tracks 1 and 3 hold 1 s and 9 s.
    testsupport::WriteFile(dir / "album.cue", "FILE \"song.wav\" WAVE\n"
                                              "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                              "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"
                                              "  TRACK 03 AUDIO\n    INDEX 01 00:01:00\n");
    for (const char* target : {"wav", "mp3", "wma", "ogg", "ape", "flac", "wavpack", "mpc", "aac"}) {
        SCOPED_TRACE(target);
        const fs::path out = dir / target;
        auto convert = [&](std::vector<std::string> extra) {
            std::vector<std::string> args{Cli(), "convert", "--to", target, "--out", out.string(), "--settings",
                                          (dir / "kelv.ini").string()};
            args.insert(args.end(), extra.begin(), extra.end());
            return testsupport::Run(args);
        };
        auto r = convert({"--start", "0", "--end", "10", "--invert", song.string()});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("\"song.wav\""), std::string::npos) << r.err;
        EXPECT_TRUE(FilesIn(out).empty()) << FilesIn(out).front();

        r = convert({(dir / "album.cue").string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("Track 2 of \"song.wav\" at 1.00 s has no length: it was skipped"), std::string::npos)
            << r.err;
        const std::vector<fs::path> made = FilesIn(out);
        ASSERT_EQ(made.size(), 2u) << r.out << r.err;
        int64_t frames = 0;
        for (const fs::path& file : made) frames += static_cast<int64_t>(testsupport::DecodeS16(file, 1).size());
        // Both tracks whole, give or take the codec's padding.
        EXPECT_NEAR(static_cast<double>(frames) / 44100, 10.0, 0.2);
    }
}
