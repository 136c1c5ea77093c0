#include "conversion/pipeline.h"

#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"

#include "modefixtures.h"
#include "support/recordingui.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kelvora;
using modefixtures::Probed;
using testsupport::TempDir;

namespace {

using testsupport::RecordingUi;

struct Target {
    int format = TargetWav;
    int rate = 44100, bits = 16, chans = 2;
    CommandLine command;
};

struct Harness {
    ConversionState state;
    RecordingUi ui;
    Target target;
    int transfers = 0;
    Pipeline pipeline{state, ui, Hooks()};

    Harness() { ui.state = &state; }
    PipelineHooks Hooks() {
        PipelineHooks hooks;
        hooks.ResolveTarget = [this](int format, const std::filesystem::path& out, TargetProfile& p) {
            p.TargetFormat = format;
            p.OutRate = target.rate;
            p.OutBits = target.bits;
            p.OutChans = target.chans;
            p.Label = format == TargetFlac ? "FLAC" : format == TargetMp3 ? "MP3" : format == TargetWma ? "WMA" : "WAVE";
            p.Command = target.command;
            for (auto& arg : p.Command.args)
                if (arg == "@OUT") arg = out.string();
            if (format == TargetWma) {
                p.WmaFlags = wmaflags::Standard;
                p.WmaBitrate = 128000;
            }
            return true;
        };
        hooks.TransferTags = [this](int, const TAudioItem&, const std::filesystem::path&) { ++transfers; };
        return hooks;
    }
};

// A 16-bit stereo FLAC source of `seconds` at 44.1 kHz.
std::filesystem::path MakeFlac(const TempDir& dir, double seconds = 2.0, int channels = 2, int rate = 44100) {
    auto path = dir / "source.flac";
    testsupport::MakeSignal(path, seconds, rate, channels);
    return path;
}

std::vector<int16_t> Slice(const std::vector<int16_t>& v, int64_t fromFrame, int64_t toFrame, int channels) {
    return {v.begin() + fromFrame * channels, v.begin() + toFrame * channels};
}

} // namespace

TEST(Pipeline, EqualFormatWavIsBitExactWithoutMixer) {
    TempDir dir;
    auto source = MakeFlac(dir);
    Harness h;
    auto out = dir / "out.wav";
    ASSERT_EQ(h.pipeline.ConvertEntry(Probed(source), out, TargetWav), EntryOutcome::Finished);
    EXPECT_EQ(testsupport::DecodeS16(out), testsupport::DecodeS16(source));
    EXPECT_EQ(h.ui.oneBar, 100);
    EXPECT_EQ(h.ui.totalBar, 100);
    EXPECT_EQ(h.state.DoneCount, 1);
    EXPECT_EQ(h.state.ProgressBase, 100);
    EXPECT_EQ(h.transfers, 1);
    EXPECT_TRUE(h.ui.errors.empty());
}

TEST(Pipeline, WavBitDepthsKeepTheSamples) {
    TempDir dir;
    auto source = MakeFlac(dir, 0.5);
    const auto reference = testsupport::DecodeS32(source);
    for (int bits : {8, 16, 24, 32}) {
        Harness h;
        h.target.bits = bits;
        auto out = dir / ("out" + std::to_string(bits) + ".wav");
        ASSERT_EQ(h.pipeline.ConvertEntry(Probed(source), out, TargetWav), EntryOutcome::Finished) << bits;
        EXPECT_EQ(testsupport::FfProbe(out).bitsPerRawSample == 0 ? bits : testsupport::FfProbe(out).bitsPerRawSample,
                  bits);
        const auto got = testsupport::DecodeS32(out);
        ASSERT_EQ(got.size(), reference.size()) << bits;
        // 16 bits and more hold the 16-bit source exactly; 8 bits within one 8-bit step.
        const int64_t tolerance = bits == 8 ? (1LL << 24) : 0;
        int64_t worst = 0;
        for (size_t i = 0; i < got.size(); ++i)
            worst = std::max<int64_t>(worst, std::llabs(int64_t(got[i]) - int64_t(reference[i])));
        EXPECT_LE(worst, tolerance) << bits;
    }
}

