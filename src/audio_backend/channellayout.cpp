#include "audio_backend/channellayout.h"

#include <bit>

namespace kelvora {

uint32_t DefaultChannelMask(int chans) {
    using namespace speaker;
    constexpr uint32_t front = FrontLeft | FrontRight;
    switch (chans) {
    case 1: return FrontCenter;
    case 2: return front;
    case 3: return front | FrontCenter;
    case 4: return front | BackLeft | BackRight;
    case 5: return front | FrontCenter | BackLeft | BackRight;
    case 6: return front | FrontCenter | LowFrequency | BackLeft | BackRight;
    case 7: return front | FrontCenter | LowFrequency | BackCenter | SideLeft | SideRight;
    case 8: return front | FrontCenter | LowFrequency | BackLeft | BackRight | SideLeft | SideRight;
    default: return chans <= 0 ? 0 : chans >= 32 ? 0xFFFFFFFFu : (1u << chans) - 1;
    }
}

uint32_t ChannelMaskFor(uint32_t mask, int chans) {
    return mask != 0 && std::popcount(mask) == chans ? mask : DefaultChannelMask(chans);
}

bool IsCountLayout(uint32_t mask) {
    if (std::popcount(mask) <= 2) return true;
    for (const uint32_t known : {0x7u, 0x33u, 0x603u, 0x37u, 0x607u, 0x3Fu, 0x60Fu, 0x70Fu, 0x63Fu})
        if (mask == known) return true;
    return false;
}

std::vector<StereoWeights> StereoDownmix(uint32_t mask, int chans) {
    using namespace speaker;
    constexpr float h = 0.70710678f; // -3 dB
    const uint32_t layout = ChannelMaskFor(mask, chans);
    std::vector<StereoWeights> w;
    uint32_t rest = layout;
    for (int c = 0; c < chans; ++c) {
        const uint32_t bit = rest & (~rest + 1); // the lowest speaker left: this channel's
        rest &= rest - 1;
        switch (bit) {
        case FrontLeft:
        case FrontLeftOfCenter: w.push_back({1, 0}); break;
        case FrontRight:
        case FrontRightOfCenter: w.push_back({0, 1}); break;
        case FrontCenter: w.push_back({h, h}); break;
        case LowFrequency: w.push_back({0, 0}); break;
        case BackLeft:
        case SideLeft:
        case TopFrontLeft:
        case TopBackLeft: w.push_back({h, 0}); break;
        case BackRight:
        case SideRight:
        case TopFrontRight:
        case TopBackRight: w.push_back({0, h}); break;
        case BackCenter:
        case TopCenter:
        case TopFrontCenter:
        case TopBackCenter: w.push_back({0.5f, 0.5f}); break;
        default: w.push_back(c % 2 == 0 ? StereoWeights{1, 0} : StereoWeights{0, 1});
        }
    }
    float sumLeft = 0, sumRight = 0;
    for (const auto& x : w) {
        sumLeft += x.left;
        sumRight += x.right;
    }
    for (auto& x : w) {
        if (sumLeft > 0) x.left /= sumLeft;
        if (sumRight > 0) x.right /= sumRight;
    }
    return w;
}

} // namespace kelvora
