#pragma once
// A tiny tracker module made by test code, for the tests that need a real
// module file (libopenmpt recognises it by its content, whatever the
// extension).
#include <string>

namespace testsupport {

// A four-channel ProTracker module: one looping 32-byte square-wave sample,
// one pattern of 64 rows at speed 3 (60 ms a row, 3.84 s). The note starts
// at row 16 (0.96 s) and is silenced at row 48 (2.88 s).
inline constexpr double kModSeconds = 3.84;
inline std::string TinyMod() {
    std::string m(1084, '\0');
    m.replace(0, 4, "tiny");
    const size_t s1 = 20; // first sample header
    m.replace(s1, 6, "square");
    m[s1 + 22] = 0; m[s1 + 23] = 16; // length in words
    m[s1 + 25] = 64;                 // volume
    m[s1 + 26] = 0; m[s1 + 27] = 0;  // loop start
    m[s1 + 28] = 0; m[s1 + 29] = 16; // loop length in words
    for (int i = 1; i < 31; ++i)
        m[20 + i * 30 + 29] = 1;     // unused samples: loop length 1 (none)
    m[950] = 1;                      // song length
    m[951] = 127;
    m.replace(1080, 4, "M.K.");
    std::string pattern(64 * 4 * 4, '\0');
    auto cell = [&](int row, int channel, int sample, int period, int effect, int param) {
        char* c = &pattern[size_t((row * 4 + channel) * 4)];
        c[0] = char((sample & 0xF0) | (period >> 8));
        c[1] = char(period & 0xFF);
        c[2] = char(((sample & 0x0F) << 4) | effect);
        c[3] = char(param);
    };
    cell(0, 1, 0, 0, 0xF, 3);     // speed 3
    cell(16, 0, 1, 428, 0, 0);    // C-2 with the square
    cell(48, 0, 0, 0, 0xC, 0);    // volume 0
    std::string sample;
    for (int i = 0; i < 32; ++i)
        sample += char(i < 16 ? 100 : -100);
    return m + pattern + sample;
}

} // namespace testsupport
