// The output format table read through the code that uses it: the batch's
// caption, the output names, the encoder's label and check, the tag the
// transfer writes, the sheet a joined image can carry, and the options
// dialog's lists that the table's values must match item for item.
#include "audio_backend/wmaencoder.h"
#include "conversion/batchdriver.h"
#include "conversion/outputnaming.h"
#include "conversion/targetprofile.h"
#include "entrytags/tagsaver.h"
#include "settings/outputformats.h"
#include "settings/settingskeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <cstdlib>
#include <string>
#include <vector>

using namespace kelvora;

namespace {

struct Facts {
    int target;
    const char* cli;
    const char* caption;                  // of the batch's progress dialog
    const char* label;                    // "Couldn't use" + label + " Encoder"
    bool lossless;                        // checked by decoding when asked
    int maxChannels;
    std::vector<std::string> extensions;  // one per "Format type" item
    std::vector<int32_t> tagKinds;        // the tag the transfer writes, per extension
    std::vector<bool> sheetInside;        // a joined image of that extension keeps its sheet in an APE tag
};

const std::vector<Facts>& AllFacts() {
    static const std::vector<Facts> facts{
        {TargetWav, "wav", "Convert Audio Files to WAV Files", "WAVE", true, 8, {".wav"}, {-1}, {false}},
        {TargetMp3, "mp3", "Convert Audio Files to MP3 Files", "MP3", false, 2, {".mp3"}, {2}, {true}},
        {TargetWma, "wma", "Convert Audio Files to WMA Files", "WMA", false, 2, {".wma"}, {15}, {false}},
        {TargetOgg, "ogg", "Convert Audio Files to OGG Files", "OGG", false, 8, {".ogg"}, {16}, {false}},
        {TargetApe, "ape", "Convert Audio Files to APE Files", "", true, 2, {".ape"}, {3}, {true}},
        {TargetFlac, "flac", "Convert Audio Files to FLAC Files", "FLAC", true, 8, {".flac"}, {6}, {true}},
        {TargetWavPack, "wavpack", "Convert Audio Files to WavPack Files", "WavPack", true, 8, {".wv"}, {8}, {true}},
        {TargetMpc, "mpc", "Convert Audio Files to MPC Files", "MPC", false, 2, {".mpc", ".mp+", ".mpp"},
         {18, 18, 18}, {true, true, true}},
        {TargetAac, "aac", "Convert Audio Files to AAC/MP4/M4A/M4B Files", "AAC/MP4", false, 8,
         {".aac", ".mp4", ".m4a", ".m4b"}, {21, 24, 24, 24}, {true, false, false, false}},
        {TargetOpus, "opus", "Convert Audio Files to Opus Files", "Opus", false, 8, {".opus"}, {16}, {false}},
        {TargetAlac, "alac", "Convert Audio Files to ALAC Files", "ALAC", true, 8, {".m4a"}, {24}, {false}},
    };
    return facts;
}

const SettingKey* KeyOf(int Settings::* field) {
    for (const SettingKey& key : SettingKeys())
        if (key.number == field) return &key;
    return nullptr;
}

// "44100Hz", "96000hz", "16 bit": the number an item starts with.
int ItemValue(const std::string& item) { return std::atoi(item.c_str()); }

} // namespace

