#include "catalogue/decoderkind.h"
#include "catalogue/fileprobe.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace kelvora;

TEST(DecoderKind, ExtensionTableIsCaseInsensitiveAndDefaultsToCore) {
    const std::pair<const char*, DecoderKind> cases[] = {
        {".wav", 1},  {".AIFF", 1}, {".mp3", 1},  {".ogg", 1},  {".xyz", 1},  {"", 1},    {".wma", 2},
        {".Flac", 3}, {".fla", 3},  {".ape", 4},  {".wv", 5},   {".mpc", 6},  {".mp+", 6}, {".MPP", 6},
        {".cda", 7},  {".mp4", 8},  {".m4a", 8},  {".ale", 8},  {".alac", 8}, {".m4b", 8}, {".aac", 9},
        {".ac3", 10}, {".mid", 12}, {".midi", 12}, {".rmi", 12}, {".kar", 12}, {".ofr", 13}, {".spx", 14},
        {".tta", 15}, {".adx", 16}, {".aix", 17}, {".xm", 18},  {".it", 18},  {".s3m", 18}, {".mod", 18},
        {".mtm", 18}, {".UMX", 18}, {".opus", 19}, {".OGA", 20}, {".f4a", 8},  {".m4v", 8},  {".lrv", 8},
        {".adts", 9}, {".wvp", 5},  {".mpga", 1},
    };
    for (const auto& [ext, kind] : cases) EXPECT_EQ(KindOfExtension(ext), kind) << ext;
}

TEST(DecoderKind, RoutesAcceptDifferentExtensions) {
    // The classic 36 and 27, and the ten names of Opus, Ogg audio and the
    // types the desktop entry claims.
    EXPECT_EQ(DropExtensions().size(), 46u);
    EXPECT_EQ(ScanExtensions().size(), 37u);
    for (const char* name : {"a.opus", "a.OGA", "a.mpga", "a.m4v", "a.adts"}) {
        EXPECT_TRUE(IsSupportedFile(name)) << name;
        EXPECT_TRUE(IsDroppable(name)) << name;
    }
    // The folder scan and the command line skip what only drag and drop takes.
    for (const char* name : {"a.xm", "a.adx", "a.aix", "a.aiff", "a.umx"}) {
        EXPECT_FALSE(IsSupportedFile(name)) << name;
        EXPECT_TRUE(IsDroppable(name)) << name;
    }
    EXPECT_TRUE(IsSupportedFile("/x/y.FLAC"));
    EXPECT_TRUE(IsSupportedFile("sheet.cue"));
    EXPECT_FALSE(IsDroppable("a.alac"));
    EXPECT_FALSE(IsSupportedFile("noextension"));
}

TEST(DecoderKind, TypeTextAndDialogFilter) {
    EXPECT_EQ(TypeText(".flac"), "FLAC");
    EXPECT_EQ(TypeText(".Mp3"), "MP3");
    EXPECT_EQ(IconKey(".CDA"), "cda");
    const std::string filter = DialogFilter();
    EXPECT_EQ(filter.rfind("All Support Files|*.wav;*.aiff;*.xm;", 0), 0u);
    EXPECT_NE(filter.find("|AIX File(*.aix)|*.aix|MOD Musica(*.xm;*.it;*.s3m;*.mod;*.mtm;*.umx)|"), std::string::npos);
}

TEST(DecoderKind, PurposesFixTheSampleFormat) {
    const std::tuple<DecoderKind, ChannelPurpose, SampleFormat> cases[] = {
        {kinds::Flac, ChannelPurpose::Probe, SampleFormat::Int16},
        {kinds::Flac, ChannelPurpose::Playback, SampleFormat::Int16},
        {kinds::Flac, ChannelPurpose::WaveView, SampleFormat::Int16},
        {kinds::Flac, ChannelPurpose::Decode, SampleFormat::Float32},
        {kinds::Module, ChannelPurpose::WaveView, SampleFormat::Float32},
        {kinds::Module, ChannelPurpose::Playback, SampleFormat::Int16},
        {kinds::CdTrack, ChannelPurpose::Decode, SampleFormat::Float32},
        {kinds::Midi, ChannelPurpose::WaveView, SampleFormat::Int16},
    };
    for (const auto& [kind, purpose, format] : cases)
        EXPECT_EQ(FormatOfFlags(PurposeFlags(kind, purpose)), format) << int(kind) << " " << int(purpose);
    EXPECT_EQ(PurposeFlags(kinds::Module, ChannelPurpose::Decode), 0x220100u);
    EXPECT_EQ(PurposeFlags(kinds::Wma, ChannelPurpose::Decode), 0x200100u);
    EXPECT_EQ(PurposeFlags(kinds::CdTrack, ChannelPurpose::Probe), 0x40000u);
    EXPECT_EQ(PurposeMidiRate(ChannelPurpose::Playback), 44100);
    EXPECT_EQ(PurposeMidiRate(ChannelPurpose::Decode), 0);
}

TEST(DecoderKind, KindsWithoutDecoderOpenNothing) {
    testsupport::TempDir dir;
    testsupport::MakeSignal(dir / "a.wav", 0.2, 44100, 2);
    EXPECT_EQ(OpenChannel(0, dir / "a.wav", ChannelPurpose::Decode), nullptr);
    EXPECT_EQ(OpenChannel(19, dir / "a.wav", ChannelPurpose::Decode), nullptr);
    EXPECT_EQ(OpenChannel(kinds::OptimFrog, dir / "a.wav", ChannelPurpose::Decode), nullptr);
}

TEST(ColumnTexts, SizesLengthsAndInformation) {
    const std::pair<int64_t, const char*> sizes[] = {
        {0, "0 Bytes"},         {1024, "1024 Bytes"},  {1025, "1 KB"},        {1048576, "1024 KB"},
        {1048577, "1 MB"},      {1073741824, "1024 MB"}, {1073741825, "1 GB"}, {5LL << 30, "5 GB"},
    };
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(FormatSize(bytes), text) << bytes;

    EXPECT_EQ(LengthText(0), "00:00:00");
    EXPECT_EQ(LengthText(59.4), "00:00:59");
    EXPECT_EQ(LengthText(59.9996), "00:01:00"); // rounded to the millisecond first
    EXPECT_EQ(LengthText(3723.9), "01:02:03");
    EXPECT_EQ(LengthText(25 * 3600), "01:00:00"); // hours wrap at a day

    EXPECT_EQ(CdTrackSizeText(4440), "746.93 MB");
    EXPECT_EQ(InfoText(44100, 2, 16), "Sampele Rate:44100 Hz,Channel:2,BPS:16bit");
    EXPECT_EQ(InfoText(22050, 1, 0), "Sampele Rate:22050 Hz,Channel:1,BPS:undefined");

    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "exact", std::string(1048576, 'x'));
    EXPECT_EQ(FileSizeText(dir / "exact"), "1024 KB");
    EXPECT_EQ(FileSizeText(dir / "missing"), "");
    EXPECT_EQ(SizeTextFor(kinds::CdTrack, 4440, dir / "missing"), "746.93 MB");
}