TEST(Pipeline, ResamplesAndRemixesThroughTheMixer) {
    TempDir dir;
    auto source = MakeFlac(dir, 1.0);
    const int64_t sourceFrames = 44100;
    struct Case { int rate, chans; };
    for (Case c : {Case{48000, 2}, Case{22050, 1}, Case{44100, 1}}) {
        Harness h;
        h.target.rate = c.rate;
        h.target.chans = c.chans;
        auto out = dir / ("out" + std::to_string(c.rate) + "_" + std::to_string(c.chans) + ".wav");
        ASSERT_EQ(h.pipeline.ConvertEntry(Probed(source), out, TargetWav), EntryOutcome::Finished);
        auto facts = testsupport::FfProbe(out);
        EXPECT_EQ(facts.sampleRate, c.rate);
        EXPECT_EQ(facts.channels, c.chans);
        const int64_t frames = static_cast<int64_t>(testsupport::DecodeS16(out).size()) / c.chans;
        EXPECT_NEAR(frames, sourceFrames * c.rate / 44100, 1) << c.rate;
    }
    // Mono from stereo is the average of the two channels.
    auto stereo = testsupport::DecodeS16(source);
    auto mono = testsupport::DecodeS16(dir / "out44100_1.wav");
    ASSERT_EQ(mono.size() * 2, stereo.size());
    for (size_t i = 0; i < mono.size(); i += 997)
        EXPECT_NEAR(mono[i], (stereo[2 * i] + stereo[2 * i + 1]) / 2.0, 1.0) << i;
}

TEST(Pipeline, RangesHoldExactlyTheirFrames) {
    TempDir dir;
    auto source = MakeFlac(dir, 3.0);
    const auto all = testsupport::DecodeS16(source);
    TAudioItem whole = Probed(source);

    // A CUE track from 0.52 s (39 CD frames) lasting 1.2 s (90 CD frames).
    TAudioItem track = whole;
    track.EntryKind = EntryCueTrack;
    track.TrackStart = 0;
    track.TrackLength = 1;
    track.TrackStartFrames = 39;
    track.TrackLengthFrames = 90;
    {
        Harness h;
        auto out = dir / "track.wav";
        ASSERT_EQ(h.pipeline.ConvertEntry(track, out, TargetWav), EntryOutcome::Finished);
        EXPECT_EQ(testsupport::DecodeS16(out), Slice(all, 39 * 588, 129 * 588, 2));
        EXPECT_EQ(h.ui.oneBar, 100);
    }
    {   // the same track through the mixer (to mono) ends at the same place
        Harness h;
        h.target.chans = 1;
        auto out = dir / "track-mono.wav";
        ASSERT_EQ(h.pipeline.ConvertEntry(track, out, TargetWav), EntryOutcome::Finished);
        EXPECT_EQ(testsupport::DecodeS16(out).size(), size_t(90 * 588));
    }
    {   // a selection of whole seconds
        Harness h;
        auto out = dir / "selection.wav";
        ASSERT_EQ(h.pipeline.ConvertSelection(whole, out, true, TargetWav, 1.0, 2.25), EntryOutcome::Finished);
        EXPECT_EQ(testsupport::DecodeS16(out), Slice(all, 44100, 99225, 2));
        EXPECT_EQ(h.state.DoneCount, 0); // selections are not counted
    }
    {   // everything but the selection
        Harness h;
        auto out = dir / "inverted.wav";
        ASSERT_EQ(h.pipeline.ConvertSelection(whole, out, false, TargetWav, 1.0, 2.25), EntryOutcome::Finished);
        auto expected = Slice(all, 0, 44100, 2);
        auto tail = Slice(all, 99225, 3 * 44100, 2);
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(testsupport::DecodeS16(out), expected);
    }
    {   // a selection inside a CUE track counts from the track's start
        Harness h;
        auto out = dir / "track-selection.wav";
        ASSERT_EQ(h.pipeline.ConvertSelection(track, out, false, TargetWav, 0.0, 0.5), EntryOutcome::Finished);
        EXPECT_EQ(testsupport::DecodeS16(out), Slice(all, 39 * 588 + 22050, 129 * 588, 2));
    }
    {   // an empty selection, inverted, is the whole file (the jump lands where it starts)
        Harness h;
        auto out = dir / "inverted-empty.wav";
        ASSERT_EQ(h.pipeline.ConvertSelection(whole, out, false, TargetWav, 1.5, 1.5), EntryOutcome::Finished);
        EXPECT_EQ(testsupport::DecodeS16(out), all);
    }
    {   // a split segment
        Harness h;
        auto out = dir / "segment.wav";
        ASSERT_EQ(h.pipeline.ConvertSegment(whole, out, TargetWav, 2.0, -1), EntryOutcome::Finished);
        EXPECT_EQ(testsupport::DecodeS16(out), Slice(all, 88200, 3 * 44100, 2));
        EXPECT_EQ(h.state.DoneCount, 1);
    }
}

