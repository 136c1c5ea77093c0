#include "audio_backend/ffmpegdecoder.h"
#include "audio_backend/musepackheader.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace kelvora;
using testsupport::RunOk;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// A few MPEG-1 layer I frames (no encoder for layer I exists): 48 kHz mono,
// 256 kbit/s, so each frame is exactly 256 bytes and holds 384 samples. The
// lower eight subbands carry pseudo-random 5-bit samples.
std::string Mpeg1LayerIFrames(int frames) {
    std::string out;
    uint32_t seed = 12345;
    for (int f = 0; f < frames; ++f) {
        std::string frame(256, '\0');
        size_t bit = 0;
        auto put = [&](uint32_t value, int bits) {
            for (int b = bits - 1; b >= 0; --b, ++bit)
                if (value >> b & 1) frame[bit / 8] = char(frame[bit / 8] | (0x80 >> (bit % 8)));
        };
        put(0xFFFF8400u | 0xC0u, 32); // sync, MPEG-1, layer I, no CRC; 256k, 48k; mono
        const int used = 8, alloc = 4; // alloc 4: 5 bits a sample
        for (int sb = 0; sb < 32; ++sb) put(sb < used ? alloc : 0, 4);
        for (int sb = 0; sb < used; ++sb) put(8 + sb, 6);
        for (int s = 0; s < 12; ++s)
            for (int sb = 0; sb < used; ++sb) {
                seed = seed * 1103515245u + 12345u;
                put((seed >> 16) % 31, alloc + 1); // all ones is not a valid code
            }
        out += frame;
    }
    return out;
}

// An AIX file (no encoder exists) around ADX data from FFmpeg: the AIXF
// header with one segment and one stream, the stream's ADX header in the
// first AIXP chunk, then the ADX blocks in chunks of 64 frames of 32 samples.
std::string AixFromAdx(const std::string& adx, int rate, int channels) {
    auto be = [](uint32_t v, int bytes) {
        std::string out;
        for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
        return out;
    };
    const size_t headerSize = (static_cast<uint8_t>(adx[2]) << 8 | static_cast<uint8_t>(adx[3])) + 4;
    const size_t block = 18 * static_cast<size_t>(channels); // 32 samples of every channel
    const std::string body = adx.substr(headerSize, (adx.size() - headerSize) / block * block);
    const uint32_t firstOffset = 0x800;
    std::string out = "AIXF" + be(firstOffset - 8, 4) + be(0x01000014, 4) + be(0x00000800, 4);
    out.resize(24, '\0');
    out += be(1, 2); // one segment; its entry at 0x20 is left blank
    out.resize(0x40, '\0');
    out += be(1, 1) + std::string(7, '\0') + be(rate, 4) + be(channels, 1) + std::string(3, '\0');
    out.resize(firstOffset, '\0');
    auto chunk = [&](const std::string& data, uint32_t frames, uint32_t sequence) {
        out += "AIXP" + be(static_cast<uint32_t>(data.size() + 8), 4) + be(0, 1) + be(1, 1) + be(frames, 2) +
               be(sequence, 4) + data;
    };
    chunk(adx.substr(0, headerSize), 0, 0);
    const size_t perChunk = 64 * block;
    for (size_t at = 0, seq = 1; at < body.size(); at += perChunk, ++seq) {
        const std::string part = body.substr(at, perChunk);
        chunk(part, static_cast<uint32_t>(part.size() / block * 32), static_cast<uint32_t>(seq));
    }
    return out;
}

struct Fixture {
    const char* name;
    FFmpegFamily family;
    const char* file;
    int rate, channels, bits;  // expected facts; bits 0 for lossy codecs
    int probeSlack;            // tolerance against ffprobe's length: one codec frame
    // Makes `file` in the folder from the 16-bit stereo source "src.wav"
    // (and whatever else it needs); returns false to skip the case.
    std::function<bool(const TempDir&, const fs::path& out)> make;
    int lengthSlack = 0;       // tolerance of LengthFrames against the frames decoded
    const char* referenceDecoder = nullptr; // FFmpeg decoder for the reference decode
    int referenceLead = 0;     // frames of FFmpeg's decode before the audio (that ours passes over)
    bool referenceTail = false; // FFmpeg's decode runs on past the length (an ADPCM WAV's whole last block)
};

void PrintTo(const Fixture& fx, std::ostream* os) { *os << fx.name; }

bool Sox(const TempDir& dir, const fs::path& out, int rate, int channels, int bits,
         std::vector<std::string> options = {}) {
    testsupport::MakeSignal(out, 1.5, rate, channels, bits, options);
    (void)dir;
    return fs::exists(out);
}

bool Ffmpeg(const TempDir& dir, const fs::path& out, std::vector<std::string> codec) {
    std::vector<std::string> args{"ffmpeg", "-v", "error", "-y", "-i", (dir / "src.wav").string()};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(out.string());
    RunOk(args);
    return fs::exists(out);
}

bool Tool(const fs::path& out, std::vector<std::string> args) {
    RunOk(args);
    return fs::exists(out);
}