// How each lossless output is checked: FLAC and WavPack from the MD5 their
// encoders store of their input (wavpack's asked for on its command line;
// flac stores its own and is not asked to decode every frame again with
// --verify), APE by a
// decode its own option can leave out, hybrid WavPack (lossy) not at all.
TEST(OutputFormats, EachLosslessTargetGetsTheCheckItsFormatAllows) {
    struct Case {
        const char* name;
        int target;
        std::function<void(Settings&)> change;
        bool verified;
        StoredCheck stored;
        const char* flag; // on the command line, or nullptr
    };
    const std::vector<Case> cases{
        {"flac", TargetFlac, [](Settings&) {}, true, StoredCheck::Flac, nullptr},
        {"flac, check off", TargetFlac, [](Settings& s) { s.cverifypcm = false; }, false, StoredCheck::None, nullptr},
        {"wavpack", TargetWavPack, [](Settings&) {}, true, StoredCheck::WavPack, nullptr},
        {"wavpack hybrid", TargetWavPack, [](Settings& s) { s.cwpcompress = s.cwpbs = true; }, false,
         StoredCheck::None, nullptr},
        {"ape", TargetApe, [](Settings&) {}, true, StoredCheck::None, nullptr},
        {"ape, its check off", TargetApe, [](Settings& s) { s.capeverify = false; }, false, StoredCheck::None, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = DefaultSettings("/tmp/");
        c.change(s);
        TargetProfile profile;
        ASSERT_TRUE(ResolveTarget(s, c.target, "/tmp/x", profile));
        EXPECT_EQ(profile.VerifyPcm, c.verified);
        EXPECT_EQ(profile.Stored, c.stored);
        const auto& args = profile.Command.args;
        for (const char* flag : {"--verify", "-m"})
            EXPECT_EQ(std::find(args.begin(), args.end(), flag) != args.end(), c.flag && std::string(c.flag) == flag)
                << flag;
    }
}

TEST(OutputFormats, EveryTargetsFactsComeFromItsRow) {
    ASSERT_EQ(OutputFormats().size(), AllFacts().size());
    for (const Facts& f : AllFacts()) {
        SCOPED_TRACE(f.cli);
        const OutputFormat* row = FindOutputFormat(f.target);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(FindOutputFormatNamed(f.cli), row);
        EXPECT_EQ(BatchCaption(f.target), f.caption);
        EXPECT_EQ(TargetLabel(f.target), f.label);
        EXPECT_EQ(row->MaxChannels, f.maxChannels);

        Settings s = DefaultSettings("/tmp/");
        s.cverifypcm = true;
        TargetProfile profile;
        ASSERT_TRUE(ResolveTarget(s, f.target, "/tmp/x" + f.extensions[0], profile));
        EXPECT_EQ(profile.VerifyPcm, f.lossless);
        EXPECT_EQ(profile.Command.program.empty(), row->CommandLineFor == nullptr);

        ASSERT_EQ(row->Containers.size(), f.extensions.size());
        s.SetCueImageTarget(f.target);
        s.ccueape2 = true;
        for (size_t i = 0; i < f.extensions.size(); ++i) {
            if (row->ContainerChoice) s.*row->ContainerChoice = static_cast<int>(i);
            EXPECT_EQ(TargetExtension(s, f.target), f.extensions[i]);
            EXPECT_EQ(TagSaver::TransferKind(f.target, "/out/a" + f.extensions[i]), f.tagKinds[i]) << f.extensions[i];
            EXPECT_EQ(s.CueSheetInsideImage(), f.sheetInside[i]) << f.extensions[i];
        }
        if (row->ContainerChoice) {
            s.*row->ContainerChoice = static_cast<int>(f.extensions.size());
            EXPECT_EQ(TargetExtension(s, f.target), "") << "a choice past the list names no file";
            EXPECT_FALSE(s.CueSheetInsideImage());
        }
    }
    // The window's "Convert to" captions, the console's names, the WMA codec list.
    std::vector<std::string> menu, toolbar;
    for (const OutputFormat& row : OutputFormats()) {
        menu.push_back(row.MenuCaption);
        toolbar.push_back(row.ToolbarCaption);
    }
    EXPECT_EQ(menu, (std::vector<std::string>{"Convert to WAVE", "Convert to MP3", "Convert to WMA", "Convert to OGG",
                                              "Convert to APE", "Convert to FLAC", "Convert to WavPack",
                                              "Convert to MPC", "Convert to AAC/MP4", "Convert to Opus",
                                              "Convert to ALAC"}));
    menu[6] = "Convert to WavPAck";
    menu[8] = "Convert  to AAC/MP4";
    EXPECT_EQ(toolbar, menu);
    EXPECT_EQ(OutputFormatNames(), "wav|mp3|wma|ogg|ape|flac|wavpack|mpc|aac|opus|alac");
    const uint32_t codecs[] = {wmaflags::Standard, wmaflags::Pro, wmaflags::Pro24, wmaflags::Standard};
    for (int item = 0; item < 4; ++item) {
        Settings s = DefaultSettings("/tmp/");
        s.wmacodeccom = item;
        TargetProfile profile;
        ASSERT_TRUE(ResolveTarget(s, TargetWma, "/tmp/x.wma", profile));
        EXPECT_EQ(profile.WmaFlags & (wmaflags::Standard | wmaflags::Pro | wmaflags::Pro24), codecs[item]) << item;
    }
    EXPECT_EQ(FindOutputFormat(TargetMp3)->CodecOf(DefaultSettings("/tmp/")), 0u);
    EXPECT_EQ(FindOutputFormat(0), nullptr);
    EXPECT_EQ(FindOutputFormat(TargetAlac + 1), nullptr);
    EXPECT_EQ(FindOutputFormatNamed("speex"), nullptr);
    EXPECT_EQ(BatchCaption(TargetAlac + 1), "");
}

// The rate and depth boxes of the options dialog offer what the table's
// values say, item for item, and a lossless target's boxes end with
// "Same as source".
TEST(OutputFormats, RowsMatchTheDialogsLists) {
    const SettingKey* cueFormat = KeyOf(&Settings::cueformatcom);
    ASSERT_TRUE(cueFormat && cueFormat->items);
    EXPECT_EQ(cueFormat->items->size(), OutputFormats().size());
    // The toolbar's Convert: the targets in table order, "Cue" where it was
    // before Opus and ALAC came (kelv.ini files keep their meaning).
    const SettingKey* defaultFormat = KeyOf(&Settings::cdefaultformatcom);
    ASSERT_TRUE(defaultFormat && defaultFormat->items);
    ASSERT_EQ(defaultFormat->items->size(), OutputFormats().size() + 1);
    EXPECT_EQ(*defaultFormat->items, (ItemList{"WAV", "MP3", "WMA", "OGG", "APE", "FLAC", "WAVPACK", "MPC", "AAC/MP4",
                                              "Cue", "OPUS", "ALAC"}));
    EXPECT_EQ(*cueFormat->items,
              (ItemList{"WAVE", "MP3", "WMA", "OGG", "APE", "FLAC", "WAVPACK", "MPC", "AAC/MP4", "OPUS", "ALAC"}));
    Settings s = DefaultSettings("/tmp/");
    const int expected[] = {0, TargetWav, TargetMp3, TargetWma, TargetOgg, TargetApe, TargetFlac, TargetWavPack,
                            TargetMpc, TargetAac, 0, TargetOpus, TargetAlac, 0};
    for (int i = -1; i <= static_cast<int>(OutputFormats().size()) + 1; ++i) {
        s.cdefaultformatcom = i;
        EXPECT_EQ(s.DefaultTarget(), expected[i + 1]) << i;
        EXPECT_EQ(s.DefaultIsConvertToCue(), i == 9) << i;
        if (const int target = s.DefaultTarget()) {
            EXPECT_EQ((*defaultFormat->items)[static_cast<size_t>(i)], FindOutputFormat(target)->DefaultItem);
        }
    }
    for (const OutputFormat& row : OutputFormats()) {
        SCOPED_TRACE(row.CliName);
        const SettingKey* channels = KeyOf(row.ChannelChoice);
        ASSERT_TRUE(channels && channels->items);
        // A target with no box for its rate or depth has one of each (Opus).
        if (!row.RateChoice || !row.BitChoice) {
            EXPECT_EQ(row.Rates.size(), 1u);
            EXPECT_EQ(row.Bits.size(), 1u);
            EXPECT_FALSE(row.Lossless);
            continue;
        }
        const SettingKey* rate = KeyOf(row.RateChoice);
        const SettingKey* bits = KeyOf(row.BitChoice);
        ASSERT_TRUE(rate && rate->items && bits && bits->items);
        const size_t extra = row.Lossless ? 1 : 0;
        ASSERT_EQ(rate->items->size(), row.Rates.size() + extra);
        for (size_t i = 0; i < row.Rates.size(); ++i) EXPECT_EQ(ItemValue((*rate->items)[i]), row.Rates[i]);
        ASSERT_EQ(bits->items->size(), row.Bits.size() + extra);
        for (size_t i = 0; i < row.Bits.size(); ++i) EXPECT_EQ(ItemValue((*bits->items)[i]), row.Bits[i]);
        if (row.Lossless) {
            EXPECT_EQ(rate->items->back(), items::SameAsSource);
            EXPECT_EQ(bits->items->back(), items::SameAsSource);
            EXPECT_EQ(channels->items->back(), items::SameAsSource);
        }
        if (row.MaxRate > 0) {
            for (const int r : row.Rates) EXPECT_LE(r, row.MaxRate);
        }
        if (row.ContainerChoice) {
            const SettingKey* container = KeyOf(row.ContainerChoice);
            ASSERT_TRUE(container && container->items);
            EXPECT_EQ(container->items->size(), row.Containers.size());
        }
    }
}
