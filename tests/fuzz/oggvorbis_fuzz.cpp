// libFuzzer target: the Ogg Vorbis reader and its save on the input as a
// file: a save that succeeds leaves a file that reads back with the new
// title and the same stream facts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzfile.h"
#include "tags/toggvorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& path = WriteFuzzFile(data, size, ".ogg");
    kelvora::TOggVorbis ogg;
    if (!ogg.ReadFromFile(path)) return 0;
    (void)ogg.IsValid();
    (void)ogg.BitRate();
    const auto channels = ogg.Channels;
    const auto rate = ogg.SampleRate;
    ogg.Title = std::string(size % 600, 't');
    if (!ogg.SaveToFile(path)) return 0;
    kelvora::TOggVorbis back;
    if (!back.ReadFromFile(path) || back.Title != std::string(size % 600, 't') || back.Channels != channels ||
        back.SampleRate != rate)
        __builtin_trap();
    return 0;
}