std::string Src(const TempDir& dir) { return (dir / "src.wav").string(); }

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> all = {
        {"Wav16", FFmpegFamily::Core, "a.wav", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Sox(d, o, 44100, 2, 16); }},
        {"Wav24", FFmpegFamily::Core, "a.wav", 48000, 1, 24, 1,
         [](const TempDir& d, const fs::path& o) { return Sox(d, o, 48000, 1, 24); }},
        {"WavFloat", FFmpegFamily::Core, "a.wav", 44100, 2, 32, 1,
         [](const TempDir& d, const fs::path& o) { return Sox(d, o, 44100, 2, 32, {"-e", "floating-point"}); }},
        {"Aiff", FFmpegFamily::Core, "a.aiff", 22050, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Sox(d, o, 22050, 2, 16); }},
        // ffprobe counts the encoder delay and padding that the LAME tag tells
        // the decode to drop.
        {"Mp3Xing", FFmpegFamily::Core, "a.mp3", 44100, 2, 0, 2 * 1152,
         [](const TempDir& d, const fs::path& o) { return Tool(o, {"lame", "--quiet", "-V", "4", Src(d), o.string()}); }},
        {"Mp3NoXing", FFmpegFamily::Core, "a.mp3", 44100, 2, 0, 1152,
         [](const TempDir& d, const fs::path& o) { return Tool(o, {"lame", "--quiet", "-t", "-b", "128", Src(d), o.string()}); }},
        {"Mp2", FFmpegFamily::Core, "a.mp2", 44100, 2, 0, 1152,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "mp2", "-b:a", "192k"}); }, 0,
         "mp2float"},
        {"Mp1", FFmpegFamily::Core, "a.mp1", 48000, 1, 0, 384,
         [](const TempDir&, const fs::path& o) {
             testsupport::WriteFile(o, Mpeg1LayerIFrames(150));
             return true;
         }, 0, "mp1float"},
        {"OggVorbis", FFmpegFamily::Core, "a.ogg", 44100, 2, 0, 2048,
         [](const TempDir& d, const fs::path& o) { return Tool(o, {"oggenc", "-Q", "-q", "3", "-o", o.string(), Src(d)}); }},
        {"Wma", FFmpegFamily::Wma, "a.wma", 44100, 2, 0, 2048,
         // ASF gives the length in milliseconds, without the codec's padding.
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "wmav2", "-b:a", "128k"}); }, 2048},
        {"Flac", FFmpegFamily::Flac, "a.flac", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Tool(o, {"flac", "-s", "-f", "-o", o.string(), Src(d)}); }},
        {"Flac24", FFmpegFamily::Flac, "a.flac", 96000, 2, 24, 1,
         [](const TempDir& d, const fs::path& o) { return Sox(d, o, 96000, 2, 24); }},
        {"WavPack", FFmpegFamily::WavPack, "a.wv", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Tool(o, {"wavpack", "-q", "-y", Src(d), "-o", o.string()}); }},
        {"Musepack", FFmpegFamily::Musepack, "a.mpc", 44100, 2, 0, 1152,
         [](const TempDir& d, const fs::path& o) { return Tool(o, {"mpcenc", "--silent", "--overwrite", Src(d), o.string()}); },
         0, nullptr, 481},
        // Without noise substitution: its noise generator runs on across a
        // seek, so those bands can never repeat a continuous decode.
        {"Mp4Aac", FFmpegFamily::Mp4, "a.m4a", 44100, 2, 0, 1024,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "aac", "-aac_pns", "0", "-b:a", "128k"}); }},
        {"Alac", FFmpegFamily::Alac, "a.m4a", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "alac"}); }},
        {"AdtsAac", FFmpegFamily::RawAac, "a.aac", 44100, 2, 0, 1024,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "aac", "-aac_pns", "0", "-b:a", "128k", "-f", "adts"}); }},
        {"Ac3", FFmpegFamily::Ac3, "a.ac3", 44100, 2, 0, 1536,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "ac3", "-b:a", "192k"}); }},
        {"Speex", FFmpegFamily::Speex, "a.spx", 16000, 1, 0, 320,
         [](const TempDir& d, const fs::path& o) {
             Sox(d, d / "wb.wav", 16000, 1, 16);
             return Tool(o, {"speexenc", "--quiet", "-w", (d / "wb.wav").string(), o.string()});
         }},
        {"Tta", FFmpegFamily::Tta, "a.tta", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "tta"}); }},
        {"Adx", FFmpegFamily::Adx, "a.adx", 44100, 2, 0, 32,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "adpcm_adx"}); }},
        // ffprobe only estimates an AIX length from the bit rate.
        {"Aix", FFmpegFamily::Aix, "a.aix", 44100, 2, 0, 1024,
         [](const TempDir& d, const fs::path& o) {
             Ffmpeg(d, d / "a.adx", {"-c:a", "adpcm_adx"});
             testsupport::WriteFile(o, AixFromAdx(testsupport::ReadFile(d / "a.adx"), 44100, 2));
             return true;
         }},
        // A-law, µ-law and ADPCM decode to 16 bits, which a lossless copy keeps.
        {"WavAlaw", FFmpegFamily::Core, "a.wav", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "pcm_alaw"}); }},
        {"WavMulaw", FFmpegFamily::Core, "a.wav", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "pcm_mulaw"}); }},
        {"WavImaAdpcm", FFmpegFamily::Core, "a.wav", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "adpcm_ima_wav"}); }, 0, nullptr, 0,
         true},
        {"WavMsAdpcm", FFmpegFamily::Core, "a.wav", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "adpcm_ms"}); }, 0, nullptr, 0, true},
        {"WavG726", FFmpegFamily::Core, "a.wav", 8000, 1, 16, 1,
         [](const TempDir& d, const fs::path& o) {
             return Ffmpeg(d, o, {"-ar", "8000", "-ac", "1", "-c:a", "adpcm_g726", "-b:a", "32k"});
         }, 0, nullptr, 0, true},
        // ffprobe counts the pre-skip in.
        {"OggOpus", FFmpegFamily::Opus, "a.opus", 48000, 2, 0, 960,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "libopus", "-b:a", "128k"}); }},
        {"OggAudioFlac", FFmpegFamily::Ogg, "a.oga", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) { return Ffmpeg(d, o, {"-c:a", "flac", "-f", "ogg"}); }},
        {"Ape", FFmpegFamily::Ape, "a.ape", 44100, 2, 16, 1,
         [](const TempDir& d, const fs::path& o) {
             const fs::path mac = testsupport::BuildDir() / "bin" / "mac";
             if (!fs::exists(mac)) return false;
             return Tool(o, {mac.string(), Src(d), o.string(), "-c2000"});
         }},
    };
    return all;
}

