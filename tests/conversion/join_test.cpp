#include "conversion/joindriver.h"

#include "catalogue/cuereader.h"
#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"
#include "conversion/cuewriter.h"
#include "conversion/outputnaming.h"
#include "tags/tapetag.h"

#include "support/recordingui.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace kelvora;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr int64_t kFrameSamples = kRate / 75 * 2; // samples (both channels) in one CD frame

using JoinUi = testsupport::RecordingUi;

struct Harness {
    ConversionState state;
    JoinUi ui;
    bool encoderWorks = true;
    CommandLine command{"/nonexistent/encoder", {}};
    // Runs on the joining thread before the image's block number `block` (from 1).
    std::function<void(int block)> onBlock;
    Pipeline pipeline{state, ui, Hooks()};
    JoinDriver driver{pipeline};

    Harness() { ui.state = &state; }
    PipelineHooks Hooks() {
        PipelineHooks hooks;
        hooks.ResolveTarget = [this](int format, const fs::path&, TargetProfile& p) {
            p.TargetFormat = format;
            p.OutRate = kRate;
            p.OutBits = 16;
            p.OutChans = 2;
            p.Command = command;
            return encoderWorks;
        };
        hooks.AttachEffects = [this](Channel& output, const EffectFormat&) {
            output.SetDSP([this, block = 0](void*, uint32_t) mutable {
                if (onBlock) onBlock(++block);
            });
        };
        return hooks;
    }
};

SheetEntry Probed(const fs::path& path) {
    FileProbe probe;
    ProbeResult r;
    EXPECT_TRUE(probe.ProbeFile(ExtensionOf(path), path, r)) << path;
    SheetEntry e;
    e.Item = WholeFileItem(path.string(), r);
    e.Caption = path.filename().string();
    return e;
}

std::vector<int16_t> Slice(const std::vector<int16_t>& samples, int64_t fromFrame, int64_t toFrame) {
    const auto from = std::min<int64_t>(fromFrame * kFrameSamples, samples.size());
    const auto to = toFrame < 0 ? samples.size() : std::min<int64_t>(toFrame * kFrameSamples, samples.size());
    return {samples.begin() + from, samples.begin() + to};
}

std::vector<CueListRow> ImportSheet(CueSheetTable& table, const fs::path& cue, bool embedded = false) {
    std::vector<CueListRow> rows;
    CueReader reader(table, {[&](CueListRow row) { rows.push_back(std::move(row)); }, nullptr, nullptr});
    if (embedded) EXPECT_TRUE(reader.ReadEmbeddedCue(cue));
    else reader.ReadCueFile(cue);
    return rows;
}

CueCommand CueCommandFor(Settings& settings, std::vector<SheetEntry> checked) {
    CueCommand command;
    command.settings = &settings;
    command.Checked = std::move(checked);
    return command;
}

SheetEntry FromRow(const CueListRow& row) { return {row.Item, row.Caption}; }

} // namespace