TEST(Pipeline, CancelLeavesNoOutput) {
    TempDir dir;
    auto source = MakeFlac(dir, 3.0);
    Harness h;
    h.ui.cancelAtBar = 3;
    h.target.format = TargetFlac;
    h.target.command = {"flac", {"-f", "-s", "-o", "@OUT", "-"}};
    auto out = dir / "cancelled.flac";
    ASSERT_EQ(h.pipeline.ConvertEntry(Probed(source), out, TargetFlac), EntryOutcome::Cancelled);
    EXPECT_EQ(h.ui.statuses.back(), "User Cancel Converting");
    EXPECT_LT(h.ui.oneBar, 100); // the gauge stays where it was
    EXPECT_EQ(h.transfers, 0);
    // A shorter file under the final name would pass for a finished one.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Tags written into the output before it gets its name: the file appears
// with them, and a failed write keeps it from appearing at all (it may be
// half rewritten), an older file of that name kept.
TEST(Pipeline, StagedTagsComeBeforeTheNameAndTheirFailureKeepsItOff) {
    TempDir dir;
    auto source = MakeFlac(dir, 1.0);
    for (const bool succeed : {true, false}) {
        SCOPED_TRACE(succeed);
        Harness h;
        const auto out = dir / (succeed ? "tagged.wav" : "untagged.wav");
        if (!succeed) testsupport::WriteFile(out, "older");
        PipelineHooks hooks = h.Hooks();
        hooks.TransferTags = nullptr;
        int calls = 0;
        hooks.TransferTagsStaged = [&](int format, const TAudioItem&, const std::filesystem::path& work,
                                       const std::filesystem::path& final) {
            ++calls;
            EXPECT_EQ(format, TargetWav);
            EXPECT_EQ(final, out);
            // in the run's private work folder beside the final name
            EXPECT_EQ(work.parent_path().parent_path(), out.parent_path());
            EXPECT_EQ(work.parent_path().filename().string().rfind(".kelvora-", 0), 0u) << work;
            EXPECT_TRUE(std::filesystem::exists(work));
            EXPECT_EQ(testsupport::ReadFile(out), succeed ? "" : "older"); // not there yet
            if (!succeed) h.ui.Host().ShowError("Can not save tags to: " + final.string());
            return succeed;
        };
        Pipeline pipeline{h.state, h.ui, hooks};
        EXPECT_EQ(pipeline.ConvertEntry(Probed(source), out, TargetWav),
                  succeed ? EntryOutcome::Finished : EntryOutcome::Abandoned);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(h.state.DoneCount, succeed ? 1 : 0);
        if (succeed) {
            EXPECT_TRUE(h.ui.errors.empty());
            EXPECT_EQ(testsupport::DecodeS16(out), testsupport::DecodeS16(source));
        } else {
            // only the tag's own message, no encoder failure on top
            EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Can not save tags to: " + out.string()});
            EXPECT_EQ(testsupport::ReadFile(out), "older");
        }
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".kelvora-"), std::string::npos) << e.path();
    }
}