std::vector<float> ReadAll(Decoder& d, int64_t block) {
    std::vector<float> all, buf(static_cast<size_t>(block * d.Channels()));
    for (;;) {
        const int64_t got = d.Read(buf.data(), block);
        EXPECT_GE(got, 0);
        if (got <= 0) break;
        all.insert(all.end(), buf.begin(), buf.begin() + got * d.Channels());
    }
    return all;
}

class FFmpegDecoderFormats : public ::testing::TestWithParam<Fixture> {};

} // namespace

// One case per family: facts, length, samples against FFmpeg's own decode,
// and seek-then-read against the continuous read.
TEST_P(FFmpegDecoderFormats, DecodesLikeFfmpegAndSeeksExactly) {
    const Fixture& fx = GetParam();
    TempDir dir;
    testsupport::MakeSignal(dir / "src.wav", 1.5, 44100, 2, 16);
    const fs::path file = dir / fx.file;
    if (!fx.make(dir, file)) GTEST_SKIP() << "no encoder for " << fx.name;

    auto decoder = FFmpegDecoder::Open(fx.family, file);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->SampleRate(), fx.rate);
    EXPECT_EQ(decoder->Channels(), fx.channels);
    EXPECT_EQ(decoder->OriginalBits(), fx.bits);

    const int ch = fx.channels;
    // An odd block size, so that reads straddle codec frames.
    const std::vector<float> ours = ReadAll(*decoder, 1001);
    const int64_t frames = static_cast<int64_t>(ours.size() / ch);

    std::vector<float> reference;
    if (fx.referenceDecoder) {
        const auto r = RunOk({"ffmpeg", "-v", "error", "-c:a", fx.referenceDecoder, "-i", file.string(), "-f", "f32le", "-"});
        reference.resize(r.out.size() / sizeof(float));
        std::memcpy(reference.data(), r.out.data(), reference.size() * sizeof(float));
    } else {
        reference = testsupport::DecodeF32(file);
    }
    if (fx.referenceLead || fx.referenceTail) {
        // FFmpeg's decode runs on past the end with the rest of the last frame.
        const size_t lead = static_cast<size_t>(fx.referenceLead * ch);
        ASSERT_GE(reference.size(), lead + ours.size());
        reference = std::vector<float>(reference.begin() + lead, reference.begin() + lead + ours.size());
    }
    ASSERT_EQ(ours.size(), reference.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < ours.size(); ++i) mismatches += ours[i] != reference[i];
    EXPECT_EQ(mismatches, 0u);
    if (fx.bits) {
        // Lossless sources come back bit-exact as integers.
        std::vector<int32_t> ints = testsupport::DecodeS32(file);
        if (fx.referenceTail && ints.size() > ours.size()) ints.resize(ours.size());
        ASSERT_EQ(ints.size(), ours.size());
        size_t wrong = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            wrong += static_cast<int64_t>(std::ldexp(static_cast<double>(ours[i]), 31)) != ints[i];
        EXPECT_EQ(wrong, 0u);
    }

    // A clean file, encoder delay, padding and priming included, loses nothing.
    EXPECT_EQ(decoder->LostFrames(), 0);
    EXPECT_NEAR(decoder->LengthFrames(), frames, fx.lengthSlack);
    const auto probe = testsupport::FfProbe(file);
    if (probe.duration > 0) { // FFmpeg knows no length for Musepack SV8
        EXPECT_NEAR(static_cast<double>(decoder->LengthFrames()), probe.duration * fx.rate, fx.probeSlack + 1.0);
    }

    const int64_t span = 3000;
    // Backwards, forwards, a short hop on from the last read (4000 after 0),
    // and up to the end.
    for (int64_t at : {frames / 2 + 7, int64_t{1}, frames - 500, frames / 3, int64_t{0}, int64_t{4000},
                       frames - span / 2}) {
        SCOPED_TRACE("seek to " + std::to_string(at));
        ASSERT_TRUE(decoder->Seek(at));
        std::vector<float> got(static_cast<size_t>(span * ch));
        const int64_t n = decoder->Read(got.data(), span);
        ASSERT_EQ(n, std::min(span, frames - at));
        size_t diff = 0;
        for (int64_t i = 0; i < n * ch; ++i) diff += got[i] != ours[static_cast<size_t>(at * ch + i)];
        EXPECT_EQ(diff, 0u);
    }
    if (decoder->LengthFrames() == frames) {
        EXPECT_TRUE(decoder->Seek(frames));
        float sample[64];
        EXPECT_EQ(decoder->Read(sample, 1), 0);
        EXPECT_FALSE(decoder->Seek(frames + 1));
    }
    // Nor does seeking about in it and reading on.
    EXPECT_EQ(decoder->LostFrames(), 0);
}

