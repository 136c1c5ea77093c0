// The batch of a whole session run with one worker and with four: the same
// files with the same names, tags and audio, whatever the timing.
#include "session/convertersession.h"

#include "support/sessionseam.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <map>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> FilesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = testsupport::ReadFile(e.path());
    return files;
}

// Sources of several formats, two with the same name in different folders,
// and a CUE image whose last track is named like one of them.
class Sources {
public:
    Sources() {
        fs::create_directories(dir / "music" / "sub");
        testsupport::MakeSignal(dir / "music" / "a.wav", 1.0, 44100, 2);
        testsupport::MakeSignal(dir / "music" / "b.flac", 0.8, 48000, 1);
        testsupport::MakeSignal(dir / "music" / "sub" / "a.wav", 0.6, 22050, 2);
        testsupport::MakeSignal(dir / "music" / "loud.aiff", 0.7, 44100, 2, 24);
        testsupport::MakeSignal(dir / "music" / "disc.wav", 3.0, 44100, 2);
        testsupport::WriteFile(dir / "music" / "disc.cue",
                               "PERFORMER \"Band\"\nTITLE \"Disc\"\nFILE \"disc.wav\" WAVE\n"
                               "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                               "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    PERFORMER \"Guest\"\n    INDEX 01 00:01:00\n"
                               "  TRACK 03 AUDIO\n    TITLE \"a\"\n    INDEX 01 00:02:00\n");
    }
    std::vector<std::string> Files() const {
        const fs::path m = dir / "music";
        return {(m / "a.wav").string(), (m / "b.flac").string(), (m / "sub" / "a.wav").string(),
                (m / "loud.aiff").string(), (m / "disc.cue").string()};
    }
    TempDir dir;
};

struct BatchRun {
    std::map<std::string, std::string> files;
    std::vector<std::string> outputs, errors;
};

BatchRun Convert(const Sources& sources, int workers, int target, const std::string& outName) {
    testsupport::RecordingUi host;
    Settings settings = DefaultSettings((sources.dir / "music").string());
    settings.efolder = (sources.dir / outName).string();
    settings.spinparallel = workers;
    settings.coverwrite = false;
    settings.ctag = true;
    settings.cnorm = true;
    fs::create_directories(settings.efolder);
    testsupport::WriteFile(sources.dir / outName / "b.mp3", "already here");
    ConverterSession session(host, settings);
    SessionTestSeam::Rows(session).AddFiles(sources.Files());
    EXPECT_EQ(session.List().Count(), 7u);
    EXPECT_TRUE(session.Convert(target));
    session.WaitForJob();
    const BatchResult& result = session.LastJob().Batch;
    EXPECT_TRUE(result.AllFinished()) << testing::PrintToString(host.errors);
    BatchRun run;
    for (const BatchEntryResult& e : result.Entries) run.outputs.push_back(fs::path(e.Output).filename().string());
    run.files = FilesIn(sources.dir / outName);
    run.errors = host.errors;
    return run;
}

} // namespace

TEST(ParallelBatch, FourWorkersMakeTheFilesOfOne) {
    Sources sources;
    struct Case {
        int target;
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {TargetMp3, {"a.mp3", "b_1.mp3", "a_1.mp3", "loud.mp3", "One.mp3", "Two.mp3", "a_2.mp3"}},
        {TargetFlac, {"a.flac", "b.flac", "a_1.flac", "loud.flac", "One.flac", "Two.flac", "a_2.flac"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const BatchRun one = Convert(sources, 1, c.target, "one" + std::to_string(c.target));
        const BatchRun four = Convert(sources, 4, c.target, "four" + std::to_string(c.target));
        EXPECT_EQ(one.outputs, c.outputs);
        EXPECT_EQ(four.outputs, c.outputs);
        EXPECT_TRUE(four.errors.empty());
        // The CUE tracks carry the sheet's tags.
        const std::string ext = c.target == TargetMp3 ? ".mp3" : ".flac";
        EXPECT_NE(four.files.at("Two" + ext).find("Disc"), std::string::npos);
        ASSERT_EQ(one.files.size(), four.files.size());
        for (const auto& [name, bytes] : one.files) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(four.files.count(name));
            EXPECT_TRUE(four.files.at(name) == bytes);
        }
    }
}
