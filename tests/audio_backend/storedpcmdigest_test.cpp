// What the check of a FLAC or WavPack output reads without decoding it: the
// length and MD5 its encoder stored, and the samples its frames or blocks
// hold, walked one after another. Files of the real encoders, then cut,
// changed, tagged or missing a frame as a full disk, a bad copy or a tag
// writer would leave them.
#include "audio_backend/storedpcmdigest.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace kelvora;
using testsupport::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::filesystem::path& file) {
    const std::string text = testsupport::ReadFile(file);
    return {text.begin(), text.end()};
}

// A sox signal of `frames` sample frames (pink noise: frames that do not
// compress away), encoded by `encode` (the WAV's and the output's paths).
Bytes Encoded(const TempDir& dir, const std::string& name, int rate, int channels, int bits, int64_t frames,
              const std::function<std::vector<std::string>(const std::string&, const std::string&)>& encode) {
    const std::string wav = (dir / (name + ".wav")).string(), out = (dir / name).string();
    testsupport::RunOk({"sox", "-R", "-r", std::to_string(rate), "-c", std::to_string(channels), "-n", "-b",
                        std::to_string(bits), wav, "synth", std::to_string(frames) + "s", "pinknoise", "vol", "0.5"});
    testsupport::RunOk(encode(wav, out));
    return ReadBytes(out);
}

// The offsets of every "wvpk" block.
std::vector<size_t> WavPackBlocks(const Bytes& file) {
    std::vector<size_t> at;
    for (size_t p = 0; p + 8 <= file.size();) {
        if (std::equal(file.begin() + static_cast<ptrdiff_t>(p), file.begin() + static_cast<ptrdiff_t>(p) + 4, "wvpk")) {
            at.push_back(p);
            p += 8 + (file[p + 4] | file[p + 5] << 8 | file[p + 6] << 16 | static_cast<size_t>(file[p + 7]) << 24);
        } else {
            break;
        }
    }
    return at;
}

// The file with tags other programs put around the audio: an ID3v2 tag
// before it (when asked for), an APEv2 tag (no items) and an ID3v1 tag after.
Bytes WithTags(const Bytes& file, bool id3v2) {
    Bytes tags;
    if (id3v2) {
        tags = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20};
        tags.resize(30, 0);
    }
    tags.insert(tags.end(), file.begin(), file.end());
    for (int part = 0; part < 2; ++part) { // header, then footer
        const Bytes p{'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X', 0xD0, 0x07, 0, 0, 32, 0, 0, 0,
                      0,   0,   0,   0,   0,   0,   0,   static_cast<uint8_t>(part == 0 ? 0xA0 : 0x80)};
        tags.insert(tags.end(), p.begin(), p.end());
        tags.resize(tags.size() + 8, 0);
    }
    Bytes v1{'T', 'A', 'G'};
    v1.resize(128, ' ');
    tags.insert(tags.end(), v1.begin(), v1.end());
    return tags;
}

// The facts of a file that holds every sample: its length stored and found; its MD5.
Md5Sum ExpectWhole(const std::optional<StoredPcmFacts>& facts, int64_t frames) {
    EXPECT_TRUE(facts);
    if (!facts) return {};
    EXPECT_EQ(facts->frames, frames);
    EXPECT_EQ(facts->found, frames) << facts->damage;
    return facts->md5;
}

} // namespace