INSTANTIATE_TEST_SUITE_P(Families, FFmpegDecoderFormats, ::testing::ValuesIn(Fixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct DamageCase {
    const char* fixture; // the name of a case of Fixtures()
    size_t damagedBytes; // 0: the file is cut off half way instead, its header left promising the whole
    double slackSeconds; // how far the count may be from the frames really missing (raw MPEG
                         // audio and ADTS count skipped bytes at the average byte rate: VBR is near)
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.fixture << (c.damagedBytes ? "" : " cut off"); }

class FFmpegDecoderDamage : public ::testing::TestWithParam<DamageCase> {};

// Frames a whole read delivers, and the frames the decoder counted lost on the way.
std::pair<int64_t, int64_t> ReadCounting(FFmpegFamily family, const fs::path& file) {
    auto decoder = FFmpegDecoder::Open(family, file);
    if (!decoder) return {-1, -1};
    const int64_t frames = static_cast<int64_t>(ReadAll(*decoder, 4096).size()) / decoder->Channels();
    return {frames, decoder->LostFrames()};
}

} // namespace

// A stretch of noise written over the middle of a file, or a file cut off
// half way whose header promises the whole: the frames it cost are counted,
// close to what the damaged read really misses.
TEST_P(FFmpegDecoderDamage, CountsTheFramesTheDamageCost) {
    const DamageCase& c = GetParam();
    const Fixture& fx = *std::find_if(Fixtures().begin(), Fixtures().end(),
                                      [&](const Fixture& f) { return std::string_view(f.name) == c.fixture; });
    TempDir dir;
    testsupport::MakeSignal(dir / "src.wav", 10.0, 44100, 2, 16);
    const fs::path file = dir / fx.file;
    if (!fx.make(dir, file)) GTEST_SKIP() << "no encoder for " << fx.name;
    const int64_t clean = ReadCounting(fx.family, file).first;
    ASSERT_GT(clean, 0);

    if (c.damagedBytes) testsupport::DamageMiddle(file, c.damagedBytes);
    else fs::resize_file(file, fs::file_size(file) / 2);
    const auto [damaged, lost] = ReadCounting(fx.family, file);
    ASSERT_GT(damaged, 0);
    const int64_t missing = clean - damaged;
    // (The fixtures sox makes are 1.5 s long.)
    EXPECT_GT(missing, c.damagedBytes ? fx.rate : fx.rate / 2) << "the damage should cost more than a second";
    EXPECT_NEAR(static_cast<double>(lost), static_cast<double>(missing), c.slackSeconds * fx.rate);
}

INSTANTIATE_TEST_SUITE_P(Formats, FFmpegDecoderDamage,
                         ::testing::Values(DamageCase{"Flac", 300000, 0.05}, DamageCase{"WavPack", 300000, 0.05},
                                           DamageCase{"Mp3Xing", 40000, 0.25}, DamageCase{"Mp3NoXing", 40000, 0.15},
                                           DamageCase{"OggVorbis", 40000, 0.1}, DamageCase{"AdtsAac", 40000, 0.15},
                                           DamageCase{"Mp4Aac", 40000, 0.15}, DamageCase{"Musepack", 40000, 0.1},
                                           DamageCase{"Wav16", 0, 0.01}, DamageCase{"Aiff", 0, 0.01},
                                           DamageCase{"Flac", 0, 0.05}, DamageCase{"WavPack", 0, 0.05},
                                           DamageCase{"Mp3Xing", 0, 0.05}, DamageCase{"Musepack", 0, 0.1}),
                         [](const auto& info) {
                             return std::string(info.param.fixture) + (info.param.damagedBytes ? "" : "CutOff");
                         });

namespace {

// Sources made once for the tests below: 1 s of 16-bit stereo in a few formats.
class FFmpegDecoderFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        const auto& d = *dir_;
        testsupport::MakeSignal(d / "src.wav", 1.0, 44100, 2, 16);
        const std::string src = Src(d);
        RunOk({"flac", "-s", "-o", (d / "a.flac").string(), src});
        RunOk({"flac", "-s", "--ogg", "-o", (d / "oggflac.ogg").string(), src});
        RunOk({"lame", "--quiet", "-V", "4", src, (d / "a.mp3").string()});
        RunOk({"oggenc", "-Q", "-o", (d / "a.ogg").string(), src});
        RunOk({"wavpack", "-q", "-y", src, "-o", (d / "a.wv").string()});
        Ffmpeg(d, d / "alac.m4a", {"-c:a", "alac"});
        Ffmpeg(d, d / "aac.m4a", {"-c:a", "aac"});
        Ffmpeg(d, d / "a.aac", {"-c:a", "aac", "-f", "adts"});
        Ffmpeg(d, d / "ima.wav", {"-c:a", "adpcm_ima_wav"});
        Ffmpeg(d, d / "a.opus", {"-c:a", "libopus"});
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static fs::path File(const std::string& name) { return *dir_ / name; }
    static std::unique_ptr<TempDir> dir_;
};
std::unique_ptr<TempDir> FFmpegDecoderFiles::dir_;

// Reads to the end in small blocks and seeks once: whatever the file holds,
// this ends, and never yields more frames than the length promised.
void ReadsEndCleanly(Decoder& d) {
    std::vector<float> buf(static_cast<size_t>(777 * d.Channels()));
    int64_t total = 0, got = 0;
    for (int guard = 0; guard < 100000 && (got = d.Read(buf.data(), 777)) > 0; ++guard) total += got;
    EXPECT_LE(got, 0) << "the read did not end";
    if (d.LengthFrames() >= 0) {
        EXPECT_LE(total, d.LengthFrames() + 4096);
    }
    if (d.Seek(total / 2)) {
        for (int guard = 0; guard < 100000 && d.Read(buf.data(), 777) > 0; ++guard) {
        }
    }
}

} // namespace

