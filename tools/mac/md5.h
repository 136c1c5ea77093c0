#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace kelvora {

// MD5 message digest (RFC 1321), fed incrementally.
class Md5 {
public:
    Md5();
    void Add(const void* data, size_t size);
    std::array<uint8_t, 16> Finish();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 4> state_;
    std::array<uint8_t, 64> pending_{};
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

} // namespace kelvora
