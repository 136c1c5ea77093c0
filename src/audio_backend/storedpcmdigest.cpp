#include "audio_backend/storedpcmdigest.h"

#include "encoding/uitext.h"

extern "C" {
#include <libavutil/crc.h>
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace kelvora {

void SamplesMd5::Free::operator()(AVMD5* md5) const { av_free(md5); }

SamplesMd5::SamplesMd5(int bits) : md5_(av_md5_alloc()) { Restart(bits); }
SamplesMd5::~SamplesMd5() = default;

void SamplesMd5::Restart(int bits) {
    bits_ = bits;
    if (md5_) av_md5_init(md5_.get());
}

void SamplesMd5::AddBytes(const void* data, size_t bytes) {
    if (!md5_ || bytes == 0) return;
    const auto* in = static_cast<const uint8_t*>(data);
    if (bits_ != 8) {
        av_md5_update(md5_.get(), in, bytes);
        return;
    }
    uint8_t flipped[4096];
    for (size_t at = 0; at < bytes; at += sizeof flipped) {
        const size_t n = std::min(sizeof flipped, bytes - at);
        for (size_t i = 0; i < n; ++i) flipped[i] = in[at + i] ^ 0x80;
        av_md5_update(md5_.get(), flipped, n);
    }
}

Md5Sum SamplesMd5::Sum() const {
    Md5Sum sum{};
    if (!md5_) return sum;
    // The digest is taken from a copy: more may still be added.
    std::unique_ptr<AVMD5, Free> copy(av_md5_alloc());
    if (!copy) return sum;
    std::memcpy(copy.get(), md5_.get(), av_md5_size);
    av_md5_final(copy.get(), sum.data());
    return sum;
}

namespace {

bool Unset(const Md5Sum& sum) {
    return std::all_of(sum.begin(), sum.end(), [](uint8_t b) { return b == 0; });
}

} // namespace

namespace {

uint32_t U32le(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// A file's bytes, mapped read-only for one walk over them (the encoder that
// wrote it has exited: nothing changes it meanwhile).
class MappedFile {
public:
    explicit MappedFile(const std::filesystem::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            const auto size = static_cast<size_t>(st.st_size);
            // Just written, the file is in the page cache: mapped whole at once.
            void* at = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (at != MAP_FAILED) {
                data_ = at;
                size_ = size;
            }
        }
        ::close(fd);
    }
    ~MappedFile() {
        if (data_) munmap(data_, size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::span<const uint8_t> Bytes() const { return {static_cast<const uint8_t*>(data_), size_}; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

// The bytes of an ID3v2 tag at the start (header, body and footer); 0 when there is none.
size_t Id3v2Bytes(std::span<const uint8_t> file) {
    if (file.size() < 10 || std::memcmp(file.data(), "ID3", 3) != 0) return 0;
    const uint8_t* b = file.data();
    if ((b[6] | b[7] | b[8] | b[9]) & 0x80) return 0;
    const size_t body = static_cast<size_t>(b[6]) << 21 | static_cast<size_t>(b[7]) << 14 |
                        static_cast<size_t>(b[8]) << 7 | b[9];
    const size_t bytes = 10 + body + (b[5] & 0x10 ? 10 : 0);
    return bytes <= file.size() ? bytes : 0;
}

// Where the audio after `from` may end: the file's end, or where an ID3v1
// tag or an APE tag (before an ID3v1 tag or not) after it begins. Each
// only a candidate: its bytes could also be the end of the audio.
std::vector<size_t> AudioEnds(std::span<const uint8_t> file, size_t from) {
    std::vector<size_t> ends{file.size()};
    size_t end = file.size();
    if (end - from >= 128 && std::memcmp(file.data() + end - 128, "TAG", 3) == 0) ends.push_back(end -= 128);
    for (const size_t before : std::vector<size_t>(ends)) {
        if (before - from < 32 || std::memcmp(file.data() + before - 32, "APETAGEX", 8) != 0) continue;
        const uint8_t* footer = file.data() + before - 32;
        const size_t bytes = U32le(footer + 12) + (U32le(footer + 20) & 0x80000000u ? 32 : 0);
        if (bytes <= before - from) ends.push_back(before - bytes);
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

// FLAC's CRC-16 of a frame's bytes (polynomial 0x8005, MSB first, from
// zero): the bytes and the CRC that ends them come to zero. Sixteen bytes
// a step, each looked up in the table of its distance from the end of the
// step (table k: a byte followed by k zero bytes), so that the lookups of
// a step do not wait on each other.
class FlacCrc16 {
public:
    FlacCrc16() {
        for (unsigned i = 0; i < 256; ++i) {
            auto c = static_cast<uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit) c = static_cast<uint16_t>(c & 0x8000 ? c << 1 ^ 0x8005 : c << 1);
            table_[0][i] = c;
        }
        for (size_t k = 1; k < kStep; ++k)
            for (size_t i = 0; i < 256; ++i)
                table_[k][i] = static_cast<uint16_t>(table_[k - 1][i] << 8 ^ table_[0][table_[k - 1][i] >> 8]);
    }
    uint16_t Add(uint16_t crc, const uint8_t* p, size_t n) const {
        for (; n >= kStep; n -= kStep, p += kStep)
            crc = Step(crc, p, std::make_index_sequence<kStep - 2>{});
        for (; n > 0; --n) crc = static_cast<uint16_t>(crc << 8 ^ table_[0][(crc >> 8) ^ *p++]);
        return crc;
    }

private:
    static constexpr size_t kStep = 16;
    // The step's lookups written out, so that they go side by side.
    template <size_t... I>
    uint16_t Step(uint16_t crc, const uint8_t* p, std::index_sequence<I...>) const {
        return static_cast<uint16_t>(table_[kStep - 1][p[0] ^ crc >> 8] ^ table_[kStep - 2][p[1] ^ (crc & 0xFF)] ^
                                     (table_[kStep - 3 - I][p[I + 2]] ^ ...));
    }
    std::array<std::array<uint16_t, 256>, kStep> table_{};
};

struct FlacFrameHeader {
    size_t bytes = 0;    // up to and with its CRC-8
    uint64_t number = 0; // its frame number (fixed block size) or first sample's number
    uint32_t blockSize = 0;
};

// The frame header at the start of `at` (sync code, blocking strategy
// `blocking`: 0xF8 fixed, 0xF9 variable); nothing when it is none.
std::optional<FlacFrameHeader> ParseFlacFrameHeader(std::span<const uint8_t> at, uint8_t blocking) {
    if (at.size() < 6 || at[0] != 0xFF || at[1] != blocking) return std::nullopt;
    const int sizeCode = at[2] >> 4, rateCode = at[2] & 0x0F;
    const int channels = at[3] >> 4, bitsCode = (at[3] >> 1) & 7;
    if (sizeCode == 0 || rateCode == 15 || channels > 10 || bitsCode == 3 || (at[3] & 1)) return std::nullopt;
    size_t p = 4;
    // The number, coded as UTF-8 is (up to seven bytes, 36 bits).
    const uint8_t lead = at[p++];
    int more = 0;
    uint64_t number = lead;
    if (lead >= 0x80) {
        while (more < 8 && (lead << more & 0x80)) ++more;
        if (more < 2 || more > 7) return std::nullopt;
        number = more == 7 ? 0 : lead & (0x7F >> more);
        --more;
    }
    const size_t tail = (sizeCode == 6 ? 1 : sizeCode == 7 ? 2 : 0) + (rateCode == 12 ? 1 : rateCode >= 13 ? 2 : 0);
    if (p + static_cast<size_t>(more) + tail + 1 > at.size()) return std::nullopt;
    for (int i = 0; i < more; ++i) {
        if ((at[p] & 0xC0) != 0x80) return std::nullopt;
        number = number << 6 | (at[p++] & 0x3F);
    }
    FlacFrameHeader header;
    header.number = number;
    if (sizeCode == 1) header.blockSize = 192;
    else if (sizeCode <= 5) header.blockSize = 576u << (sizeCode - 2);
    else if (sizeCode == 6) header.blockSize = 1u + at[p++];
    else if (sizeCode == 7) header.blockSize = 1u + (static_cast<uint32_t>(at[p]) << 8 | at[p + 1]), p += 2;
    else header.blockSize = 256u << (sizeCode - 8);
    if (rateCode == 12) p += 1;
    else if (rateCode == 13 || rateCode == 14) p += 2;
    if (av_crc(av_crc_get_table(AV_CRC_8_ATM), 0, at.data(), p + 1) != 0) return std::nullopt;
    header.bytes = p + 1;
    return header;
}


} // namespace

std::optional<StoredPcmFacts> FlacStoredFacts(std::span<const uint8_t> file) {
    // "fLaC", then STREAMINFO first: a block header of four bytes and 34
    // bytes whose total sample count takes 36 bits from bit 108, followed
    // by the MD5.
    const size_t tag = Id3v2Bytes(file);
    file = file.subspan(tag);
    if (file.size() < 42) return std::nullopt;
    const uint8_t* b = file.data();
    if (std::memcmp(b, "fLaC", 4) != 0 || (b[4] & 0x7F) != 0 || b[5] != 0 || b[6] != 0 || b[7] != 34)
        return std::nullopt;
    const uint8_t* info = b + 8;
    StoredPcmFacts facts;
    facts.frames = static_cast<int64_t>(info[13] & 0x0F) << 32 | static_cast<int64_t>(info[14]) << 24 |
                   static_cast<int64_t>(info[15]) << 16 | static_cast<int64_t>(info[16]) << 8 | info[17];
    std::memcpy(facts.md5.data(), info + 18, 16);
    if (facts.frames <= 0 || Unset(facts.md5)) return std::nullopt;

    // what: %1 the frame, %2 the byte it is at.
    auto damaged = [&](const std::string& what, uint64_t frame, size_t at) {
        facts.damage = Fill(what, {std::to_string(frame), std::to_string(tag + at)});
        return facts;
    };
    // The metadata blocks, each a header of its kind (the last one's top bit
    // set) and its length, then the frames.
    size_t at = 4;
    for (bool last = false; !last; at += 4 + (static_cast<size_t>(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3])) {
        if (at + 4 > file.size()) return damaged(UiText("Engine", "the metadata is cut short at byte %2"), 0, at);
        last = b[at] & 0x80;
    }
    if (at > file.size()) return damaged(UiText("Engine", "the metadata is cut short at byte %2"), 0, file.size());
    const std::vector<size_t> ends = AudioEnds(file, at);
    const uint8_t blocking = at + 1 < file.size() ? b[at + 1] : 0xF8;
    static const FlacCrc16 crc16;
    int64_t counted = 0;
    for (uint64_t frame = 0;; ++frame) {
        const uint64_t expected = blocking == 0xF8 ? frame : static_cast<uint64_t>(counted);
        const auto header = ParseFlacFrameHeader(file.subspan(at), blocking);
        if (!header || header->number != expected)
            return damaged(UiText("Engine", "frame %1 is missing or damaged at byte %2"), frame, at);
        // A frame has no length of its own: it ends where its bytes come to
        // CRC-16 zero and the next frame's header begins, or the audio ends.
        const size_t start = at;
        size_t crcAt = start, scan = start + header->bytes;
        uint16_t crc = 0;
        auto crcTo = [&](size_t q) {
            crc = crc16.Add(crc, b + crcAt, q - crcAt);
            crcAt = q;
            return crc == 0;
        };
        auto end = std::lower_bound(ends.begin(), ends.end(), scan);
        bool last = false, nextSeen = false;
        for (;;) {
            const auto* sync = static_cast<const uint8_t*>(
                scan < file.size() ? std::memchr(b + scan, 0xFF, file.size() - scan) : nullptr);
            const size_t syncAt = sync ? static_cast<size_t>(sync - b) : file.size();
            if (end != ends.end() && *end <= syncAt) {
                if (crcTo(*end)) {
                    last = true;
                    break;
                }
                ++end;
                continue;
            }
            if (!sync) {
                // The next frame's header is there but this frame's bytes
                // do not lead up to it: damaged. Else the file ends inside
                // it, and holds the frames before it.
                if (nextSeen) return damaged(UiText("Engine", "frame %1 is missing or damaged at byte %2"), frame, start);
                facts.found = counted;
                return facts;
            }
            scan = syncAt + 1;
            if (syncAt + 1 >= file.size() || b[syncAt + 1] != blocking) continue;
            const uint64_t following =
                blocking == 0xF8 ? frame + 1 : static_cast<uint64_t>(counted) + header->blockSize;
            if (const auto h = ParseFlacFrameHeader(file.subspan(syncAt), blocking); h && h->number == following) {
                if (crcTo(syncAt)) {
                    at = syncAt;
                    break;
                }
                nextSeen = true;
            }
        }
        counted += header->blockSize;
        if (last) break;
    }
    facts.found = counted;
    return facts;
}

std::optional<StoredPcmFacts> FlacStoredFacts(const std::filesystem::path& file) {
    const MappedFile mapped(file);
    return FlacStoredFacts(mapped.Bytes());
}

namespace {

constexpr uint32_t kMonoFlag = 0x4, kInt32Data = 0x100, kFloatData = 0x80, kShiftMask = 0x1F << 13,
                   kFalseStereo = 0x40000000;

// Each metadata item of the block at `h` (of `size` bytes after its first 8).
template <typename Each>
void EachMetadata(const uint8_t* h, uint32_t size, Each&& each) {
    constexpr int kIdLarge = 0x80, kIdOddSize = 0x40;
    const uint8_t* meta = h + 32;
    const size_t bytes = size - 24;
    for (size_t p = 0; p + 2 <= bytes;) {
        const int id = meta[p];
        size_t length = 0;
        if (id & kIdLarge) {
            if (p + 4 > bytes) break;
            length = (static_cast<size_t>(meta[p + 1]) | static_cast<size_t>(meta[p + 2]) << 8 |
                      static_cast<size_t>(meta[p + 3]) << 16) * 2;
            p += 4;
        } else {
            length = static_cast<size_t>(meta[p + 1]) * 2;
            p += 2;
        }
        if (p + length > bytes) break;
        each(id, meta + p, (id & kIdOddSize) && length > 0 ? length - 1 : length);
        p += length;
    }
}

WavPackBlock AudioBlock(const uint8_t* h, uint32_t size, int64_t index, uint32_t samples, uint32_t flags, int channel) {
    constexpr int kInt32Info = 0x09;
    WavPackBlock block;
    block.index = index;
    block.samples = samples;
    block.crc = U32le(h + 28);
    block.firstChannel = channel;
    block.bytesStored = static_cast<int>(flags & 3) + 1;
    block.bothChannels = !(flags & kMonoFlag);
    block.mono = (flags & (kMonoFlag | kFalseStereo)) != 0;
    if ((flags & (kFloatData | kShiftMask)) || (flags & 3) > 2) block.shift = -1;
    if (block.shift == 0 && (flags & kInt32Data)) {
        // Redundant low bits taken off every sample: only zeros are followed.
        block.shift = -1;
        EachMetadata(h, size, [&](int id, const uint8_t* data, size_t length) {
            if ((id & 0x3F) == kInt32Info && length >= 4 && data[0] == 0 && data[2] == 0 && data[3] == 0)
                block.shift = data[1] & 0x1F;
        });
    }
    return block;
}

} // namespace

std::optional<StoredPcmFacts> WavPackStoredFacts(std::span<const uint8_t> file) {
    // Every block: "wvpk", its size less 8, version, the upper bytes of the
    // block index and of the total, the total samples, the block index, the
    // block's samples, flags and a CRC (32 bytes), then its metadata. The
    // MD5 comes in a block of no samples after the audio, before any tag.
    // The channels of a frame are in blocks of one index from the first's
    // flag to the last's.
    constexpr uint32_t kHybrid = 0x8, kInitial = 0x800, kFinal = 0x1000;
    constexpr int kMd5Id = 0x26, kIdMask = 0x3F;
    StoredPcmFacts facts;
    auto missing = [](size_t at) { return Fill(UiText("Engine", "a block is missing before byte %1"), {std::to_string(at)}); };
    bool md5Found = false, inFrame = false, torn = false;
    int64_t counted = 0, frameSamples = 0;
    int channel = 0;
    size_t at = 0;
    for (; at + 32 <= file.size() && std::memcmp(file.data() + at, "wvpk", 4) == 0;) {
        const uint8_t* h = file.data() + at;
        const uint32_t size = U32le(h + 4);
        if (size < 24 || size > (1u << 25)) return std::nullopt;
        const size_t end = at + 8 + size;
        if (at == 0) {
            const uint32_t total = U32le(h + 12);
            if (total == 0xFFFFFFFFu && h[11] == 0) return std::nullopt; // the length was never written in
            facts.frames = static_cast<int64_t>(h[11]) << 32 | total;
        }
        const uint32_t samples = U32le(h + 20), flags = U32le(h + 24);
        if (flags & kHybrid) return std::nullopt;
        if (end > file.size()) {
            // The file ends inside a block of audio: it holds the frames before it.
            if (samples > 0 && facts.damage.empty()) {
                torn = true;
                if (inFrame) counted -= frameSamples;
            } else if (facts.damage.empty()) {
                facts.damage = Fill(UiText("Engine", "a block is cut short at byte %1"), {std::to_string(at)});
            }
            break;
        }
        if (samples > 0) {
            const int64_t index = static_cast<int64_t>(h[10]) << 32 | U32le(h + 16);
            if (flags & kInitial) channel = 0;
            facts.blocks.push_back(AudioBlock(h, size, index, samples, flags, channel));
            channel += (flags & kMonoFlag) ? 1 : 2;
            if (flags & kInitial) {
                if (inFrame || index != counted) facts.damage = missing(at);
                counted += samples;
                frameSamples = samples;
            } else if (!inFrame) {
                facts.damage = missing(at);
            }
            inFrame = !(flags & kFinal);
        } else {
            EachMetadata(h, size, [&](int id, const uint8_t* data, size_t length) {
                if ((id & kIdMask) == kMd5Id && length >= 16) {
                    std::memcpy(facts.md5.data(), data, 16);
                    md5Found = true;
                }
            });
        }
        at = end;
    }
    if (facts.frames <= 0) return std::nullopt;
    if (torn) {
        // Also where the MD5 after the audio is gone.
        facts.found = counted;
        return facts;
    }
    // The blocks end where the audio does, before any tag, with the last
    // block of a frame.
    if (const std::vector<size_t> ends = AudioEnds(file, at);
        facts.damage.empty() && (inFrame || !std::binary_search(ends.begin(), ends.end(), at)))
        facts.damage = Fill(UiText("Engine", "the blocks stop at byte %1"), {std::to_string(at)});
    if (!facts.damage.empty()) return facts;
    // Without its MD5 the blocks' own checksums show the samples.
    if (!md5Found || Unset(facts.md5)) facts.md5 = {};
    facts.found = counted;
    return facts;
}

std::optional<StoredPcmFacts> WavPackStoredFacts(const std::filesystem::path& file) {
    const MappedFile mapped(file);
    return WavPackStoredFacts(mapped.Bytes());
}

namespace {

// wavpack's own choice of block length for a rate and channel count: a
// quarter of a second (half in its high modes), halved while a block would
// hold more than 75000 samples, doubled while fewer than 20000.
int64_t WavPackBlockLength(int rate, int channels, bool high) {
    int divisor = high ? 2 : 4;
    while (rate % divisor) --divisor;
    int64_t length = rate / divisor;
    while (length > 12000 && length * channels > 75000) length /= 2;
    while (length * channels < 20000) length *= 2;
    return length;
}

uint32_t PowerOf(uint32_t base, int64_t n) {
    uint32_t result = 1;
    for (; n > 0; n >>= 1, base *= base)
        if (n & 1) result *= base;
    return result;
}

} // namespace

WavPackBlockSums::WavPackBlockSums(int channels, int bits, int rate)
    : channels_(channels), bytesPerSample_(bits / 8), width_(3 * channels - 2) {
    usable_ = channels >= 1 && channels <= 64 && (bits == 16 || bits == 24) && rate > 0;
    if (!usable_) return;
    for (const bool high : {false, true}) {
        const int64_t length = WavPackBlockLength(rate, channels, high);
        if (std::find(lengths_.begin(), lengths_.end(), length) == lengths_.end()) lengths_.push_back(length);
    }
    countdown_ = lengths_;
    ringFrames_ = 3 * *std::max_element(lengths_.begin(), lengths_.end()) + 16;
    ring_.assign(static_cast<size_t>(ringFrames_) * channels_ * bytesPerSample_, 0);
    state_.assign(static_cast<size_t>(width_), 0);
    kept_.push_back({0, state_});
}

namespace {

template <int Bytes>
int32_t SampleAt(const uint8_t* p) {
    if constexpr (Bytes == 2) return static_cast<int16_t>(p[0] | p[1] << 8);
    else return static_cast<int32_t>(static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) << 8) >> 8;
}

// The sums over `frames` frames at `in`: per channel, per neighbouring pair,
// and the pair's count of frames whose two samples differ.
template <int Bytes>
void SumFrames(const uint8_t* in, int64_t frames, int channels, uint32_t* st) {
    if (channels == 2) {
        uint32_t l3 = st[0], r3 = st[1], lr9 = st[2], differ = st[3];
        for (int64_t f = 0; f < frames; ++f, in += 2 * Bytes) {
            const uint32_t l = static_cast<uint32_t>(SampleAt<Bytes>(in)), r = static_cast<uint32_t>(SampleAt<Bytes>(in + Bytes));
            l3 = l3 * 3 + l;
            r3 = r3 * 3 + r;
            lr9 = lr9 * 9 + l * 3 + r;
            differ += l != r;
        }
        st[0] = l3, st[1] = r3, st[2] = lr9, st[3] = differ;
        return;
    }
    uint32_t sample[64];
    for (int64_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c, in += Bytes) sample[c] = static_cast<uint32_t>(SampleAt<Bytes>(in));
        for (int c = 0; c < channels; ++c) st[c] = st[c] * 3 + sample[c];
        for (int c = 0; c + 1 < channels; ++c) {
            st[channels + c] = st[channels + c] * 9 + sample[c] * 3 + sample[c + 1];
            st[2 * channels - 1 + c] += sample[c] != sample[c + 1];
        }
    }
}

} // namespace

void WavPackBlockSums::Sum(const uint8_t* in, int64_t frames, uint32_t* state) const {
    if (bytesPerSample_ == 2) SumFrames<2>(in, frames, channels_, state);
    else SumFrames<3>(in, frames, channels_, state);
}

void WavPackBlockSums::AddFrames(const uint8_t* in, int64_t frames) {
    const size_t frameBytes = static_cast<size_t>(channels_ * bytesPerSample_);
    // The last frames are kept as they came, for sums where a block ends
    // between two of the starts kept.
    for (int64_t left = frames, at = 0; left > 0;) {
        const int64_t slot = (frames_ + at) % ringFrames_, n = std::min(left, ringFrames_ - slot);
        std::memcpy(ring_.data() + slot * frameBytes, in + at * frameBytes, static_cast<size_t>(n) * frameBytes);
        at += n;
        left -= n;
    }
    while (frames > 0) {
        const int64_t n = std::min(frames, *std::min_element(countdown_.begin(), countdown_.end()));
        Sum(in, n, state_.data());
        in += n * frameBytes;
        frames -= n;
        frames_ += n;
        bool start = false;
        for (size_t i = 0; i < countdown_.size(); ++i)
            if ((countdown_[i] -= n) == 0) {
                start = true;
                countdown_[i] = lengths_[i];
            }
        if (start) kept_.push_back({frames_, state_});
    }
}

void WavPackBlockSums::AddBytes(const void* data, size_t bytes) {
    if (!usable_) return;
    const auto* in = static_cast<const uint8_t*>(data);
    const size_t frameBytes = static_cast<size_t>(channels_ * bytesPerSample_);
    if (!carry_.empty()) {
        const size_t take = std::min(frameBytes - carry_.size(), bytes);
        carry_.insert(carry_.end(), in, in + take);
        in += take;
        bytes -= take;
        if (carry_.size() < frameBytes) return;
        AddFrames(carry_.data(), 1);
        carry_.clear();
    }
    const size_t whole = bytes / frameBytes;
    AddFrames(in, static_cast<int64_t>(whole));
    carry_.assign(in + whole * frameBytes, in + bytes);
}

std::optional<std::vector<uint32_t>> WavPackBlockSums::StateAt(int64_t frame) const {
    if (frame == frames_) return state_;
    if (frame < 0 || frame > frames_) return std::nullopt;
    // The last start kept at or before it, then (within the frames kept)
    // the sums on from there.
    auto after = std::upper_bound(kept_.begin(), kept_.end(), frame,
                                  [](int64_t at, const auto& kept) { return at < kept.first; });
    const auto& [from, state] = *std::prev(after);
    if (from == frame) return state;
    if (from < frames_ - ringFrames_) return std::nullopt;
    std::vector<uint32_t> sums = state;
    const size_t frameBytes = static_cast<size_t>(channels_ * bytesPerSample_);
    for (int64_t at = from; at < frame;) {
        const int64_t slot = at % ringFrames_, n = std::min(frame - at, ringFrames_ - slot);
        Sum(ring_.data() + slot * frameBytes, n, sums.data());
        at += n;
    }
    return sums;
}

bool WavPackBlockSums::Match(const StoredPcmFacts& facts) const {
    if (!usable_ || !carry_.empty() || facts.blocks.empty()) return false;
    // Every frame's blocks carry all the channels sent, in their order.
    for (size_t i = 0; i < facts.blocks.size(); ++i) {
        const WavPackBlock& block = facts.blocks[i];
        const bool lastOfFrame = i + 1 == facts.blocks.size() || facts.blocks[i + 1].firstChannel == 0;
        if (lastOfFrame && block.firstChannel + (block.bothChannels ? 2 : 1) != channels_) return false;
    }
    for (const WavPackBlock& block : facts.blocks) {
        const int used = block.bothChannels ? 2 : 1;
        if (block.shift < 0 || block.bytesStored != bytesPerSample_ || block.firstChannel + used > channels_) return false;
        const auto starts = StateAt(block.index), ends = StateAt(block.index + block.samples);
        if (!starts || !ends) return false;
        const uint32_t *from = starts->data(), *to = ends->data();
        // The sum runs from 0xFFFFFFFF over the block's samples: the running
        // sums at its ends give it (three or nine times per frame).
        const int slot = block.mono ? block.firstChannel : channels_ + block.firstChannel;
        const uint32_t step = PowerOf(block.mono ? 3 : 9, block.samples);
        const uint32_t over = to[slot] - step * from[slot];
        // A pair packed once must have been sent as one signal twice.
        if (block.mono && block.bothChannels &&
            to[2 * channels_ - 1 + block.firstChannel] != from[2 * channels_ - 1 + block.firstChannel])
            return false;
        const int shift = block.shift;
        if ((block.crc << shift) != ((0xFFFFFFFFu * step) << shift) + over) return false;
    }
    return true;
}

} // namespace kelvora
