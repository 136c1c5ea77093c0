#pragma once
// Fixtures for the FLAC, Ogg, WMA, MP4 and stream header tests: short files
// made by the real encoders, and byte helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testsupport.h"
#include "tagfixtures.h"

namespace streamfixtures {

// A WAV file from sox, then the encoder's command line with {in} and {out}
// replaced by the paths.
inline std::filesystem::path Encode(const testsupport::TempDir& dir, const std::string& name,
                                    std::vector<std::string> command, double seconds = 1.0, int channels = 2,
                                    int rate = 44100, int bits = 16) {
    auto wav = dir / (name + ".src.wav");
    auto out = dir / name;
    testsupport::MakeSignal(wav, seconds, rate, channels, bits);
    for (auto& arg : command) {
        if (arg == "{in}") arg = wav.string();
        if (arg == "{out}") arg = out.string();
    }
    testsupport::RunOk(command);
    return out;
}

// The decoded audio, as FFmpeg gives it; equal before and after a tag save.
inline std::vector<int16_t> Pcm(const std::filesystem::path& file) { return testsupport::DecodeS16(file); }

inline std::string Repeat(char c, size_t n) { return std::string(n, c); }

} // namespace streamfixtures
