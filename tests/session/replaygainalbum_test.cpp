// ReplayGain by album in a batch: an album's outputs wait under their hidden
// names until its last entry is over, then get their track and album values
// and their names. Whatever becomes of the album's other entries (one cannot
// be decoded, the run stops at a missing file, one is skipped as up to
// date, a Cancel), the run ends, every output it converted is placed with the album
// values of the entries converted, and no work folder is left behind.
#include "session/convertersession.h"

#include "support/sessionseam.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tags/tagfixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include <sys/resource.h>

using namespace kelvora;
using testsupport::RunOk;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

struct Gains {
    std::string track, album, albumPeak;
};

// The values of a FLAC file's Vorbis comments, by mutagen.
Gains GainsOf(const fs::path& file) {
    std::stringstream out(tagfixtures::Mutagen(R"(
f = mutagen.File(sys.argv[1])
for k in ('replaygain_track_gain', 'replaygain_album_gain', 'replaygain_album_peak'):
    print(f.get(k, [''])[0])
)",
                                               file));
    Gains g;
    std::getline(out, g.track);
    std::getline(out, g.album);
    std::getline(out, g.albumPeak);
    return g;
}

// FFmpeg's loudness of the files one after the other.
double ConcatenationLufs(const fs::path& scratch, const std::vector<fs::path>& files) {
    std::vector<std::string> args{"sox"};
    for (const auto& f : files) args.push_back(f.string());
    args.push_back(scratch.string());
    RunOk(args);
    return testsupport::FfmpegLoudness(scratch).integratedLufs;
}

// A new user's settings with ReplayGain tags by album, no normaliser.
Settings AlbumSettings(const TempDir& dir, const fs::path& out, int workers, ReplayGainGrouping grouping) {
    Settings settings = DefaultSettings((dir / "music").string());
    settings.efolder = out.string();
    settings.spinparallel = workers;
    settings.cnorm = false;
    settings.creplaygain = true;
    settings.replaygainalbumcom = static_cast<int>(grouping);
    return settings;
}

bool HasWorkFolder(const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(".kelvora-", 0) == 0) return true;
    return false;
}

} // namespace

