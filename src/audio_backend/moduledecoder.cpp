#include "audio_backend/moduledecoder.h"

#include "audio_backend/openers.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace kelvora {

namespace {
// Larger files are not modules we can sensibly hold in memory.
constexpr std::uintmax_t MaxModuleFileBytes = 256u << 20;
constexpr int64_t RenderChunkFrames = 4096;
// Lengths beyond this come from absurd header values; frame counts stay far
// from overflowing.
constexpr double MaxSeconds = 1e9;
} // namespace

void ModuleDecoder::ModuleDeleter::operator()(openmpt_module* m) const {
    openmpt_module_destroy(m);
}

ModuleDecoder::ModulePtr ModuleDecoder::Load(const std::string& bytes) {
    ModulePtr module(openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                        nullptr, openmpt_error_func_ignore, nullptr, nullptr,
                                                        nullptr, nullptr));
    if (module)
        openmpt_module_set_repeat_count(module.get(), 0);
    return module;
}

ModuleDecoder::ModuleDecoder(std::string bytes, ModulePtr module, int64_t lengthFrames, bool prescan)
    : bytes_(std::move(bytes)), module_(std::move(module)), lengthFrames_(lengthFrames), prescan_(prescan) {}

ModuleDecoder::~ModuleDecoder() = default;

std::unique_ptr<ModuleDecoder> ModuleDecoder::Open(const std::filesystem::path& path, bool prescan) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > MaxModuleFileBytes)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ModulePtr module = Load(bytes);
    if (!module)
        return nullptr;
    const double seconds = openmpt_module_get_duration_seconds(module.get());
    if (!(seconds >= 0) || seconds > MaxSeconds)
        return nullptr;
    const auto frames = int64_t(std::llround(seconds * Rate));
    return std::unique_ptr<ModuleDecoder>(new ModuleDecoder(std::move(bytes), std::move(module), frames, prescan));
}

// The stream is exactly lengthFrames_ long: the renderer's own end may fall a
// few frames either side of the measured length, so it is cut there or
// padded with silence up to it.
int64_t ModuleDecoder::Render(float* out, int64_t frames) {
    std::vector<float> scratch;
    if (!out)
        scratch.resize(size_t(std::min(frames, RenderChunkFrames)) * 2);
    int64_t done = 0;
    while (done < frames) {
        const int64_t want = std::min(frames - done, RenderChunkFrames);
        float* dst = out ? out + done * 2 : scratch.data();
        const auto got = int64_t(openmpt_module_read_interleaved_float_stereo(module_.get(), Rate, size_t(want), dst));
        if (got < want)
            std::fill(dst + got * 2, dst + want * 2, 0.0f);
        done += want;
    }
    position_ += frames;
    return frames;
}

int64_t ModuleDecoder::Read(float* out, int64_t frames) {
    if (frames <= 0)
        return 0;
    const int64_t n = std::min(frames, lengthFrames_ - position_);
    return n <= 0 ? 0 : Render(out, n);
}

bool ModuleDecoder::Seek(int64_t frame) {
    if (frame < 0 || frame > lengthFrames_)
        return false;
    // libopenmpt seeks to the start of a row and rebuilds the channel state
    // only approximately; rendering from the start (or from here, going
    // forward) gives exactly the samples a continuous read gives.
    if (frame < position_) {
        ModulePtr fresh = Load(bytes_);
        if (!fresh)
            return false;
        module_ = std::move(fresh);
        position_ = 0;
    }
    Render(nullptr, frame - position_);
    return true;
}

std::unique_ptr<Channel> MusicLoad(const std::filesystem::path& path, uint32_t flags) {
    auto decoder = ModuleDecoder::Open(path, (flags & flags::MusicPrescan) != 0);
    if (!decoder)
        return nullptr;
    return std::make_unique<Channel>(std::move(decoder), flags);
}

} // namespace kelvora
