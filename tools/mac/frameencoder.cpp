#include "frameencoder.h"

#include <algorithm>
#include <array>

namespace kelvora {

namespace {

constexpr uint32_t kFrameFlagMonoSilence = 1;
constexpr uint32_t kFrameFlagStereoSilence = 3;
constexpr uint32_t kFrameFlagPseudoStereo = 4;

// Fixed model of the "overflow" symbol (quotient of a value by its adaptive
// pivot): cumulative frequencies and widths out of 65536 for 0..20; 21..62
// have width 1 directly below 65535, and 63 escapes to a 32-bit quotient.
constexpr uint32_t kSymbolStart[21] = {0,     19578, 36160, 48417, 56323, 60899, 63265,
                                       64435, 64971, 65232, 65351, 65416, 65447, 65466,
                                       65476, 65482, 65485, 65488, 65490, 65491, 65492};
constexpr uint32_t kSymbolWidth[21] = {19578, 16582, 12257, 7906, 4576, 2366, 1170,
                                       536,   261,   119,   65,   31,   19,   10,
                                       6,     3,     3,     2,    1,    1,    1};
constexpr uint32_t kEscapeSymbol = 63;

const std::array<uint32_t, 256>& CrcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

uint32_t Crc32(const uint8_t* data, size_t size)
{
    const auto& table = CrcTable();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

bool AllZero(const std::vector<int32_t>& v, size_t count)
{
    return std::all_of(v.begin(), v.begin() + count, [](int32_t s) { return s == 0; });
}

} // namespace

uint32_t FrameEncoder::BlocksPerFrame(ApeLevel level)
{
    switch (level) {
    case ApeLevel::ExtraHigh:
        return 73728 * 4;
    case ApeLevel::Insane:
        return 73728 * 16;
    default:
        return 73728;
    }
}

FrameEncoder::FrameEncoder(ApeLevel level, int channels, int bits)
    : channels_(channels), bits_(bits), predictor_(bits == 24 && level == ApeLevel::Insane)
{
    struct Stage {
        int order, shift;
    };
    std::vector<Stage> stages;
    switch (level) {
    case ApeLevel::Fast:
        break;
    case ApeLevel::Normal:
        stages = {{16, 11}};
        break;
    case ApeLevel::High:
        stages = {{64, 11}};
        break;
    case ApeLevel::ExtraHigh:
        stages = {{256, 13}, {32, 10}};
        break;
    case ApeLevel::Insane:
        stages = {{1280, 15}, {256, 13}, {16, 11}};
        break;
    }
    for (auto& set : filters_)
        for (const Stage& s : stages)
            set.emplace_back(s.order, s.shift);
    const size_t capacity = BlocksPerFrame(level);
    first_.resize(capacity);
    second_.resize(capacity);
    left_.resize(capacity);
}

void FrameEncoder::Unpack(const uint8_t* pcm, size_t blocks)
{
    const size_t samples = blocks * channels_;
    for (size_t i = 0; i < samples; ++i) {
        int32_t s;
        if (bits_ == 8) {
            s = int32_t(pcm[i]) - 128;
        } else if (bits_ == 16) {
            s = int16_t(uint16_t(pcm[2 * i] | pcm[2 * i + 1] << 8));
        } else {
            const uint32_t u = uint32_t(pcm[3 * i]) | uint32_t(pcm[3 * i + 1]) << 8 | uint32_t(pcm[3 * i + 2]) << 16;
            s = int32_t(u << 8) >> 8;
        }
        if (channels_ == 1) {
            first_[i] = s;
        } else if (i % 2 == 0) {
            left_[i / 2] = s;
        } else {
            const int32_t left = left_[i / 2];
            const int32_t side = s - left;
            first_[i / 2] = side;
            second_[i / 2] = left + side / 2;
        }
    }
}

void FrameEncoder::EncodeValue(RangeEncoder& coder, int32_t value, Rice& rice)
{
    const uint32_t x = value > 0 ? uint32_t(value) * 2 - 1 : (0u - uint32_t(value)) * 2;
    const uint32_t pivot = std::max<uint32_t>(rice.ksum >> 5, 1);
    const uint32_t overflow = x / pivot;
    const uint32_t base = x - overflow * pivot;

    if (overflow <= 20)
        coder.EncodeShift(kSymbolWidth[overflow], kSymbolStart[overflow], 16);
    else if (overflow < kEscapeSymbol)
        coder.EncodeShift(1, 65472 + overflow, 16);
    else {
        coder.EncodeShift(1, 65535, 16);
        coder.EncodeShift(1, overflow >> 16, 16);
        coder.EncodeShift(1, overflow & 0xFFFF, 16);
    }

    if (pivot < 0x10000) {
        coder.EncodeUniform(base, pivot);
    } else {
        int bits = 0;
        while ((pivot >> bits) & ~0xFFFFu)
            ++bits;
        coder.EncodeUniform(base >> bits, (pivot >> bits) + 1);
        coder.EncodeUniform(base & ((1u << bits) - 1), 1u << bits);
    }

    rice.ksum += (x + 1) / 2 - ((rice.ksum + 16) >> 5);
}

bool FrameEncoder::Encode(const uint8_t* pcm, size_t blocks, std::vector<uint8_t>& out)
{
    const size_t bytes = blocks * channels_ * (bits_ / 8);
    const uint32_t crc = Crc32(pcm, bytes);
    Unpack(pcm, blocks);

    uint32_t flags = 0;
    if (channels_ == 1) {
        if (AllZero(first_, blocks))
            flags = kFrameFlagMonoSilence;
    } else if (AllZero(first_, blocks)) {
        // Equal channels: only the mid channel (then equal to both) is coded.
        flags = AllZero(second_, blocks) ? kFrameFlagStereoSilence : kFrameFlagPseudoStereo;
    }

    // The CRC keeps 31 bits; the top bit says that frame flags follow.
    PutBigEndian(out, (crc >> 1) | (flags ? 0x80000000u : 0));
    if (flags)
        PutBigEndian(out, flags);

    RangeEncoder coder(out);
    coder.Start();
    predictor_.Reset();
    for (auto& set : filters_)
        for (NNFilter& f : set)
            f.Reset();

    Rice riceFirst{16u << 10};
    Rice riceSecond{16u << 10};
    if (flags == 0 && channels_ == 2) {
        predictor_.CompressStereo(first_.data(), second_.data(), blocks);
        for (NNFilter& f : filters_[0])
            f.Compress(first_.data(), blocks);
        for (NNFilter& f : filters_[1])
            f.Compress(second_.data(), blocks);
        for (size_t i = 0; i < blocks; ++i) {
            EncodeValue(coder, first_[i], riceFirst);
            EncodeValue(coder, second_[i], riceSecond);
        }
    } else if (flags == 0 || flags == kFrameFlagPseudoStereo) {
        std::vector<int32_t>& a = channels_ == 1 ? first_ : second_;
        predictor_.CompressMono(a.data(), blocks);
        for (NNFilter& f : filters_[0])
            f.Compress(a.data(), blocks);
        for (size_t i = 0; i < blocks; ++i)
            EncodeValue(coder, a[i], riceFirst);
    }
    coder.Finish();
    return !predictor_.Overflowed();
}

} // namespace kelvora
