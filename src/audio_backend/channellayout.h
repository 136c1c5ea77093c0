#pragma once
// Which speaker each channel of interleaved audio feeds. Channels always come
// in WAVE order, which is also FFmpeg's native order: the order of the bits
// of the WAVE_FORMAT_EXTENSIBLE channel mask that names the speakers.
#include <cstdint>
#include <vector>

namespace kelvora {

namespace speaker {
inline constexpr uint32_t FrontLeft = 0x1, FrontRight = 0x2, FrontCenter = 0x4, LowFrequency = 0x8,
                          BackLeft = 0x10, BackRight = 0x20, FrontLeftOfCenter = 0x40, FrontRightOfCenter = 0x80,
                          BackCenter = 0x100, SideLeft = 0x200, SideRight = 0x400, TopCenter = 0x800,
                          TopFrontLeft = 0x1000, TopFrontCenter = 0x2000, TopFrontRight = 0x4000,
                          TopBackLeft = 0x8000, TopBackCenter = 0x10000, TopBackRight = 0x20000;
} // namespace speaker

// The speakers of `chans` channels when nothing names them: those the FLAC
// and WavPack formats assume (mono is the centre; 3 is L R C; 4 L R BL BR;
// 5 L R C BL BR; 6 L R C LFE BL BR; 7 L R C LFE BC SL SR; 8 L R C LFE BL BR
// SL SR), the first `chans` speakers beyond that.
uint32_t DefaultChannelMask(int chans);

// `mask` when it names exactly `chans` speakers, else the default layout.
uint32_t ChannelMaskFor(uint32_t mask, int chans);

// True for mono and stereo layouts and for the layouts of 3 to 8 channels
// that FLAC's channel assignments and Vorbis' channel order name: L R C;
// L R and a surround pair at the back or the side, with C and the LFE
// after it; 6.1 with a back centre; 7.1 with both pairs.
bool IsCountLayout(uint32_t mask);

// Weights of each channel on the left and right of a stereo downmix
// (ITU-R BS.775: centre and surrounds at -3 dB, the LFE left out), scaled
// so that full scale on every channel at once stays within full scale.
struct StereoWeights {
    float left, right;
};
std::vector<StereoWeights> StereoDownmix(uint32_t mask, int chans);

} // namespace kelvora
