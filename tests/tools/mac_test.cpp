// The Monkey's Audio encoder program, judged by FFmpeg's decoder: what it
// writes must decode to exactly the samples it was given, with the frame CRCs
// checked, and the file's own MD5 must verify.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/testsupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

using testsupport::TempDir;
using testsupport::WriteFile;

std::string MacProgram() { return (testsupport::BuildDir() / "bin" / "mac").string(); }

void PutLe(std::string& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(v >> (8 * i)));
}

uint32_t GetLe(const std::string& s, size_t pos, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(uint8_t(s[pos + i])) << (8 * i);
    return v;
}

// fmt chunk body: PCM, or WAVE_FORMAT_EXTENSIBLE with the PCM subformat.
std::string FormatChunk(int channels, int bits, uint32_t rate, bool extensible = false, uint16_t tag = 1)
{
    std::string fmt;
    const int align = channels * bits / 8;
    PutLe(fmt, extensible ? 0xFFFE : tag, 2);
    PutLe(fmt, channels, 2);
    PutLe(fmt, rate, 4);
    PutLe(fmt, rate * align, 4);
    PutLe(fmt, align, 2);
    PutLe(fmt, bits, 2);
    if (extensible) {
        PutLe(fmt, 22, 2);
        PutLe(fmt, bits, 2);
        PutLe(fmt, channels == 1 ? 4 : 3, 4);
        PutLe(fmt, tag, 2);
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string chunk = "fmt ";
    PutLe(chunk, uint32_t(fmt.size()), 4);
    return chunk + fmt;
}

// A WAV stream as the converter pipes it: both sizes 0xFFFFFFFF.
std::string StreamWav(int channels, int bits, uint32_t rate, const std::string& pcm)
{
    std::string wav = "RIFF";
    PutLe(wav, 0xFFFFFFFFu, 4);
    wav += "WAVE" + FormatChunk(channels, bits, rate) + "data";
    PutLe(wav, 0xFFFFFFFFu, 4);
    return wav + pcm;
}

enum class Signal { Noise, Sweep, Silence, Music, DualMono, Single };

struct Fixture {
    Signal signal;
    const char* name;
    size_t blocks;
    uint32_t rate;
};

// Lengths straddle the 73728-block frame of the lower levels, and rates vary.
const Fixture kFixtures[] = {
    {Signal::Noise, "full-scale noise", 20011, 44100},
    {Signal::Sweep, "sine sweep", 73729, 96000},
    {Signal::Silence, "silence", 30000, 22050},
    {Signal::Music, "mixed tones with transients", 44101, 44100},
    {Signal::DualMono, "equal channels", 20000, 48000},
    {Signal::Single, "one sample frame", 1, 11025},
};

// Interleaved integer samples of the given width.
std::vector<int32_t> MakeSamples(Signal signal, int channels, int bits, size_t blocks, uint32_t rate)
{
    const int32_t top = (int32_t(1) << (bits - 1)) - 1;
    const int32_t bottom = -top - 1;
    std::mt19937 random(7 + bits * 3 + channels);
    std::uniform_int_distribution<int32_t> full(bottom, top);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto quantise = [&](double x) { return int32_t(std::clamp<double>(std::lround(x * top), bottom, top)); };

    std::vector<int32_t> out(blocks * channels);
    double phase[2] = {0, 1.3};
    for (size_t i = 0; i < blocks; ++i) {
        const double t = double(i) / rate;
        for (int c = 0; c < channels; ++c) {
            int32_t v = 0;
            switch (signal) {
            case Signal::Noise:
            case Signal::Single:
                v = full(random);
                break;
            case Signal::Sweep: {
                const double f = 20.0 + (rate / 2.0 - 20.0) * double(i) / double(blocks);
                phase[c] += 2 * M_PI * f / rate;
                v = quantise(0.9 * std::sin(phase[c]));
                break;
            }
            case Signal::Silence:
                break;
            case Signal::Music:
            case Signal::DualMono: {
                // A note every quarter second: a struck chord decaying, with a
                // short noise burst at each onset.
                const int note = int(t * 4);
                const double since = t - note / 4.0;
                const double root = 110.0 * std::pow(2.0, (note * 5 % 12) / 12.0);
                const int pan = signal == Signal::DualMono ? 0 : c;
                double x = 0;
                for (int k = 0; k < 3; ++k)
                    x += std::sin(2 * M_PI * root * (1 + k * 0.5 + pan * 0.01) * t) / (k + 1);
                x *= 0.45 * std::exp(-since * 6);
                if (since < 0.004)
                    x += 0.4 * unit(random);
                x += 0.002 * unit(random);
                v = quantise(x);
                if (signal == Signal::DualMono && c == 1)
                    v = out[i * channels];
                break;
            }
            }
            out[i * channels + c] = v;
        }
    }
    return out;
}

std::string PcmBytes(const std::vector<int32_t>& samples, int bits)
{
    std::string pcm;
    pcm.reserve(samples.size() * bits / 8);
    for (int32_t s : samples)
        PutLe(pcm, bits == 8 ? uint32_t(s + 128) : uint32_t(s), bits / 8);
    return pcm;
}

// Raw PCM in the input's own layout, as FFmpeg decodes the file, with CRC
// checking on; `log` collects everything FFmpeg reports at logLevel.
std::string Decode(const fs::path& file, int bits, std::string& log, const std::string& logLevel = "warning")
{
    const std::string format = bits == 8 ? "u8" : bits == 16 ? "s16le" : "s24le";
    auto r = testsupport::Run({"ffmpeg", "-nostdin", "-v", logLevel, "-err_detect", "crccheck", "-i", file.string(),
                  "-f", format, "-"});
    log = r.err;
    if (r.exitCode != 0)
        log += "\n(exit " + std::to_string(r.exitCode) + ")";
    return r.out;
}

testsupport::RunResult Encode(const std::string& input, const fs::path& output, int level,
                              const std::string& stdinData)
{
    return testsupport::Run({MacProgram(), input, output.string(), "-c" + std::to_string(level)}, stdinData);
}

// Checks that file decodes to pcm exactly and that ffprobe reports its stream.
void ExpectDecodesTo(const fs::path& file, const std::string& pcm, int channels, int bits, uint32_t rate,
                     const std::string& logLevel = "warning")
{
    std::string log;
    const std::string decoded = Decode(file, bits, log, logLevel);
    EXPECT_EQ(log, "");
    const size_t blocks = pcm.size() / (channels * bits / 8);
    ASSERT_EQ(decoded.size(), pcm.size()) << "decoded " << decoded.size() / (channels * bits / 8) << " of "
                                          << blocks << " sample frames";
    if (decoded != pcm) {
        size_t at = 0;
        while (decoded[at] == pcm[at])
            ++at;
        ADD_FAILURE() << "decoded samples differ from sample frame " << at / (channels * bits / 8);
    }
    const auto facts = testsupport::FfProbe(file);
    EXPECT_EQ(facts.codec, "ape");
    EXPECT_EQ(facts.durationTs, int64_t(blocks));
    EXPECT_NEAR(facts.duration, double(blocks) / rate, 1.0 / rate + 1e-6);
    EXPECT_EQ(facts.sampleRate, int(rate));
    EXPECT_EQ(facts.channels, channels);
    EXPECT_EQ(facts.bitsPerRawSample, bits);
}

struct Shape {
    int level;
    int bits;
    int channels;
};

void PrintTo(const Shape& s, std::ostream* os)
{
    *os << "-c" << s.level << ", " << s.bits << " bit, " << (s.channels == 1 ? "mono" : "stereo");
}

class MacRoundTrip : public ::testing::TestWithParam<Shape> {};

TEST_P(MacRoundTrip, DecodesToTheInputSamples)
{
    const Shape shape = GetParam();
    TempDir dir;
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const std::string pcm = PcmBytes(MakeSamples(f.signal, shape.channels, shape.bits, f.blocks, f.rate), shape.bits);
        const fs::path out = dir / "out.ape";
        auto r = Encode("-", out, shape.level, StreamWav(shape.channels, shape.bits, f.rate, pcm));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ExpectDecodesTo(out, pcm, shape.channels, shape.bits, f.rate);
    }
}

