#pragma once
// 16-bit stereo WAV fixtures at 44100 Hz whose frames are never silent, so
// that the audio that reached a playback device can be told from the
// device's own silence.
#include "support/testsupport.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

constexpr int ToneRate = 44100;

// One frame as it lies in the file or the device's output: left in the low
// 16 bits.
using StereoFrame = uint32_t;

// A sine of `hz` over a DC offset: every sample between 0.1 and 0.9 of full
// scale (with the default amplitude), the right channel a quarter period
// behind the left.
inline std::vector<StereoFrame> Tone(double seconds, double hz, double amplitude = 0.4) {
    const auto frames = std::llround(seconds * ToneRate);
    std::vector<StereoFrame> out(static_cast<size_t>(frames));
    for (int64_t f = 0; f < frames; ++f) {
        const double t = 2 * M_PI * hz * double(f) / ToneRate;
        const auto l = static_cast<uint16_t>(static_cast<int16_t>(std::lrint(32767 * (0.5 + amplitude * std::sin(t)))));
        const auto r = static_cast<uint16_t>(static_cast<int16_t>(std::lrint(32767 * (0.5 + amplitude * std::cos(t)))));
        out[static_cast<size_t>(f)] = l | (static_cast<uint32_t>(r) << 16);
    }
    return out;
}

inline void WriteWav(const std::filesystem::path& file, const std::vector<StereoFrame>& frames) {
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto data = static_cast<uint32_t>(frames.size() * 4);
    std::string wav = "RIFF";
    le(wav, 36 + data, 4);
    wav += "WAVEfmt ";
    for (auto [v, n] : {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {uint32_t(ToneRate), 4}, {uint32_t(ToneRate * 4), 4},
                        {4u, 2}, {16u, 2}})
        le(wav, v, n);
    wav += "data";
    le(wav, data, 4);
    wav.append(reinterpret_cast<const char*>(frames.data()), data);
    WriteFile(file, wav);
}

} // namespace testsupport