// A FLAC file's length and MD5 from STREAMINFO, and its frames walked by
// their headers and CRCs: every sample of an intact file, tags around it or
// not (odd lengths, 24 bits, six channels, small blocks); the frames before
// the end of a cut file; none of a changed one or one missing a frame.
TEST(StoredPcmFacts, AFlacFilesFramesAreWalkedToItsEnd) {
    TempDir dir;
    const auto flac = [](const std::vector<std::string>& options) {
        return [options](const std::string& wav, const std::string& out) {
            std::vector<std::string> args{"flac", "-s", "-f"};
            args.insert(args.end(), options.begin(), options.end());
            args.insert(args.end(), {"-o", out, wav});
            return args;
        };
    };
    struct Source {
        const char* name;
        int rate, channels, bits;
        int64_t frames;
        std::vector<std::string> options;
    };
    for (const Source& s : std::vector<Source>{{"stereo.flac", 44100, 2, 16, 441001, {}},
                                               {"six24.flac", 96000, 6, 24, 96001, {"-b", "1152"}},
                                               {"mono8.flac", 8000, 1, 8, 8001, {"-b", "192", "-8"}}}) {
        SCOPED_TRACE(s.name);
        const Bytes file = Encoded(dir, s.name, s.rate, s.channels, s.bits, s.frames, flac(s.options));
        const Md5Sum md5 = ExpectWhole(FlacStoredFacts(file), s.frames);
        EXPECT_EQ(ExpectWhole(FlacStoredFacts(WithTags(file, true)), s.frames), md5);

        const Bytes cut(file.begin(), file.end() - 100);
        const auto torn = FlacStoredFacts(cut);
        ASSERT_TRUE(torn);
        EXPECT_EQ(torn->frames, s.frames); // STREAMINFO, written first, does not know
        EXPECT_LT(torn->found, s.frames);
        EXPECT_GT(torn->found, 0);

        Bytes changed = file;
        changed[changed.size() * 2 / 3] ^= 0x01;
        const auto damaged = FlacStoredFacts(changed);
        ASSERT_TRUE(damaged);
        EXPECT_EQ(damaged->found, -1);
        EXPECT_NE(damaged->damage.find("frame "), std::string::npos) << damaged->damage;

        // 3000 bytes from the middle gone: at least one frame's end and the
        // next one's header.
        Bytes gap = file;
        gap.erase(gap.begin() + static_cast<ptrdiff_t>(gap.size() / 2),
                  gap.begin() + static_cast<ptrdiff_t>(gap.size() / 2 + 3000));
        const auto missing = FlacStoredFacts(gap);
        ASSERT_TRUE(missing);
        EXPECT_NE(missing->found, s.frames);
        EXPECT_LT(missing->found, s.frames);
    }
    // No STREAMINFO to go by: nothing.
    EXPECT_FALSE(FlacStoredFacts(Bytes{'f', 'L', 'a', 'C'}));
    EXPECT_FALSE(FlacStoredFacts(Bytes(100, 0)));
}

// A WavPack file's length and MD5 (-m) and the samples its blocks hold:
// every sample of an intact file (also six channels, a frame's channels in
// several blocks) with tags after it or not; the frames before the end of
// a cut file, whose MD5 went with its end; none of one missing a block.
TEST(StoredPcmFacts, AWavPackFilesBlocksAreWalkedToItsEnd) {
    TempDir dir;
    const auto wavpack = [](const std::string& wav, const std::string& out) {
        return std::vector<std::string>{"wavpack", "-q", "-y", "-m", "--blocksize=22050", wav, "-o", out};
    };
    struct Source {
        const char* name;
        int rate, channels, bits;
        int64_t frames;
    };
    for (const Source& s : std::vector<Source>{{"stereo.wv", 44100, 2, 16, 441001}, {"six24.wv", 48000, 6, 24, 96001}}) {
        SCOPED_TRACE(s.name);
        const Bytes file = Encoded(dir, s.name, s.rate, s.channels, s.bits, s.frames, wavpack);
        const Md5Sum md5 = ExpectWhole(WavPackStoredFacts(file), s.frames);
        EXPECT_EQ(ExpectWhole(WavPackStoredFacts(WithTags(file, false)), s.frames), md5);

        const Bytes cut(file.begin(), file.end() - 200);
        const auto torn = WavPackStoredFacts(cut);
        ASSERT_TRUE(torn);
        EXPECT_LT(torn->found, s.frames);
        EXPECT_GT(torn->found, 0);

        // The second frame's first block gone.
        const std::vector<size_t> blocks = WavPackBlocks(file);
        const size_t perFrame = static_cast<size_t>(s.channels / 2);
        ASSERT_GT(blocks.size(), 2 * perFrame + 1);
        Bytes gap = file;
        gap.erase(gap.begin() + static_cast<ptrdiff_t>(blocks[perFrame]),
                  gap.begin() + static_cast<ptrdiff_t>(blocks[perFrame + 1]));
        const auto missing = WavPackStoredFacts(gap);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->found, -1);
        EXPECT_NE(missing->damage.find("missing"), std::string::npos) << missing->damage;
    }
}