TEST(ReplayGainAlbum, OutputsWaitForTheirAlbumWhateverBecomesOfItsOtherEntries) {
    TempDir dir;
    // One album (a folder) of four songs at different levels, 6 s each.
    const std::vector<std::string> names{"a", "b", "c", "d"};
    const double volumes[] = {0.5, 0.2, 0.7, 0.1};
    std::map<std::string, fs::path> song;
    fs::create_directories(dir / "in");
    for (size_t i = 0; i < names.size(); ++i) {
        song[names[i]] = dir / "in" / (names[i] + ".flac");
        RunOk({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", song[names[i]].string(), "synth", "6", "sine",
               "80-6000", "pinknoise", "vol", std::to_string(volumes[i])});
    }
    struct Case {
        const char* name;
        int workers;
        // Run after the rows are listed, before the conversion.
        std::function<void(const fs::path& out)> spoil;
        std::string skipped, failed; // the entries that are not converted
        std::vector<std::string> placed;
        BatchResult::End end;
    };
    const Case cases[] = {
        {"b cannot be decoded", 2,
         [&](const fs::path&) { testsupport::WriteFile(dir / "spoilt.flac", std::string(6000, '\x55')); },
         "", "b", {"a", "c", "d"}, BatchResult::End::RanOut},
        {"the run stops at the missing c", 2, [&](const fs::path&) { fs::remove(song["c"]); }, "", "", {"a", "b"},
         BatchResult::End::MissingFile},
        {"b's output is up to date", 1,
         [&](const fs::path& out) {
             // An earlier run's output, done and newer than its source.
             RunOk({"sox", song["b"].string(), (out / "b.flac").string()});
         },
         "b", "", {"a", "c", "d"}, BatchResult::End::RanOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The songs as they are before each case spoils one.
        const fs::path keep = dir / "keep";
        fs::create_directories(keep);
        for (const std::string& n : names)
            if (!fs::exists(keep / (n + ".flac"))) fs::copy_file(song[n], keep / (n + ".flac"));
        for (const std::string& n : names) fs::copy_file(keep / (n + ".flac"), song[n], fs::copy_options::overwrite_existing);

        const fs::path out = dir / ("out-" + std::to_string(&c - cases));
        fs::create_directories(out);
        testsupport::RecordingUi host;
        Settings settings = AlbumSettings(dir, out, c.workers, ReplayGainGrouping::FolderOrImage);
        if (!c.skipped.empty()) settings.existingcom = 2; // skip a done output
        ConverterSession session(host, settings);
        std::vector<std::string> files;
        for (const std::string& n : names) files.push_back(song[n].string());
        SessionTestSeam::Rows(session).AddFiles(files);
        ASSERT_EQ(session.List().Count(), names.size());
        c.spoil(out);
        if (!c.failed.empty()) fs::copy_file(dir / "spoilt.flac", song[c.failed], fs::copy_options::overwrite_existing);
        ASSERT_TRUE(session.Convert(TargetFlac));
        session.WaitForJob();

        const BatchResult& result = session.LastJob().Batch;
        EXPECT_EQ(result.Ended, c.end);
        std::map<std::string, EntryOutcome> outcomes;
        for (const BatchEntryResult& e : result.Entries) outcomes[fs::path(e.Source).stem().string()] = e.Outcome;
        for (const std::string& n : c.placed) EXPECT_EQ(outcomes[n], EntryOutcome::Finished) << n;
        if (!c.skipped.empty()) { EXPECT_EQ(outcomes[c.skipped], EntryOutcome::Skipped); }
        if (!c.failed.empty()) { EXPECT_EQ(outcomes[c.failed], EntryOutcome::Abandoned); }
        EXPECT_FALSE(HasWorkFolder(out));

        // The album is the audio of the entries converted.
        std::vector<fs::path> converted;
        for (const std::string& n : c.placed) converted.push_back(keep / (n + ".flac"));
        const double albumLufs = ConcatenationLufs(dir / "joined.wav", converted);
        std::string album;
        for (const std::string& n : c.placed) {
            SCOPED_TRACE(n);
            const fs::path output = out / (n + ".flac");
            ASSERT_TRUE(fs::exists(output));
            const Gains g = GainsOf(output);
            EXPECT_NEAR(std::stod(g.track), -18 - testsupport::FfmpegLoudness(keep / (n + ".flac")).integratedLufs,
                        0.15);
            EXPECT_NEAR(std::stod(g.album), -18 - albumLufs, 0.15);
            EXPECT_FALSE(g.albumPeak.empty());
            if (album.empty()) album = g.album;
            EXPECT_EQ(g.album, album);
        }
        // The skipped output is left as it was: no values of this run.
        if (!c.skipped.empty()) { EXPECT_EQ(GainsOf(out / (c.skipped + ".flac")).album, ""); }
        for (const std::string& n : names) {
            if (std::find(c.placed.begin(), c.placed.end(), n) == c.placed.end() && n != c.skipped) {
                EXPECT_FALSE(fs::exists(out / (n + ".flac"))) << n;
            }
        }
    }
}

// Every output of an album waits with its work folder open: an album of more
// files than the process may open at the start still converts whole.
TEST(ReplayGainAlbum, AnAlbumOfMoreFilesThanTheOpenFileLimitConverts) {
    TempDir dir;
    constexpr int kFiles = 150;
    fs::create_directories(dir / "in");
    testsupport::MakeSignal(dir / "in" / "000.wav", 1.0, 44100, 2);
    std::vector<std::string> files{(dir / "in" / "000.wav").string()};
    for (int i = 1; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.wav", i);
        fs::copy_file(dir / "in" / "000.wav", dir / "in" / name);
        files.push_back((dir / "in" / name).string());
    }
    testsupport::RecordingUi host;
    const Settings settings = AlbumSettings(dir, dir / "out", 4, ReplayGainGrouping::WholeRun);
    ConverterSession session(host, settings);
    SessionTestSeam::Rows(session).AddFiles(files);
    ASSERT_EQ(session.List().Count(), static_cast<size_t>(kFiles));

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit low = before;
    low.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    ASSERT_TRUE(session.Convert(TargetFlac));
    session.WaitForJob();
    setrlimit(RLIMIT_NOFILE, &before);

    EXPECT_TRUE(session.LastJob().Batch.AllFinished()) << testing::PrintToString(host.errors);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_FALSE(HasWorkFolder(dir / "out"));
    const Gains first = GainsOf(dir / "out" / "000.flac"), last = GainsOf(dir / "out" / "149.flac");
    EXPECT_FALSE(first.album.empty());
    EXPECT_EQ(first.album, last.album);
}

// A Cancel while the album's second song converts: the song converted whole
// before it is placed, with the album values of what was converted; the
// rest leave nothing.
TEST(ReplayGainAlbum, ACancelPlacesWhatWasConvertedWithItsAlbumValues) {
    TempDir dir;
    fs::create_directories(dir / "in");
    std::vector<std::string> files;
    for (const char* name : {"a", "b", "c"}) {
        files.push_back((dir / "in" / (std::string(name) + ".flac")).string());
        RunOk({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", files.back(), "synth", "40", "pinknoise", "vol",
               name[0] == 'a' ? "0.2" : "0.6"});
    }
    testsupport::RecordingUi host;
    const Settings settings = AlbumSettings(dir, dir / "out", 1, ReplayGainGrouping::FolderOrImage);
    ConverterSession session(host, settings);
    SessionTestSeam::Rows(session).AddFiles(files);
    ASSERT_TRUE(session.Convert(TargetFlac));
    bool cancelled = false;
    session.WaitForJob([&] {
        if (!cancelled && session.Progress().FileText() == "Convert File:b.flac") {
            session.Cancel();
            cancelled = true;
        }
    });
    ASSERT_TRUE(cancelled);
    const BatchResult& result = session.LastJob().Batch;
    std::vector<fs::path> converted;
    for (const BatchEntryResult& e : result.Entries)
        if (e.Outcome == EntryOutcome::Finished) converted.push_back(e.Source);
    ASSERT_FALSE(converted.empty());
    ASSERT_LT(converted.size(), files.size());
    EXPECT_EQ(converted.front().stem(), "a");
    EXPECT_FALSE(HasWorkFolder(dir / "out"));
    const double albumLufs = ConcatenationLufs(dir / "joined.wav", converted);
    for (const std::string& file : files) {
        const fs::path output = dir / "out" / (fs::path(file).stem().string() + ".flac");
        const bool made = std::find(converted.begin(), converted.end(), fs::path(file)) != converted.end();
        ASSERT_EQ(fs::exists(output), made) << output;
        if (made) { EXPECT_NEAR(std::stod(GainsOf(output).album), -18 - albumLufs, 0.15) << output; }
    }
}