TEST(Pipeline, FailuresShowTheirMessageAndReleaseTheEntry) {
    TempDir dir;
    auto source = MakeFlac(dir, 2.0);
    {   // a file no decoder reads
        testsupport::WriteFile(dir / "garbage.flac", std::string(5000, '\x33'));
        TAudioItem item = Probed(source);
        item.FileName = (dir / "garbage.flac").string();
        Harness h;
        EXPECT_EQ(h.pipeline.ConvertEntry(item, dir / "g.wav", TargetWav), EntryOutcome::Abandoned);
        EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Error creating stream!"});
        EXPECT_EQ(h.ui.lowered, 100);
        EXPECT_FALSE(std::filesystem::exists(dir / "g.wav"));
        item.Kind = 0; // no decoder at all
        EXPECT_EQ(h.pipeline.ConvertEntry(item, dir / "g.wav", TargetWav), EntryOutcome::Abandoned);
    }
    {   // a source that is there but cannot be opened says why, as the system puts it
        // (a socket: root reads any file, but opens no socket)
        const auto socketPath = dir / "socket.flac";
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        TAudioItem item = Probed(source);
        item.FileName = socketPath.string();
        Harness h;
        EXPECT_EQ(h.pipeline.ConvertEntry(item, dir / "s.wav", TargetWav), EntryOutcome::Abandoned);
        EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Cannot open " + socketPath.string() +
                                                        ": No such device or address"});
        ::close(listener);
    }
    {   // a missing encoder program
        Harness h;
        h.target.command = {"no-such-encoder-kelvora", {"-", "@OUT"}};
        EXPECT_EQ(h.pipeline.ConvertEntry(Probed(source), dir / "x.mp3", TargetMp3), EntryOutcome::Abandoned);
        EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Couldn't useMP3 Encoder\n"
                                                        "Cannot find the program \"no-such-encoder-kelvora\"."});
        EXPECT_EQ(h.ui.lowered, 100);
        EXPECT_EQ(h.transfers, 0);
    }
    {   // an encoder that stops reading mid-stream: no hang, no partial output left,
        // and the older file of that name kept as it was
        Harness h;
        h.target.command = {"head", {"-c", "30000"}};
        auto out = dir / "partial.flac";
        testsupport::WriteFile(out, "stale");
        EXPECT_EQ(h.pipeline.ConvertEntry(Probed(source), out, TargetFlac), EntryOutcome::Abandoned);
        EXPECT_EQ(h.ui.errors,
                  std::vector<std::string>{"Encoder Write Data Error\n\"" + out.string() +
                                           "\": head exited before reading all of its input"});
        EXPECT_EQ(h.ui.lowered, 0); // totals are not adjusted for this failure
        EXPECT_EQ(testsupport::ReadFile(out), "stale");
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".kelvora-"), std::string::npos) << e.path();
    }
    {   // an output that is the source itself, however spelt, is refused and the source kept
        Harness h;
        h.target.command = {"flac", {"-f", "-s", "-o", "@OUT", "-"}};
        const auto before = testsupport::DecodeS16(source);
        EXPECT_EQ(h.pipeline.ConvertEntry(Probed(source), dir / "." / "source.flac", TargetFlac),
                  EntryOutcome::Abandoned);
        EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Couldn't useFLAC Encoder"});
        EXPECT_EQ(h.ui.lowered, 100);
        EXPECT_EQ(h.transfers, 0);
        EXPECT_EQ(testsupport::DecodeS16(source), before);
    }
    {   // an encoder that takes all of the audio and then fails is no success
        Harness h;
        h.target.command = {"sh", {"-c", "cat > \"$0\"; echo 'disk on fire' >&2; exit 1", "@OUT"}};
        auto out = dir / "failed.flac";
        EXPECT_EQ(h.pipeline.ConvertEntry(Probed(source), out, TargetFlac), EntryOutcome::Abandoned);
        // The message says which file failed, how the program ended and what it said.
        EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Encoder Write Data Error\n\"" + out.string() +
                                                        "\": sh exited with status 1: disk on fire"});
        EXPECT_EQ(h.state.DoneCount, 0);
        EXPECT_EQ(h.transfers, 0);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(Pipeline, WmaAlwaysGoesThroughTheMixer) {
    TempDir dir;
    auto source = MakeFlac(dir, 1.0);
    Harness h;
    auto out = dir / "out.wma";
    ASSERT_EQ(h.pipeline.ConvertEntry(Probed(source), out, TargetWma), EntryOutcome::Finished);
    auto facts = testsupport::FfProbe(out);
    EXPECT_EQ(facts.codec, "wmav2");
    EXPECT_EQ(facts.sampleRate, 44100);
    EXPECT_NEAR(facts.duration, 1.0, 0.1);
    EXPECT_EQ(h.state.EffectBits, 16); // the 16-bit mixer feeds the encoder 16-bit samples
}