std::vector<Shape> AllShapes()
{
    std::vector<Shape> shapes;
    for (int level : {1000, 2000, 3000, 4000, 5000})
        for (int bits : {8, 16, 24})
            for (int channels : {1, 2})
                shapes.push_back({level, bits, channels});
    return shapes;
}

INSTANTIATE_TEST_SUITE_P(EveryLevelDepthAndLayout, MacRoundTrip, ::testing::ValuesIn(AllShapes()),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return "c" + std::to_string(info.param.level) + "_" + std::to_string(info.param.bits) +
                                    "bit_" + (info.param.channels == 1 ? "mono" : "stereo");
                         });

// The two levels with longer frames, over a frame boundary: a full frame and
// one more sample frame. Loud 24-bit stereo drives the insane level's wide
// predictor beyond 32 bits.
TEST(MacEncoder, LongFrameLevelsCrossFrameBoundaries)
{
    struct Case {
        int level;
        int bits;
        int channels;
        size_t blocks;
    };
    const Case cases[] = {{4000, 16, 2, 294913}, {5000, 16, 1, 1179649}, {5000, 24, 2, 200000}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.bits) + " bits");
        const uint32_t rate = 44100;
        auto samples = MakeSamples(Signal::Music, c.channels, c.bits, c.blocks, rate);
        if (c.bits == 24) {
            std::mt19937 random(3);
            for (size_t i = 0; i < samples.size(); i += 3)
                samples[i] = random() % 2 ? 8388607 : -8388608;
        }
        const std::string pcm = PcmBytes(samples, c.bits);
        const fs::path out = dir / "long.ape";
        auto r = Encode("-", out, c.level, StreamWav(c.channels, c.bits, rate, pcm));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // FFmpeg warns about its own queue when a frame this long is decoded at once.
        ExpectDecodesTo(out, pcm, c.channels, c.bits, rate, "error");
        const std::string file = ReadFile(out);
        const uint32_t framesExpected = c.blocks > 294912 && c.level == 4000 ? 2 : c.blocks > 1179648 ? 2 : 1;
        EXPECT_EQ(GetLe(file, 52 + 12, 4), framesExpected);
    }
}