TEST_F(FFmpegDecoderFiles, FamiliesTakeOnlyTheirOwnCodecs) {
    struct Case {
        const char* file;
        FFmpegFamily family;
        bool opens;
    };
    for (const Case& c : {
             Case{"alac.m4a", FFmpegFamily::Mp4, false}, // Apple Lossless goes to the ALAC opener
             Case{"alac.m4a", FFmpegFamily::Alac, true},
             Case{"aac.m4a", FFmpegFamily::Alac, false},
             Case{"aac.m4a", FFmpegFamily::Mp4, true},
             Case{"a.flac", FFmpegFamily::Core, false},
             // An .ogg may hold FLAC (a type the desktop entry claims for it).
             Case{"oggflac.ogg", FFmpegFamily::Core, true},
             Case{"oggflac.ogg", FFmpegFamily::Flac, true},
             Case{"oggflac.ogg", FFmpegFamily::Opus, false},
             Case{"oggflac.ogg", FFmpegFamily::Ogg, true},
             Case{"a.ogg", FFmpegFamily::Ogg, true},
             Case{"a.ogg", FFmpegFamily::Opus, false},
             Case{"src.wav", FFmpegFamily::Flac, false},
             Case{"a.mp3", FFmpegFamily::Flac, false},
             Case{"a.ogg", FFmpegFamily::Speex, false},
             Case{"a.ogg", FFmpegFamily::Core, true},
             Case{"a.aac", FFmpegFamily::Mp4, false},
             Case{"a.aac", FFmpegFamily::RawAac, true},
             Case{"a.wv", FFmpegFamily::Ape, false},
             Case{"src.wav", FFmpegFamily::Core, true},
         }) {
        SCOPED_TRACE(std::string(c.file) + " family " + std::to_string(static_cast<int>(c.family)));
        EXPECT_EQ(FFmpegDecoder::Open(c.family, File(c.file)) != nullptr, c.opens);
    }
}

