#pragma once
// Stream facts of a WMA file from its ASF header objects (our own reader):
// channels, sample rate and bit rates, and the attributes of the Extended
// Content Description object in their order.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class TWMAfile {
public:
    // The largest header read. The tag save refuses to write a larger one,
    // so every file it writes reads back whole.
    static constexpr int64_t kMaxHeaderBytes = 32 << 20;

    TWMAfile();

    void ResetData();
    // False only when the file cannot be read.
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // The header walk over the first bytes of a file (as many as the header
    // needs; a cut-off header gives what it holds).
    void Parse(std::string_view bytes, int64_t fileSize);

    std::string ChannelMode() const;

    bool Exists = false;
    int64_t FileSize = 0;
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    double Duration = 0;
    int32_t BitRate = 0;
    // Names of the extended content descriptors, in file order (UTF-8).
    std::vector<std::string> AttributeNames;
    // Their values, side by side with the names: the text of a string
    // value, empty for the other types.
    std::vector<std::string> AttributeTexts;

    const std::string& Error() const { return Error_; }

private:
    std::string Error_;
};

} // namespace kelvora
