#pragma once
// Fixtures shared by the ID3, APE and MPEG header tests: small MP3 files made
// by lame, an independent reader (mutagen), and byte helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testsupport.h"

namespace tagfixtures {

// A short MP3 made by lame from a sox signal; lameArgs go before the files.
inline std::filesystem::path MakeMp3(const testsupport::TempDir& dir, const std::string& name,
                                     const std::vector<std::string>& lameArgs = {"-b", "128"},
                                     double seconds = 1.0, int channels = 2, int rate = 44100) {
    auto wav = dir / (name + ".wav");
    auto mp3 = dir / name;
    testsupport::MakeSignal(wav, seconds, rate, channels);
    std::vector<std::string> args{"lame", "--quiet"};
    args.insert(args.end(), lameArgs.begin(), lameArgs.end());
    args.insert(args.end(), {wav.string(), mp3.string()});
    testsupport::RunOk(args);
    return mp3;
}

// Runs a python snippet with mutagen; the file path is sys.argv[1]. Returns stdout.
inline std::string Mutagen(const std::string& script, const std::filesystem::path& file) {
    auto result = testsupport::Run({"/usr/bin/python3", "-c", "import sys, mutagen\n" + script, file.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

inline std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

inline std::string BigEndian32(uint32_t v) {
    return Bytes({int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF});
}

inline std::string LittleEndian32(uint32_t v) {
    return Bytes({int(v) & 0xFF, int(v >> 8) & 0xFF, int(v >> 16) & 0xFF, int(v >> 24) & 0xFF});
}

inline std::string SyncSafe32(uint32_t v) {
    return Bytes({int(v >> 21) & 0x7F, int(v >> 14) & 0x7F, int(v >> 7) & 0x7F, int(v) & 0x7F});
}

} // namespace tagfixtures