// A stream far longer than the memory it may use: the encoder holds one frame,
// not the input. Four and a half minutes of CD audio (48 MB, mostly silent so
// that it is quick) under a 40 MB address-space limit, ending in a noisy tail.
TEST(MacEncoder, StreamsLongInputInBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit this test sets";
#endif
    TempDir dir;
    const size_t blocks = 12000000;
    std::string pcm(blocks * 4 - 4000, '\0');
    pcm += PcmBytes(MakeSamples(Signal::Noise, 2, 16, 1000, 44100), 16);
    const fs::path out = dir / "long.ape";
    auto r = testsupport::Run({"prlimit", "--as=40000000", "--", MacProgram(), "-", out.string(), "-c2000"},
                              StreamWav(2, 16, 44100, pcm));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectDecodesTo(out, pcm, 2, 16, 44100);
}

// The descriptor's MD5 covers the frame data, the header and the seek table,
// in that order (no WAV header or trailer is stored); checked with Python's
// hashlib, and the seek table must point at the frames.
TEST(MacEncoder, FileMd5AndSeekTableVerify)
{
    TempDir dir;
    const std::string pcm = PcmBytes(MakeSamples(Signal::Music, 2, 16, 150000, 44100), 16);
    const fs::path out = dir / "md5.ape";
    ASSERT_EQ(Encode("-", out, 2000, StreamWav(2, 16, 44100, pcm)).exitCode, 0);
    const char* script = R"(
import hashlib, struct, sys
d = open(sys.argv[1], 'rb').read()
desc, hdr, seek, wavhdr, data, high, tail = struct.unpack('<7I', d[8:36])
start = desc + hdr + seek + wavhdr
frames = d[start:start + data]
assert len(d) == start + data + tail, 'file size'
m = hashlib.md5(d[desc + hdr + seek:start] + frames + d[start + data:] + d[desc:desc + hdr] + d[desc + hdr:desc + hdr + seek])
entries = struct.unpack('<%dI' % (seek // 4), d[desc + hdr:desc + hdr + seek])
assert entries[0] == start and list(entries) == sorted(entries) and entries[-1] < len(d), entries
print(m.hexdigest() == d[36:52].hex(), len(entries))
)";
    auto r = testsupport::Run({"/usr/bin/python3", "-c", script, out.string()});
    EXPECT_EQ(r.out, "True 3\n") << r.err;
}

// A damaged frame must not decode silently: this is what makes the clean
// decodes above a check of the frame CRCs.
TEST(MacEncoder, DamagedFrameIsReported)
{
    TempDir dir;
    const std::string pcm = PcmBytes(MakeSamples(Signal::Music, 2, 16, 30000, 44100), 16);
    const fs::path out = dir / "damaged.ape";
    ASSERT_EQ(Encode("-", out, 3000, StreamWav(2, 16, 44100, pcm)).exitCode, 0);
    std::string file = ReadFile(out);
    file[file.size() * 2 / 3] ^= 0x10;
    WriteFile(out, file);
    std::string log;
    const std::string decoded = Decode(out, 16, log);
    EXPECT_NE(log, "");
    EXPECT_NE(decoded, pcm);
}

// The same audio in the forms a WAV input may take.
TEST(MacEncoder, AcceptsWavVariants)
{
    const int channels = 2, bits = 24;
    const uint32_t rate = 32000;
    const std::string pcm = PcmBytes(MakeSamples(Signal::Music, channels, bits, 5000, rate), bits);
    auto sized = [&](const std::string& fmt, const std::string& before, const std::string& after) {
        std::string body = "WAVE" + before + fmt + "data";
        PutLe(body, uint32_t(pcm.size()), 4);
        body += pcm + after;
        std::string wav = "RIFF";
        PutLe(wav, uint32_t(body.size()), 4);
        return wav + body;
    };
    std::string unknownSize = "RIFF";
    PutLe(unknownSize, 0, 4);
    unknownSize += "WAVE" + FormatChunk(channels, bits, rate) + "data";
    PutLe(unknownSize, 0, 4);
    unknownSize += pcm;

    struct Case {
        const char* name;
        std::string wav;
        bool asFile;
    };
    const Case cases[] = {
        {"stream sizes on standard input", StreamWav(channels, bits, rate, pcm), false},
        {"zero sizes on standard input", unknownSize, false},
        // A chunk after the data must not be taken for audio; an odd-sized one before it is padded.
        {"exact sizes with chunks around, from a file",
         sized(FormatChunk(channels, bits, rate), std::string("junk\x03\x00\x00\x00xyz\x00", 12),
               std::string("LIST\x04\x00\x00\x00INFO", 12)),
         true},
        {"extensible format", sized(FormatChunk(channels, bits, rate, true), "", ""), false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / "variant.ape";
        testsupport::RunResult r;
        if (c.asFile) {
            WriteFile(dir / "in.wav", c.wav);
            r = Encode((dir / "in.wav").string(), out, 2000, "");
        } else {
            r = Encode("-", out, 2000, c.wav);
        }
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ExpectDecodesTo(out, pcm, channels, bits, rate);
    }
}

// A stream cut inside a sample frame keeps every whole one and says so.
TEST(MacEncoder, BrokenLastSampleFrameIsLeftOutWithAWarning)
{
    TempDir dir;
    const std::string pcm = PcmBytes(MakeSamples(Signal::Noise, 2, 16, 1000, 44100), 16);
    const fs::path out = dir / "cut.ape";
    auto r = Encode("-", out, 1000, StreamWav(2, 16, 44100, pcm + "\x01\x02\x03"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
    ExpectDecodesTo(out, pcm, 2, 16, 44100);
}

// Every failure: a message, a non-zero status, and nothing left in the folder.
TEST(MacEncoder, BadInputFailsWithoutLeavingAFile)
{
    const std::string samples(400, '\x11');
    auto header = [](const std::string& fmt) {
        std::string wav = "RIFF";
        PutLe(wav, 0xFFFFFFFFu, 4);
        return wav + "WAVE" + fmt;
    };
    auto data = [&](uint32_t size) {
        std::string chunk = "data";
        PutLe(chunk, size, 4);
        return chunk;
    };
    std::string wrongAlign = FormatChunk(2, 16, 44100);
    wrongAlign[8 + 12] = 3;
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"empty input", ""},
        {"not RIFF", "RIFX" + header(FormatChunk(2, 16, 44100)).substr(4) + data(0xFFFFFFFF) + samples},
        {"float samples", header(FormatChunk(2, 32, 44100, false, 3)) + data(0xFFFFFFFF) + samples},
        {"32-bit integers", header(FormatChunk(2, 32, 44100)) + data(0xFFFFFFFF) + samples},
        {"three channels", header(FormatChunk(3, 16, 44100)) + data(0xFFFFFFFF) + samples},
        {"extensible float", header(FormatChunk(2, 32, 44100, true, 3)) + data(0xFFFFFFFF) + samples},
        {"block size mismatch", header(wrongAlign) + data(0xFFFFFFFF) + samples},
        {"data before format", header("") + data(400) + samples},
        {"cut inside the format chunk", header(FormatChunk(2, 16, 44100).substr(0, 14))},
        {"no samples", header(FormatChunk(2, 16, 44100)) + data(0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto r = Encode("-", dir / "out.ape", 2000, c.input);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(r.err.rfind("mac: ", 0), 0u) << r.err;
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST(MacEncoder, BadCommandLinesAndOutputsFail)
{
    TempDir dir;
    const std::string wav = StreamWav(1, 16, 8000, std::string(200, '\x01'));
    const std::string out = (dir / "out.ape").string();
    const std::vector<std::vector<std::string>> lines = {
        {MacProgram(), "-", out},
        {MacProgram(), "-", out, "-c1500"},
        {MacProgram(), "-", out, "-c2000", "extra"},
        {MacProgram(), "-", (dir / "missing" / "out.ape").string(), "-c2000"},
        {MacProgram(), (dir / "absent.wav").string(), out, "-c2000"},
        {MacProgram(), "-", dir.path().string(), "-c2000"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line[2] + (line.size() > 3 ? " " + line[3] : ""));
        auto r = testsupport::Run(line, wav);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err, "");
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

// Running out of space half way (here: a file size limit) fails, removes what
// was written, and leaves a file that was already there as it was.
TEST(MacEncoder, FullDiskFailsAndKeepsTheOldFile)
{
    TempDir dir;
    const fs::path out = dir / "out.ape";
    WriteFile(out, "previous file");
    const std::string pcm = PcmBytes(MakeSamples(Signal::Noise, 2, 16, 100000, 44100), 16);
    auto r = testsupport::Run({"prlimit", "--fsize=65536", "--", MacProgram(), "-", out.string(), "-c2000"},
                 StreamWav(2, 16, 44100, pcm));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("mac: Cannot write file"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(out), "previous file");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

} // namespace