TEST(Pipeline, OutputNamesReachTheEncoderUnchanged) {
    TempDir dir;
    auto source = MakeFlac(dir, 0.3);
    Harness h;
    h.target.command = {"flac", {"-f", "-s", "-o", "@OUT", "-"}};
    for (const char* name : {"with space.flac", "quote\"d.flac", "$HOME;ls.flac", "-leading.flac", "Bjørk ünïcode.flac"}) {
        auto out = dir / name;
        ASSERT_EQ(h.pipeline.ConvertEntry(Probed(source), out, TargetFlac), EntryOutcome::Finished) << name;
        EXPECT_TRUE(std::filesystem::exists(out)) << name;
        EXPECT_EQ(testsupport::DecodeS16(out), testsupport::DecodeS16(source)) << name;
    }
}

// A range that holds no audio of the entry converts nothing and says which
// entry it was, instead of writing an empty or a whole-file output.
TEST(Pipeline, ImpossibleRangesAreRefused) {
    TempDir dir;
    auto source = MakeFlac(dir, 3.0);
    const TAudioItem whole = Probed(source);
    TAudioItem late = whole; // a CUE track starting past the end of its file
    late.EntryKind = EntryCueTrack;
    late.TrackStartFrames = 10 * 75;
    late.TrackLengthFrames = 75;
    struct Case {
        const char* name;
        std::function<EntryOutcome(Pipeline&, const std::filesystem::path&)> run;
        const char* message;
    };
    const Case cases[] = {
        {"selection past the end",
         [&](Pipeline& p, const std::filesystem::path& out) { return p.ConvertSelection(whole, out, true, TargetWav, 100, 200); },
         "The selection from 100.00 s to 200.00 s lies outside \"source.flac\" (3.00 s long)"},
        {"inverted selection past the end",
         [&](Pipeline& p, const std::filesystem::path& out) { return p.ConvertSelection(whole, out, false, TargetWav, 4, 5); },
         "The selection from 4.00 s to 5.00 s lies outside \"source.flac\" (3.00 s long)"},
        {"CUE track past the end",
         [&](Pipeline& p, const std::filesystem::path& out) { return p.ConvertEntry(late, out, TargetWav); },
         "The CUE track starting at 10.00 s lies outside \"source.flac\" (3.00 s long)"},
        {"segment past the end",
         [&](Pipeline& p, const std::filesystem::path& out) { return p.ConvertSegment(whole, out, TargetWav, 5, -1); },
         "The segment from 5.00 s lies outside \"source.flac\" (3.00 s long)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const auto out = dir / "out.wav";
        EXPECT_EQ(c.run(h.pipeline, out), EntryOutcome::Abandoned);
        EXPECT_EQ(h.ui.errors, std::vector<std::string>{c.message});
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Damage inside a source: the time lost is reported, and more than a second
// of it fails the entry unless damaged input is allowed.
TEST(Pipeline, DamagedSourcesReportTheTimeLostAndFailPastASecond) {
    struct Case {
        const char* name;
        const char* file;
        size_t damagedBytes;
        bool allowed;
        EntryOutcome outcome;
    };
    const Case cases[] = {
        {"FLAC, 300 KB", "source.flac", 300000, false, EntryOutcome::Abandoned},
        {"FLAC, 300 KB, allowed", "source.flac", 300000, true, EntryOutcome::Finished},
        {"FLAC, 20 KB: under a second", "source.flac", 20000, false, EntryOutcome::Finished},
        {"MP3, 60 KB", "source.mp3", 60000, false, EntryOutcome::Abandoned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto source = dir / c.file;
        if (source.extension() == ".flac") {
            testsupport::MakeSignal(source, 8.0, 44100, 2);
        } else {
            testsupport::MakeSignal(dir / "src.wav", 8.0, 44100, 2);
            testsupport::RunOk({"lame", "--quiet", "-b", "128", (dir / "src.wav").string(), source.string()});
        }
        const double cleanSeconds = static_cast<double>(testsupport::DecodeS16(source).size()) / 2 / 44100;
        testsupport::DamageMiddle(source, c.damagedBytes);
        const double missing = cleanSeconds - static_cast<double>(testsupport::DecodeS16(source).size()) / 2 / 44100;

        Harness h;
        PipelineHooks hooks = h.Hooks();
        hooks.AllowDamagedInput = [&] { return c.allowed; };
        Pipeline pipeline(h.state, h.ui, hooks);
        const auto out = dir / "out.wav";
        EXPECT_EQ(pipeline.ConvertEntry(Probed(source), out, TargetWav), c.outcome);
        const bool failed = c.outcome != EntryOutcome::Finished;
        EXPECT_EQ(std::filesystem::exists(out), !failed);
        const auto& said = failed ? h.ui.errors : h.ui.informations;
        ASSERT_EQ(said.size(), 1u);
        EXPECT_TRUE((failed ? h.ui.informations : h.ui.errors).empty());
        const std::string prefix = "\"" + source.filename().string() + "\": ";
        ASSERT_EQ(said[0].rfind(prefix, 0), 0u) << said[0];
        EXPECT_NE(said[0].find(" s of damaged audio were skipped"), std::string::npos) << said[0];
        EXPECT_NEAR(std::stod(said[0].substr(prefix.size())), missing, 0.15) << said[0];
    }
}

// Clean sources through the mixer, a range and a seek report nothing.
TEST(Pipeline, CleanSourcesReportNoDamage) {
    TempDir dir;
    const auto source = MakeFlac(dir, 3.0);
    TAudioItem track = Probed(source);
    track.EntryKind = EntryCueTrack;
    track.TrackStartFrames = 75;
    track.TrackLengthFrames = 75;
    Harness h;
    h.target.rate = 48000;
    h.target.chans = 1;
    EXPECT_EQ(h.pipeline.ConvertEntry(Probed(source), dir / "a.wav", TargetWav), EntryOutcome::Finished);
    EXPECT_EQ(h.pipeline.ConvertEntry(track, dir / "b.wav", TargetWav), EntryOutcome::Finished);
    EXPECT_EQ(h.pipeline.ConvertSelection(Probed(source), dir / "c.wav", false, TargetWav, 1.0, 2.0),
              EntryOutcome::Finished);
    EXPECT_TRUE(h.ui.errors.empty());
    EXPECT_TRUE(h.ui.informations.empty());
}

// A WavPack output of the real wavpack is shown right by its blocks' own
// checksums, summed from the samples sent, with no decode of it: noise of
// odd lengths in stereo, mono, 24 bits and 5.1, a pair of one signal
// (packed once), silence and 16-bit samples in 24 bits (low zero bits).
TEST(Pipeline, WavPackOutputsAreShownRightByTheirBlocksChecksums) {
    TempDir dir;
    struct Case {
        const char* name;
        int rate, chans, bits;
        std::vector<std::string> effects;
    };
    const std::vector<Case> cases{
        {"stereo", 44100, 2, 16, {}},
        {"mono", 44100, 1, 16, {}},
        {"deep", 96000, 2, 24, {}},
        {"six", 48000, 6, 16, {}},
        {"same", 44100, 2, 16, {"remix", "1", "1"}},
        {"padded", 48000, 2, 24, {"pad", "1.5", "0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = dir / (std::string(c.name) + ".flac");
        const int madeBits = std::string(c.name) == "padded" ? 16 : c.bits;
        std::vector<std::string> synth{"sox", "-R", "-D", "-r", std::to_string(c.rate), "-c", std::to_string(c.chans),
                                       "-n", "-b", std::to_string(madeBits), (dir / "made.wav").string(), "synth",
                                       std::to_string(3 * c.rate + 11) + "s", "pinknoise", "vol", "0.5"};
        synth.insert(synth.end(), c.effects.begin(), c.effects.end());
        testsupport::RunOk(synth);
        testsupport::RunOk({"sox", "-D", (dir / "made.wav").string(), "-b", std::to_string(c.bits), source.string()});
        Harness h;
        h.target = {TargetWavPack, c.rate, c.bits, c.chans, {"wavpack", {"-q", "-y", "-i", "-", "-o", "@OUT"}}};
        PipelineHooks hooks = h.Hooks();
        const auto resolve = hooks.ResolveTarget;
        hooks.ResolveTarget = [&](int format, const std::filesystem::path& out, TargetProfile& p) {
            p.VerifyPcm = true;
            p.Stored = StoredCheck::WavPack;
            return resolve(format, out, p);
        };
        std::vector<bool> decided;
        hooks.StoredCheckDecided = [&](bool byChecksums) { decided.push_back(byChecksums); };
        Pipeline pipeline{h.state, h.ui, hooks};
        const auto out = dir / (std::string(c.name) + ".wv");
        ASSERT_EQ(pipeline.ConvertEntry(Probed(source), out, TargetWavPack), EntryOutcome::Finished)
            << testing::PrintToString(h.ui.errors);
        EXPECT_EQ(decided, std::vector<bool>{true});
    }
}
