#pragma once
// The waveform bar's two level arrays, one element per pixel column. The scan
// thread writes them while the GUI thread paints from them; each element is
// an atomic 16-bit value read and written without ordering, so a reader sees
// either the old or the new level of a column and never a torn one. A column
// may be painted before it is filled: only the picture is affected.
#include <atomic>
#include <cstdint>
#include <memory>

namespace kelvora {

class LevelStore {
public:
    explicit LevelStore(int width);

    int Width() const { return width_; }
    // Every column back to 0.
    void Clear();
    // Peaks 0..32768 as GetLevel reports them; a column outside the bar is ignored.
    void Set(int column, uint32_t left, uint32_t right);
    // 0..32768; 0 outside the bar.
    uint32_t Left(int column) const;
    uint32_t Right(int column) const;

private:
    int width_;
    std::unique_ptr<std::atomic<uint16_t>[]> left_;
    std::unique_ptr<std::atomic<uint16_t>[]> right_;
};

} // namespace kelvora