TEST_F(FFmpegDecoderFiles, DamagedFilesFailToOpenOrEndCleanly) {
    TempDir dir;
    std::string noise(65536, '\0');
    uint32_t seed = 7;
    for (char& ch : noise) ch = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    testsupport::WriteFile(dir / "empty.mp3", "");
    testsupport::WriteFile(dir / "noise.mp3", noise);
    testsupport::WriteFile(dir / "noise.flac", "fLaC" + noise);
    testsupport::WriteFile(dir / "noise.wav", "RIFF\xff\xff\xff\xffWAVEfmt " + noise);
    struct Case {
        std::string file;
        FFmpegFamily family;
    };
    std::vector<Case> cases{{"empty.mp3", FFmpegFamily::Core}, {"noise.mp3", FFmpegFamily::Core},
                            {"noise.flac", FFmpegFamily::Flac}, {"noise.wav", FFmpegFamily::Core},
                            {"missing.wav", FFmpegFamily::Core}};
    // Cut short (the header alone, or mid-stream) and scribbled over.
    const std::pair<const char*, FFmpegFamily> sources[] = {
        {"a.flac", FFmpegFamily::Flac}, {"a.mp3", FFmpegFamily::Core},   {"a.ogg", FFmpegFamily::Core},
        {"a.wv", FFmpegFamily::WavPack}, {"aac.m4a", FFmpegFamily::Mp4}, {"a.aac", FFmpegFamily::RawAac},
        {"src.wav", FFmpegFamily::Core}, {"ima.wav", FFmpegFamily::Core}, {"a.opus", FFmpegFamily::Opus}};
    for (const auto& [name, family] : sources) {
        const std::string whole = testsupport::ReadFile(File(name));
        for (size_t keep : {size_t{100}, whole.size() * 2 / 5}) {
            const std::string cut = "cut" + std::to_string(keep) + "_" + name;
            testsupport::WriteFile(dir / cut, whole.substr(0, keep));
            cases.push_back({cut, family});
        }
        std::string scribbled = whole;
        for (size_t i = scribbled.size() / 3; i < scribbled.size() / 3 + 4096 && i < scribbled.size(); ++i)
            scribbled[i] = noise[i % noise.size()];
        testsupport::WriteFile(dir / ("bad_" + std::string(name)), scribbled);
        cases.push_back({"bad_" + std::string(name), family});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (auto d = FFmpegDecoder::Open(c.family, dir / c.file)) ReadsEndCleanly(*d);
    }
}

// A probe opens a file for its facts alone, reading what the header gives
// where it can; it must admit exactly the files the full open admits, with
// the same length and format: clean files of each kind, files cut short or
// scribbled over (at the start, where the first frame lies, and midway),
// frame streams under a WAV's PCM tag, a short WAV, an Ogg stream that does
// not start at zero, and contents that their family does not take.
TEST_F(FFmpegDecoderFiles, ProbesAdmitWhatTheFullOpenAdmitsWithTheSameFacts) {
    TempDir dir;
    const std::string src = Src(*dir_);
    Ffmpeg(*dir_, dir / "a.ac3", {"-c:a", "ac3"});
    Ffmpeg(*dir_, dir / "a.wma", {"-c:a", "wmav2"});
    Ffmpeg(*dir_, dir / "v1.wma", {"-c:a", "wmav1"});
    Ffmpeg(*dir_, dir / "mono.m4a", {"-c:a", "aac", "-ac", "1", "-ar", "22050"});
    Ffmpeg(*dir_, dir / "six.ac3", {"-c:a", "ac3", "-ac", "6"});
    RunOk({"ffmpeg", "-v", "error", "-y", "-i", File("a.ogg").string(), "-ss", "0.3", "-c", "copy",
           (dir / "late.ogg").string()});
    Ffmpeg(*dir_, dir / "b320.mp3", {"-b:a", "320k"});
    Ffmpeg(*dir_, dir / "ms.wav", {"-c:a", "adpcm_ms"});
    Ffmpeg(*dir_, dir / "alaw.wav", {"-c:a", "pcm_alaw"});
    Ffmpeg(*dir_, dir / "g726.wav", {"-ar", "8000", "-ac", "1", "-c:a", "adpcm_g726"});
    testsupport::MakeSignal(dir / "mono.wav", 0.5, 22050, 1, 16);
    testsupport::MakeSignal(dir / "short.wav", 0.04, 44100, 2, 16);
    // Frames under a PCM tag: the WAV header of src.wav over other data.
    const std::string wavHeader = testsupport::ReadFile(File("src.wav")).substr(0, 44);
    auto underPcmTag = [&](const std::string& name, const std::string& data) {
        std::string header = wavHeader;
        const auto size = static_cast<uint32_t>(data.size());
        for (int i = 0; i < 4; ++i) header[40 + i] = static_cast<char>(size >> (8 * i));
        testsupport::WriteFile(dir / name, header + data);
    };
    underPcmTag("mp3.wav", testsupport::ReadFile(dir / "b320.mp3"));
    underPcmTag("ac3.wav", testsupport::ReadFile(dir / "a.ac3"));
    for (const char* name : {"a.flac", "oggflac.ogg", "a.ogg", "aac.m4a", "a.wv", "a.mp3", "src.wav", "ima.wav", "a.opus"})
        fs::copy_file(File(name), dir / name);

    struct Case {
        std::string file;
        FFmpegFamily family;
    };
    std::vector<Case> cases;
    const std::pair<const char*, FFmpegFamily> sources[] = {
        {"a.flac", FFmpegFamily::Flac}, {"oggflac.ogg", FFmpegFamily::Flac}, {"a.ogg", FFmpegFamily::Core},
        {"late.ogg", FFmpegFamily::Core}, {"a.wma", FFmpegFamily::Wma},     {"v1.wma", FFmpegFamily::Wma},
        {"aac.m4a", FFmpegFamily::Mp4},  {"mono.m4a", FFmpegFamily::Mp4},   {"a.ac3", FFmpegFamily::Ac3},
        {"six.ac3", FFmpegFamily::Ac3},  {"src.wav", FFmpegFamily::Core},   {"mono.wav", FFmpegFamily::Core},
        {"a.wv", FFmpegFamily::WavPack}, {"a.mp3", FFmpegFamily::Core},    {"ima.wav", FFmpegFamily::Core},
        {"ms.wav", FFmpegFamily::Core},  {"alaw.wav", FFmpegFamily::Core},  {"g726.wav", FFmpegFamily::Core},
        {"a.opus", FFmpegFamily::Opus},  {"a.opus", FFmpegFamily::Ogg}};
    for (const auto& [name, family] : sources) {
        cases.push_back({name, family});
        const std::string whole = testsupport::ReadFile(dir / name);
        const auto damaged = [&](const std::string& prefix, std::string bytes) {
            testsupport::WriteFile(dir / (prefix + name), bytes);
            cases.push_back({prefix + name, family});
        };
        damaged("cut_", whole.substr(0, whole.size() * 2 / 5));
        for (size_t from : {size_t{300}, whole.size() / 3}) {
            std::string scribbled = whole;
            for (size_t i = from; i < from + 2500 && i < scribbled.size(); ++i)
                scribbled[i] = static_cast<char>(scribbled[i] * 7 + 13);
            damaged("bad" + std::to_string(from) + "_", scribbled);
        }
    }
    for (const Case& c : std::initializer_list<Case>{
             {"mp3.wav", FFmpegFamily::Core}, {"ac3.wav", FFmpegFamily::Core}, {"short.wav", FFmpegFamily::Core},
             // Contents their family does not take, or takes under another name.
             {"a.ac3", FFmpegFamily::Core},   {"a.wma", FFmpegFamily::Core},   {"src.wav", FFmpegFamily::Flac},
             {"a.ogg", FFmpegFamily::Flac},   {"oggflac.ogg", FFmpegFamily::Core}, {"aac.m4a", FFmpegFamily::Alac},
             {"a.mp3", FFmpegFamily::Ac3},    {"a.flac", FFmpegFamily::WavPack}})
        cases.push_back(c);

    int admitted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " family " + std::to_string(static_cast<int>(c.family)));
        const auto full = FFmpegDecoder::Open(c.family, dir / c.file);
        const auto probe = FFmpegDecoder::Open(c.family, dir / c.file, true);
        ASSERT_EQ(probe != nullptr, full != nullptr);
        if (!full) continue;
        ++admitted;
        EXPECT_EQ(probe->LengthFrames(), full->LengthFrames());
        EXPECT_EQ(probe->SampleRate(), full->SampleRate());
        EXPECT_EQ(probe->Channels(), full->Channels());
        EXPECT_EQ(probe->OriginalBits(), full->OriginalBits());
    }
    EXPECT_GT(admitted, 30);
}

