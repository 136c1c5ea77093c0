#include "conversion/levelstore.h"

#include <algorithm>

namespace kelvora {

namespace {
constexpr uint32_t FullScale = 32768;
}

LevelStore::LevelStore(int width)
    : width_(std::max(0, width)),
      left_(std::make_unique<std::atomic<uint16_t>[]>(static_cast<size_t>(width_))),
      right_(std::make_unique<std::atomic<uint16_t>[]>(static_cast<size_t>(width_))) {
    Clear();
}

void LevelStore::Clear() {
    for (int i = 0; i < width_; ++i) {
        left_[i].store(0, std::memory_order_relaxed);
        right_[i].store(0, std::memory_order_relaxed);
    }
}

void LevelStore::Set(int column, uint32_t left, uint32_t right) {
    if (column < 0 || column >= width_) return;
    left_[column].store(static_cast<uint16_t>(std::min(left, FullScale)), std::memory_order_relaxed);
    right_[column].store(static_cast<uint16_t>(std::min(right, FullScale)), std::memory_order_relaxed);
}

uint32_t LevelStore::Left(int column) const {
    if (column < 0 || column >= width_) return 0;
    return left_[column].load(std::memory_order_relaxed);
}

uint32_t LevelStore::Right(int column) const {
    if (column < 0 || column >= width_) return 0;
    return right_[column].load(std::memory_order_relaxed);
}

} // namespace kelvora
