// "Calculate ReplayGain" on the list's checked files: tags in place with the
// progress gauges, a folder's files as one album, and the properties
// dialog's information text showing the values.
#include "session/convertersession.h"

#include "support/sessionseam.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;
using namespace kelvora;

TEST(ReplayGainCommand, TagsTheCheckedFilesInPlaceAndThePropertiesShowThem) {
    testsupport::TempDir dir;
    for (const char* name : {"a.flac", "b.flac"})
        testsupport::RunOk({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", (dir / name).string(), "synth", "6",
                            "pinknoise", "vol", name[0] == 'a' ? "0.2" : "0.5"});
    testsupport::MakeSignal(dir / "c.wav", 2.0, 44100, 2);
    testsupport::RecordingUi host;
    ConverterSession session(host, DefaultSettings((dir / "music").string()));
    SessionTestSeam::Rows(session).AddFiles({(dir / "a.flac").string(), (dir / "b.flac").string(), (dir / "c.wav").string()});
    ASSERT_EQ(session.List().Count(), 3u);

    ASSERT_TRUE(session.CalculateReplayGain());
    session.WaitForJob();
    const ReplayGainCommandResult& result = session.LastJob().ReplayGain;
    EXPECT_TRUE(result.Ran);
    EXPECT_EQ(result.Tagged, 2);
    EXPECT_EQ(result.Failed, 1); // the WAV file takes no such tag, and says so
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("c.wav"), std::string::npos);
    EXPECT_EQ(session.Progress().TotalBar(), session.Progress().TotalMax());
    EXPECT_FALSE(session.Running());

    const ReplayGainValues a = ReadReplayGain(dir / "a.flac"), b = ReadReplayGain(dir / "b.flac");
    ASSERT_TRUE(a.TrackGain && b.TrackGain && a.AlbumGain && b.AlbumGain);
    EXPECT_GT(*a.TrackGain, *b.TrackGain + 5); // the quieter file is raised more
    EXPECT_DOUBLE_EQ(*a.AlbumGain, *b.AlbumGain);

    const std::string info = session.ReadTags(*session.List().Row(0).Item, "FLAC");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(ReplayGain: Track gain -?\d+\.\d\d dB, peak \d\.\d{6}; )"
                                                   R"(Album gain -?\d+\.\d\d dB)")))
        << info;
}