// A playlist or concat list must not make the decoder read the files it
// names (FFmpeg's own probe would pick the hls and concat demuxers for these).
TEST_F(FFmpegDecoderFiles, ListsNamingOtherFilesAreNotFollowed) {
    testsupport::WriteFile(File("list.mp3"), "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nfile:" +
                                                 File("src.wav").string() + "\n#EXT-X-ENDLIST\n");
    testsupport::WriteFile(File("list.wav"), "ffconcat version 1.0\nfile 'src.wav'\n");
    EXPECT_FALSE(FFmpegDecoder::Open(FFmpegFamily::Core, File("list.mp3")));
    EXPECT_FALSE(FFmpegDecoder::Open(FFmpegFamily::Core, File("list.wav")));
}

TEST_F(FFmpegDecoderFiles, StreamCreateFileWrapsTheDecoderInAChannel) {
    auto channel = StreamCreateFile(FFmpegFamily::Flac, File("a.flac"), flags::StreamDecode | flags::SampleFloat);
    ASSERT_TRUE(channel);
    const ChannelInfo info = channel->GetInfo();
    EXPECT_EQ(info.freq, 44100);
    EXPECT_EQ(info.chans, 2);
    EXPECT_EQ(info.origres, 16);
    EXPECT_EQ(info.format, SampleFormat::Float32);
    EXPECT_EQ(channel->GetLength(), 44100 * 8);
    // 16-bit output of a 16-bit source is the source itself.
    auto pcm = StreamCreateFile(FFmpegFamily::Flac, File("a.flac"), flags::StreamDecode);
    ASSERT_TRUE(pcm);
    std::string bytes(44100 * 4, '\0');
    EXPECT_EQ(pcm->GetData(bytes.data(), static_cast<uint32_t>(bytes.size())), 44100 * 4);
    EXPECT_EQ(bytes, testsupport::ReadFile(File("src.wav")).substr(44));
    EXPECT_FALSE(StreamCreateFile(FFmpegFamily::Core, File("a.flac"), 0));
}

