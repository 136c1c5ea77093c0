// The length check of a finished output opens it through the demuxer its
// extension names; a file whose contents are something else (an encoder
// command that writes another container) is still measured by its content.
#include "audio_backend/outputprobe.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kelvora;
using testsupport::TempDir;

TEST(ProbeOutputLength, MeasuresByTheExtensionAndByTheContentWhenTheyDisagree) {
    TempDir dir;
    const auto wav = dir / "tone.wav";
    testsupport::MakeSignal(wav, 2.0, 44100, 2);
    const auto encode = [&](const std::string& name, const std::vector<std::string>& codec) {
        std::vector<std::string> args{"ffmpeg", "-v", "error", "-i", wav.string()};
        args.insert(args.end(), codec.begin(), codec.end());
        args.push_back((dir / name).string());
        testsupport::RunOk(args);
        return dir / name;
    };
    const auto mp3 = encode("a.mp3", {"-c:a", "libmp3lame"});
    const auto flac = encode("a.flac", {"-c:a", "flac"});
    const auto ogg = encode("a.ogg", {"-c:a", "libvorbis"});
    const auto m4a = encode("a.m4a", {"-c:a", "aac"});
    const auto wma = encode("a.wma", {"-c:a", "wmav2"});
    // the same contents under names that say otherwise
    const auto rename = [&](const std::filesystem::path& from, const std::string& name) {
        std::filesystem::copy_file(from, dir / name);
        return dir / name;
    };
    struct Case {
        std::filesystem::path file;
        int64_t slack; // frames the container's length may be off
    };
    const Case cases[] = {
        {wav, 0},      {flac, 0},    {mp3, 1152},  {ogg, 1024}, {m4a, 1024}, {wma, 2048},
        {rename(wav, "wav-named.mp3"), 0},     {rename(flac, "flac-named.ogg"), 0},
        {rename(mp3, "mp3-named.flac"), 1152}, {rename(ogg, "ogg-named.m4a"), 1024},
        {rename(m4a, "m4a-named.wav"), 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        const OutputLength length = ProbeOutputLength(c.file, 44100);
        ASSERT_TRUE(length.ok()) << length.error;
        EXPECT_LE(std::llabs(length.frames - 88200), c.slack) << length.frames;
    }
    testsupport::WriteFile(dir / "noise.mp3", std::string(20000, '\x5a'));
    EXPECT_FALSE(ProbeOutputLength(dir / "noise.mp3", 44100).frames > 0);
}