// A three-track image split through its sheet gives each track's samples
// exactly, and joining the pieces (or the tracks themselves) gives the image
// back, with a sheet that points at the same positions.
TEST(Join, SplitThroughTheSheetAndJoinBackAreExact) {
    TempDir dir;
    const fs::path image = dir / "image.flac";
    testsupport::MakeSignal(image, 5.0, kRate, 2);
    const auto source = testsupport::DecodeS16(image);
    const int64_t starts[] = {0, 1 * 75 + 37, 3 * 75 + 74};
    testsupport::WriteFile(dir / "image.cue", "FILE \"image.flac\" WAVE\r\n"
                                              "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
                                              "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    INDEX 01 00:01:37\r\n"
                                              "  TRACK 03 AUDIO\r\n    TITLE \"Three\"\r\n    INDEX 01 00:03:74\r\n");
    CueSheetTable table;
    const auto rows = ImportSheet(table, dir / "image.cue");
    ASSERT_EQ(rows.size(), 3u);

    Harness h;
    std::vector<SheetEntry> pieces;
    for (int i = 0; i < 3; ++i) {
        const fs::path out = dir / (rows[i].Caption + ".wav");
        ASSERT_EQ(h.pipeline.ConvertEntry(rows[i].Item, out, TargetWav), EntryOutcome::Finished);
        EXPECT_EQ(testsupport::DecodeS16(out), Slice(source, starts[i], i < 2 ? starts[i + 1] : -1)) << i;
        pieces.push_back(Probed(out));
    }

    Settings settings;
    settings.ccuegrap = false;
    const fs::path joined = dir / "joined.wav";
    JoinResult result = h.driver.Join(pieces, joined, TargetWav, 0);
    ASSERT_EQ(result.Outcome, JoinOutcome::Finished);
    EXPECT_TRUE(h.ui.errors.empty());
    EXPECT_EQ(testsupport::DecodeS16(joined), source);
    ASSERT_TRUE(WriteJoinSheet(joined, result.Joined, settings, nullptr, result.Seconds).ok());
    const auto back = ImportSheet(table, dir / "joined.cue");
    ASSERT_EQ(back.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i].Item.TrackStartFrames, starts[i]) << i;

    // The CUE tracks themselves joined: their exact ranges, nothing of their neighbours.
    const fs::path direct = dir / "direct.wav";
    std::vector<SheetEntry> tracks;
    for (const auto& row : rows) tracks.push_back(FromRow(row));
    ASSERT_EQ(h.driver.Join(tracks, direct, TargetWav, 0).Outcome, JoinOutcome::Finished);
    EXPECT_EQ(testsupport::DecodeS16(direct), source);
    EXPECT_EQ(h.ui.caption, "Convert Audio Files to CUE Files");
    EXPECT_EQ(h.ui.totalMax, 300);
    EXPECT_EQ(h.ui.shown, 2);
    EXPECT_EQ(h.ui.totalBar, 300);
    EXPECT_LE(h.ui.maxTotal, 300);
    EXPECT_EQ(h.ui.captions.back(), "Convert File:image.flac");
}

// "Convert to CUE" end to end: the gap is digital silence of exactly its
// length, an entry that cannot be opened is left out of image and sheet,
// and the embedded sheet reads back as the same tracks.
TEST(Join, ConvertToCueWithGapAndAFailedEntry) {
    TempDir dir;
    testsupport::MakeSignal(dir / "a.wav", 1.2, kRate, 2);
    testsupport::MakeSignal(dir / "c.wav", 0.7, 22050, 1); // through the resampler
    testsupport::MakeSignal(dir / "b.wav", 0.5, kRate, 2);
    std::vector<SheetEntry> entries{Probed(dir / "a.wav"), Probed(dir / "b.wav"), Probed(dir / "c.wav")};
    fs::remove(dir / "b.wav");

    Settings settings;
    settings.efolder = (dir / "out").string();
    settings.ecuename = "Disc.ape";
    settings.cueformatcom = 0; // WAVE
    settings.ccuegrap = true;
    settings.ecuegrap = 1;
    settings.ccueape2 = true; // asked for, but a WAV image cannot carry it: the sheet goes beside
    Harness h;
    CueCommand command = CueCommandFor(settings, entries);
    command.Tags = [](const SheetEntry& e) { return EntryTags{e.Caption == "a.wav" ? "Alpha" : "", ""}; };
    const CueCommandResult written = ConverttoCUE(command, h.driver, h.ui);
    // The entry that could not be opened lowered the maximum; the gauge
    // reaches it only at the end, once the image is in place, never while
    // it still joins.
    EXPECT_EQ(h.ui.totalMax, 200);
    ASSERT_FALSE(h.ui.totals.empty());
    EXPECT_EQ(h.ui.totals.back(), 200);
    EXPECT_EQ(std::count(h.ui.totals.begin(), h.ui.totals.end(), 200), 1) << testing::PrintToString(h.ui.totals);
    const fs::path image = dir / "out" / "Disc.wav";
    const fs::path sheet = dir / "out" / "Disc.cue";
    EXPECT_EQ(written.Image, image.string());
    EXPECT_EQ(written.Sheet, sheet.string());
    EXPECT_FALSE(written.Complete);
    EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Error creating stream!"});
    EXPECT_EQ(h.ui.lowered, 100);
    EXPECT_EQ(h.ui.statuses.front(), "Converting");
    TAPETag tag;
    ASSERT_TRUE(tag.ReadFromFile(image));
    EXPECT_FALSE(tag.Exists()) << "no APE tag appended to the WAV image";

    const auto a = testsupport::DecodeS16(dir / "a.wav");
    const auto got = testsupport::DecodeS16(image);
    const size_t gap = kRate * 2;
    ASSERT_GT(got.size(), a.size() + gap);
    EXPECT_EQ(std::vector<int16_t>(got.begin(), got.begin() + a.size()), a);
    EXPECT_EQ(std::vector<int16_t>(got.begin() + a.size(), got.begin() + a.size() + gap),
              std::vector<int16_t>(gap, 0));
    EXPECT_NE(got[a.size() + gap + 2000], 0); // c follows at once
    EXPECT_NEAR(static_cast<double>(got.size() - a.size() - gap) / 2 / kRate, 0.7, 0.001);

    CueSheetTable table;
    const auto rows = ImportSheet(table, sheet);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Caption, "Alpha");
    EXPECT_EQ(rows[1].Caption, "c");
    EXPECT_EQ(rows[0].Item.TrackLengthFrames, 90 + 75); // 1.2 s and the gap after it
    EXPECT_EQ(rows[1].Item.TrackStartFrames, 90 + 75);
}

