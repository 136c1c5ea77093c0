// libFuzzer target: the FLAC structure walk on bytes, and a save of the same
// bytes as a file: a save that succeeds leaves a file that reads back valid
// with the new comment and the same audio bytes.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzzfile.h"
#include "tags/tflacfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kelvora::TFLACfile flac;
    flac.ParseStructure(
        [&](int64_t pos, int64_t count) {
            if (pos < 0 || pos >= static_cast<int64_t>(bytes.size())) return std::string();
            return bytes.substr(static_cast<size_t>(pos), static_cast<size_t>(count));
        },
        0, static_cast<int64_t>(bytes.size()), true);
    (void)flac.RenderComments();
    (void)flac.Ratio();
    if (!flac.IsValid()) return 0;
    const int64_t audio = flac.AudioOffset;
    const auto& path = WriteFuzzFile(data, size, ".flac");
    kelvora::TFLACfile saver;
    if (!saver.ReadFromFile(path)) return 0;
    saver.SetField("TITLE", std::string(size % 5000, 't'));
    if (!saver.SaveToFile(path)) return 0;
    kelvora::TFLACfile back;
    if (!back.ReadFromFile(path) || back.Field("TITLE") != std::string(size % 5000, 't')) __builtin_trap();
    std::ifstream in(path, std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (now.substr(static_cast<size_t>(back.AudioOffset)) != bytes.substr(static_cast<size_t>(audio))) __builtin_trap();
    return 0;
}
