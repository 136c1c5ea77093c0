#pragma once
// AC-3 stream facts from the first frame's sync information.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kelvora {

class TAC3 {
public:
    TAC3();

    void ResetData();
    [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path);
    // The first 7 bytes of the file.
    bool Parse(std::string_view bytes, int64_t fileSize);

    float Duration() const;
    float Ratio() const;

    int64_t FileSize = 0;
    int32_t SampleRate = 0;
    int32_t BitRate = 0; // kbit/s
    int32_t Channels = 0;
    int32_t BitsPerSample = 0;
    bool IsValid = false;

    const std::string& Error() const { return Error_; }

private:
    std::string Error_;
};

} // namespace kelvora