TEST(Join, FailuresCancelAndTheOtherCueCommands) {
    TempDir dir;
    testsupport::MakeSignal(dir / "a.wav", 1.0, kRate, 2);
    testsupport::MakeSignal(dir / "b.wav", 1.0, kRate, 2);
    const std::vector<SheetEntry> entries{Probed(dir / "a.wav"), Probed(dir / "b.wav")};
    Settings settings;
    settings.efolder = (dir / "out").string();
    settings.ecuename = "CDImage.ape";
    settings.cueformatcom = 0;
    settings.ccuegrap = false;

    // An image name that names no file of its own in the output folder is
    // refused before anything is written.
    for (const std::string& name : {std::string(), std::string(".ape"), std::string("  .wav"),
                                   std::string("sub/CDImage.ape"), std::string(1000, 'x') + ".ape"}) {
        SCOPED_TRACE(name.substr(0, 20));
        Settings named = settings;
        named.ecuename = name;
        EXPECT_NE(CueImageNameError(named), "");
        Harness h;
        CueCommand command = CueCommandFor(named, entries);
        const CueCommandResult result = ConverttoCUE(command, h.driver, h.ui);
        EXPECT_EQ(result.Image, "");
        EXPECT_EQ(result.Sheet, "");
        ASSERT_EQ(h.ui.errors.size(), 1u);
        EXPECT_EQ(h.ui.errors[0].rfind("Out name for CUE:", 0), 0u) << h.ui.errors[0];
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
    Settings longest = settings;
    longest.ecuename = std::string(251, 'x') + ".ape"; // 251 + ".wav" = 255 bytes
    EXPECT_EQ(CueImageNameError(longest), "");
    longest.ecuename = std::string(252, 'x') + ".ape";
    EXPECT_NE(CueImageNameError(longest), "");

    {   // No encoder: message, no image, no sheet.
        Harness h;
        h.encoderWorks = false;
        CueCommand command = CueCommandFor(settings, entries);
        const CueCommandResult result = ConverttoCUE(command, h.driver, h.ui);
        EXPECT_EQ(result.Image, "");
        EXPECT_EQ(result.Sheet, "");
        EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Couldn't use Encoder"});
        EXPECT_EQ(h.ui.lowered, 100);
        EXPECT_FALSE(fs::exists(dir / "out" / "CDImage.wav"));
        EXPECT_FALSE(fs::exists(dir / "out" / "CDImage.cue"));
    }
    {   // Cancel: no image and no sheet.
        Harness h;
        h.ui.cancelAtBar = 2;
        CueCommand command = CueCommandFor(settings, entries);
        const CueCommandResult result = ConverttoCUE(command, h.driver, h.ui);
        EXPECT_EQ(result.Image, "");
        EXPECT_EQ(result.Sheet, "");
        EXPECT_FALSE(result.Complete);
        EXPECT_EQ(h.ui.statuses.back(), "User Cancel Converting");
        EXPECT_FALSE(fs::exists(dir / "out" / "CDImage.wav"));
        EXPECT_FALSE(fs::exists(dir / "out" / "CDImage.cue"));
    }
    {   // An image named like one of its own sources is numbered, and the source kept.
        Harness h;
        Settings own = settings;
        own.efolder = dir.path().string();
        own.ecuename = "a.wav";
        const auto before = testsupport::ReadFile(dir / "a.wav");
        CueCommand command = CueCommandFor(own, entries);
        const CueCommandResult result = ConverttoCUE(command, h.driver, h.ui);
        EXPECT_EQ(result.Image, (dir / "a_1.wav").string());
        EXPECT_EQ(result.Sheet, (dir / "a_1.cue").string());
        EXPECT_TRUE(h.ui.errors.empty()) << testing::PrintToString(h.ui.errors);
        EXPECT_EQ(testsupport::ReadFile(dir / "a.wav"), before);
        fs::remove(dir / "a_1.wav");
        fs::remove(dir / "a_1.cue");
    }
    {   // An encoder that takes everything and then fails: no image, no sheet.
        Harness h;
        h.command = {"/usr/bin/python3", {"-c", "import sys; sys.stdin.buffer.read(); sys.exit(3)"}};
        Settings mp3 = settings;
        mp3.cueformatcom = 1;
        mp3.ecuename = "Failing.mp3";
        CueCommand command = CueCommandFor(mp3, entries);
        const CueCommandResult result = ConverttoCUE(command, h.driver, h.ui);
        EXPECT_EQ(result.Sheet, "");
        EXPECT_EQ(h.ui.errors, std::vector<std::string>{"Encoder Write Data Error\n\"" +
                                                        (dir / "out" / "Failing.mp3").string() +
                                                        "\": python3 exited with status 3"});
        EXPECT_FALSE(fs::exists(dir / "out" / "Failing.cue"));
    }
    {   // Nothing checked.
        Harness h;
        CueCommand command = CueCommandFor(settings, {});
        EXPECT_EQ(ConverttoCUE(command, h.driver, h.ui).Sheet, "");
        EXPECT_EQ(h.ui.informations, std::vector<std::string>{"Please select audio files to convert!"});
    }
    {   // One sheet per output file, then the batch for the image format.
        Harness h;
        Settings multi = settings;
        multi.ccuemfile = true;
        int batchFormat = 0;
        CueCommand command = CueCommandFor(multi, entries);
        command.RunBatch = [&](int format) {
            batchFormat = format;
            return true;
        };
        EXPECT_EQ(ConverttoCUE(command, h.driver, h.ui).Sheet, (dir / "out" / "CDImage.cue").string());
        EXPECT_EQ(batchFormat, TargetWav);
        EXPECT_NE(testsupport::ReadFile(dir / "out" / "CDImage.cue").find("FILE \"b.wav\" WAVE\r\n"),
                  std::string::npos);
    }
    {   // Split mode: the split sheet beside the file, nothing converted.
        Harness h;
        CueCommand command = CueCommandFor(settings, entries);
        command.SplitMode = true;
        command.SplitFile = dir / "a.wav";
        command.SplitPoints = {0.5};
        EXPECT_EQ(ConverttoCUE(command, h.driver, h.ui).Sheet, (dir / "a.cue").string());
        EXPECT_EQ(h.ui.statuses.size(), 0u);
    }
}

// kelvora-cli: a .cue file converts its tracks, one output each, named by
// their titles; --join puts them back into one image with its sheet.
TEST(Join, CommandLineTracksAndJoin) {
    TempDir dir;
    testsupport::MakeSignal(dir / "img.wav", 3.0, kRate, 2);
    testsupport::WriteFile(dir / "img.cue", "FILE \"img.wav\" WAVE\r\n"
                                            "  TRACK 01 AUDIO\r\n    TITLE \"One: a\"\r\n    INDEX 01 00:00:00\r\n"
                                            "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    INDEX 01 00:01:37\r\n");
    const std::string cli = (testsupport::BuildDir() / "kelvora-cli").string();
    const std::string settings = (dir / "none.ini").string();
    testsupport::WriteFile(settings, ""); // every default
    auto r = testsupport::Run({cli, "convert", "--to", "wav", "--out", (dir / "out").string(), "--settings",
                               settings, (dir / "img.cue").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path one = dir / "out" / "One_ a.wav", two = dir / "out" / "Two.wav";
    EXPECT_EQ(r.out, one.string() + "\n" + two.string() + "\n");
    // The samples themselves go through the default effects here; the cut
    // positions are the sheet's.
    const auto source = testsupport::DecodeS16(dir / "img.wav");
    EXPECT_EQ(testsupport::DecodeS16(one).size(), Slice(source, 0, 112).size());
    EXPECT_EQ(testsupport::DecodeS16(two).size(), Slice(source, 112, -1).size());

    r = testsupport::Run({cli, "convert", "--to", "flac", "--join", (dir / "joined" / "Disc.ape").string(),
                          "--settings", settings, one.string(), two.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path image = dir / "joined" / "Disc.flac", sheet = dir / "joined" / "Disc.cue";
    EXPECT_EQ(r.out, image.string() + "\n" + sheet.string() + "\n");
    const auto joined = testsupport::DecodeS16(image);
    const size_t gap = 2 * kRate * 2; // the default gap of 2 s
    ASSERT_EQ(joined.size(), source.size() + gap);
    EXPECT_EQ(std::vector<int16_t>(joined.begin() + 112 * kFrameSamples, joined.begin() + 112 * kFrameSamples + gap),
              std::vector<int16_t>(gap, 0));
    EXPECT_NE(testsupport::ReadFile(sheet).find("FILE \"Disc.flac\" WAVE\r\n"), std::string::npos);
    EXPECT_NE(testsupport::ReadFile(sheet).find("    INDEX 00 00:01:37\r\n    INDEX 01 00:03:37\r\n"),
              std::string::npos);

    // A sheet whose audio file is missing: its message, and a failure status.
    testsupport::WriteFile(dir / "lost.cue", "FILE \"lost.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n");
    r = testsupport::Run({cli, "convert", "--to", "wav", "--out", (dir / "out").string(), "--settings", settings,
                          (dir / "lost.cue").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find((dir / "lost.wav").string() + " not exists"), std::string::npos) << r.err;
}

// kelvora-cli with "inside the image" stored: the sheet goes into the APE tag
// of images that can carry one, and beside the others as a .cue file.
TEST(Join, CommandLineSheetInsideOnlyWhereTheImageCanCarryIt) {
    TempDir dir;
    testsupport::MakeSignal(dir / "a.wav", 1.0, kRate, 2);
    testsupport::MakeSignal(dir / "b.wav", 0.8, kRate, 2);
    const std::string cli = (testsupport::BuildDir() / "kelvora-cli").string();
    struct Case {
        const char* to;
        const char* aacFormat; // [aac] format
        const char* image;
        bool inside;
    } cases[] = {
        {"ogg", "0", "Disc.ogg", false}, {"wav", "0", "Disc.wav", false}, {"aac", "2", "Disc.m4a", false},
        {"flac", "0", "Disc.flac", true}, {"aac", "0", "Disc.aac", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const fs::path out = dir / c.image;
        const std::string settings = (dir / (std::string(c.image) + ".ini")).string();
        testsupport::WriteFile(settings, std::string("[cue]\ninsidecuesheet=1\n[aac]\nformat=") + c.aacFormat + "\n");
        auto r = testsupport::Run({cli, "convert", "--to", c.to, "--join", (dir / "out" / "Disc").string(),
                                   "--settings", settings, (dir / "a.wav").string(), (dir / "b.wav").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const fs::path image = dir / "out" / c.image, sheet = fs::path(image).replace_extension(".cue");
        ASSERT_TRUE(fs::exists(image));
        EXPECT_EQ(fs::exists(sheet), !c.inside);
        TAPETag tag;
        ASSERT_TRUE(tag.ReadFromFile(image));
        EXPECT_EQ(tag.GetValue("Cuesheet").empty(), !c.inside);
        CueSheetTable table;
        EXPECT_EQ(ImportSheet(table, c.inside ? image : sheet, c.inside).size(), 2u);
        fs::remove_all(dir / "out");
    }
}