// A name is a file name, whatever it holds: nothing in it is read as a
// protocol, an option or an escape.
TEST_F(FFmpegDecoderFiles, OpensFilesWithOddNames) {
    for (const char* name : {"http:x.flac", "it's \"odd\" $HOME; a%20b?c#d \xc3\xa9.flac", "pipe:0.flac"}) {
        SCOPED_TRACE(name);
        fs::copy_file(File("a.flac"), File(name), fs::copy_options::overwrite_existing);
        auto d = FFmpegDecoder::Open(FFmpegFamily::Flac, File(name));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->LengthFrames(), 44100);
    }
}

// MP3 files joined end to end, each with its ID3v2 tag (one with a cover
// picture) and LAME frame, and an ID3v1 tag at the end: seams and tags are
// no damage.
TEST(FFmpegDecoderDamageSeams, JoinedMp3FilesLoseNothing) {
    TempDir dir;
    testsupport::MakeSignal(dir / "src.wav", 2.0, 44100, 2, 16);
    RunOk({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=640x480", "-frames:v", "1", "-q:v", "1",
           (dir / "cover.jpg").string()});
    RunOk({"lame", "--quiet", "-b", "128", "--ti", (dir / "cover.jpg").string(), "--tt", "One", "--add-id3v2", Src(dir),
           (dir / "a.mp3").string()});
    RunOk({"lame", "--quiet", "-V", "2", "--tt", "Two", "--add-id3v2", Src(dir), (dir / "b.mp3").string()});
    const std::string a = testsupport::ReadFile(dir / "a.mp3");
    testsupport::WriteFile(dir / "joined.mp3",
                           a + testsupport::ReadFile(dir / "b.mp3") + a + "TAG" + std::string(125, ' '));
    const auto [frames, lost] = ReadCounting(FFmpegFamily::Core, dir / "joined.mp3");
    EXPECT_GT(frames, 5 * 44100);
    EXPECT_EQ(lost, 0);
}

// Musepack's length comes from its stream header, and reads give exactly the
// samples the format's own decoder (mpcdec) gives, for lengths that end
// anywhere in a frame.
TEST(MusepackLength, HeaderCountsWhatTheReferenceDecoderGives) {
    TempDir dir;
    for (int64_t samples : {int64_t{40517}, int64_t{441001}, int64_t{1153}}) {
        SCOPED_TRACE(samples);
        const fs::path wav = dir / "odd.wav", mpc = dir / "odd.mpc", back = dir / "back.wav";
        RunOk({"sox", "-r", "44100", "-c", "2", "-n", "-b", "16", wav.string(), "synth", std::to_string(samples) + "s",
               "sine", "300-3000", "gain", "-3"});
        RunOk({"mpcenc", "--silent", "--overwrite", wav.string(), mpc.string()});
        RunOk({"mpcdec", mpc.string(), back.string()});
        const std::vector<int16_t> reference = testsupport::DecodeS16(back);
        ASSERT_EQ(static_cast<int64_t>(reference.size()), samples * 2);

        auto probe = FFmpegDecoder::Open(FFmpegFamily::Musepack, mpc, true);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->LengthFrames(), samples);
        auto decoder = FFmpegDecoder::Open(FFmpegFamily::Musepack, mpc);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(decoder->LengthFrames(), samples);
        const std::vector<float> ours = ReadAll(*decoder, 1000);
        ASSERT_EQ(ours.size(), reference.size());
        size_t far = 0; // mpcdec rounds its synthesis to 16 bits on its own terms
        for (size_t i = 0; i < ours.size(); ++i) far += std::abs(ours[i] * 32768.0f - reference[i]) > 2.0f;
        EXPECT_EQ(far, 0u);
    }
}

// SV7 keeps its count in frames, with the used samples of the last one when
// the file is gapless (no SV7 encoder is at hand: a header laid out by hand).
TEST(MusepackLength, ReadsTheSv7Header) {
    auto sv7 = [](uint32_t frames, uint32_t sixth) {
        std::vector<uint8_t> b(32, 0);
        b[0] = 'M', b[1] = 'P', b[2] = '+', b[3] = 0x17;
        for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(frames >> (8 * i));
        for (int i = 0; i < 4; ++i) b[20 + i] = static_cast<uint8_t>(sixth >> (8 * i));
        return b;
    };
    const auto gapless = sv7(100, 0x80000000u | (7u << 20));
    EXPECT_EQ(MusepackSv7Samples(gapless.data(), gapless.size()), 100 * 1152 - (1152 - 7) - 481);
    const auto plain = sv7(100, 0);
    EXPECT_EQ(MusepackSv7Samples(plain.data(), plain.size()), 100 * 1152 - 481);
    for (const auto& bad : {sv7(0, 0), sv7(100, 0x80000000u)}) EXPECT_FALSE(MusepackSv7Samples(bad.data(), bad.size()));
    EXPECT_FALSE(MusepackSv7Samples(plain.data(), 20));
    auto sv8 = plain;
    std::memcpy(sv8.data(), "MPCK", 4);
    EXPECT_FALSE(MusepackSv7Samples(sv8.data(), sv8.size()));
}
