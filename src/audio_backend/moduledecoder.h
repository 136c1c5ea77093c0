#pragma once
// Tracker modules (.xm .it .s3m .mod .mtm .umx) rendered by libopenmpt as
// 44100 Hz stereo float.
#include "audio_backend/decoder.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct openmpt_module;

namespace kelvora {

class ModuleDecoder : public Decoder {
public:
    static constexpr int Rate = 44100;

    // Null when libopenmpt does not take the file as a module. With
    // `prescan` the length is measured at open; without it, it is unknown.
    static std::unique_ptr<ModuleDecoder> Open(const std::filesystem::path& path, bool prescan);
    ~ModuleDecoder() override;

    int SampleRate() const override { return Rate; }
    int Channels() const override { return 2; }
    int OriginalBits() const override { return 0; }
    int64_t LengthFrames() const override { return prescan_ ? lengthFrames_ : -1; }
    int64_t Read(float* out, int64_t frames) override;
    bool Seek(int64_t frame) override;

private:
    struct ModuleDeleter {
        void operator()(openmpt_module* m) const;
    };
    using ModulePtr = std::unique_ptr<openmpt_module, ModuleDeleter>;

    ModuleDecoder(std::string bytes, ModulePtr module, int64_t lengthFrames, bool prescan);
    static ModulePtr Load(const std::string& bytes);
    int64_t Render(float* out, int64_t frames); // out null: render and drop

    std::string bytes_; // the file, for reloading on a backward seek
    ModulePtr module_;
    int64_t lengthFrames_;
    bool prescan_;
    int64_t position_ = 0;
};

} // namespace kelvora