// Every block's own checksum in files of the real wavpack (its default and
// high modes), summed from the samples it was given, the way the check
// does without a decode: noise in stereo, mono, 24 bits and 5.1, a channel
// pair of one signal (packed once), silence and 16-bit samples in 24 bits
// (low zero bits taken off), odd lengths. One sample changed in what was
// summed shows it.
TEST(StoredPcmFacts, WavPackBlocksChecksumsAreThoseOfTheSamplesSent) {
    TempDir dir;
    struct Source {
        const char* name;
        int rate, channels, bits;
        std::vector<std::string> effects; // on 16-bit pink noise of 6 s and 7 samples
        const char* mode;
    };
    const std::vector<Source> sources{
        {"stereo", 44100, 2, 16, {}, "-x"},
        {"high", 44100, 2, 16, {}, "-h"},
        {"mono", 44100, 1, 16, {}, "-x"},
        {"deep", 48000, 2, 24, {}, "-x"},
        {"six", 44100, 6, 16, {}, "-x"},
        {"same", 44100, 2, 16, {"remix", "1", "1"}, "-x"},
        {"padded", 96000, 2, 24, {"pad", "2", "0.5"}, "-h"},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        const std::string base = (dir / s.name).string();
        // Made at 16 bits (where 24 are wanted too, but for "deep"), undithered.
        const int madeBits = std::string(s.name) == "deep" ? 24 : 16;
        std::vector<std::string> synth{"sox", "-R", "-D", "-r", std::to_string(s.rate), "-c", std::to_string(s.channels),
                                       "-n", "-b", std::to_string(madeBits), base + ".made.wav", "synth",
                                       std::to_string(6 * s.rate + 7) + "s", "pinknoise", "vol", "0.5"};
        synth.insert(synth.end(), s.effects.begin(), s.effects.end());
        testsupport::RunOk(synth);
        testsupport::RunOk({"sox", "-D", base + ".made.wav", "-b", std::to_string(s.bits), base + ".wav"});
        testsupport::RunOk({"sox", base + ".wav", "-t", "raw", base + ".raw"});
        testsupport::RunOk({"wavpack", "-q", "-y", "-m", s.mode, base + ".wav", "-o", base + ".wv"});
        const auto facts = WavPackStoredFacts(ReadBytes(base + ".wv"));
        ASSERT_TRUE(facts);
        const Bytes pcm = ReadBytes(base + ".raw");
        ASSERT_EQ(facts->found * s.channels * (s.bits / 8), static_cast<int64_t>(pcm.size()));
        ASSERT_GT(facts->blocks.size(), 4u);
        const auto& blocks = facts->blocks;
        if (std::string(s.name) == "same") {
            EXPECT_TRUE(std::all_of(blocks.begin(), blocks.end(), [](const WavPackBlock& b) { return b.mono && b.bothChannels; }));
        }
        if (std::string(s.name) == "padded") {
            EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [](const WavPackBlock& b) { return b.shift == 8; }));
        }
        if (std::string(s.name) == "six") { EXPECT_EQ(blocks.back().firstChannel, 4); }

        WavPackBlockSums sums(s.channels, s.bits, s.rate);
        // In pieces that cut frames, as a pipe delivers them.
        for (size_t at = 0; at < pcm.size(); at += 4099)
            sums.AddBytes(pcm.data() + at, std::min<size_t>(4099, pcm.size() - at));
        EXPECT_TRUE(sums.Match(*facts));

        Bytes changed = pcm;
        changed[changed.size() / 2 + 1] ^= 0x01;
        WavPackBlockSums wrong(s.channels, s.bits, s.rate);
        wrong.AddBytes(changed.data(), changed.size());
        EXPECT_FALSE(wrong.Match(*facts));
        // Sums of more channels, or of other sample sizes, than the file holds.
        WavPackBlockSums wider(s.channels + 1, s.bits, s.rate);
        const Bytes more(pcm.size() / s.channels * (s.channels + 1), 0);
        wider.AddBytes(more.data(), more.size());
        EXPECT_FALSE(wider.Match(*facts));
    }
}
