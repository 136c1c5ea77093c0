#pragma once
// Bounds-checked number fields of header bytes: a field that lies (partly)
// past the end of the bytes reads as 0, so a short or hostile header never
// reads outside its buffer.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace kelvora {

inline uint64_t LittleEndianAt(std::string_view b, size_t at, int bytes) {
    if (at > b.size() || b.size() - at < static_cast<size_t>(bytes)) return 0;
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

inline uint64_t BigEndianAt(std::string_view b, size_t at, int bytes) {
    if (at > b.size() || b.size() - at < static_cast<size_t>(bytes)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

inline uint16_t LE16(std::string_view b, size_t at) { return static_cast<uint16_t>(LittleEndianAt(b, at, 2)); }
inline uint32_t LE32(std::string_view b, size_t at) { return static_cast<uint32_t>(LittleEndianAt(b, at, 4)); }
inline uint64_t LE64(std::string_view b, size_t at) { return LittleEndianAt(b, at, 8); }
inline uint32_t BE24(std::string_view b, size_t at) { return static_cast<uint32_t>(BigEndianAt(b, at, 3)); }
inline uint32_t BE32(std::string_view b, size_t at) { return static_cast<uint32_t>(BigEndianAt(b, at, 4)); }
inline uint8_t ByteAt(std::string_view b, size_t at) { return at < b.size() ? static_cast<unsigned char>(b[at]) : 0; }

inline void PutLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutLE64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutBE24(std::string& out, uint32_t v) {
    for (int i = 2; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The nearest whole number (halves to even), held to the range of T, so
// that hostile header numbers never make an out-of-range conversion; NaN
// gives 0.
template <typename T>
T RoundClamped(double value) {
    if (std::isnan(value)) return 0;
    value = std::nearbyint(value);
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// ASCII upper case (comment and attribute names are ASCII by their formats).
inline std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace kelvora
