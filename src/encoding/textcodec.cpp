#include "encoding/textcodec.h"

#include <cstdint>

namespace kelvora {

namespace {

// Windows-1252 0x80..0x9F; the undefined ones stand for themselves.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at pos; false (pos unchanged) when invalid.
bool NextUtf8(std::string_view s, size_t& pos, char32_t& c) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = b(pos);
    int extra = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        c = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (pos + extra >= s.size()) return false;
    for (int i = 1; i <= extra; ++i) {
        if ((b(pos + i) & 0xC0) != 0x80) return false;
        c = (c << 6) | (b(pos + i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    pos += extra + 1;
    return true;
}

template <typename Emit>
void ForEachChar(std::string_view utf8, Emit emit) {
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c;
        if (!NextUtf8(utf8, pos, c)) {
            // Not UTF-8: the byte is taken as Windows-1252.
            unsigned char byte = static_cast<unsigned char>(utf8[pos++]);
            c = (byte >= 0x80 && byte < 0xA0) ? kCp1252High[byte - 0x80] : byte;
        }
        emit(c);
    }
}

void AppendUnit(std::string& out, uint16_t unit, bool bigEndian) {
    char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    if (bigEndian) {
        out += hi;
        out += lo;
    } else {
        out += lo;
        out += hi;
    }
}

bool IsControlOrSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        unsigned char b = static_cast<unsigned char>(ch);
        AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    ForEachChar(utf8, [&](char32_t c) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            return;
        }
        for (int i = 0; i < 32; ++i) {
            if (kCp1252High[i] == c) {
                out += static_cast<char>(0x80 + i);
                return;
            }
        }
        out += '?';
    });
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    size_t units = bytes.size() / 2;
    auto unitAt = [&](size_t i) -> uint16_t {
        auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? static_cast<uint16_t>((a << 8) | b) : static_cast<uint16_t>((b << 8) | a);
    };
    for (size_t i = 0; i < units; ++i) {
        uint16_t u = unitAt(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            uint16_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
    }
    return out;
}

std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian, bool withBom) {
    std::string out;
    if (withBom) AppendUnit(out, 0xFEFF, bigEndian);
    ForEachChar(utf8, [&](char32_t c) {
        if (c >= 0x10000) {
            c -= 0x10000;
            AppendUnit(out, static_cast<uint16_t>(0xD800 + (c >> 10)), bigEndian);
            AppendUnit(out, static_cast<uint16_t>(0xDC00 + (c & 0x3FF)), bigEndian);
        } else {
            AppendUnit(out, static_cast<uint16_t>(c), bigEndian);
        }
    });
    return out;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) AppendUtf8(out, static_cast<unsigned char>(ch));
    return out;
}

std::string Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    ForEachChar(utf8, [&](char32_t c) { out += c <= 0xFF ? static_cast<char>(c) : '?'; });
    return out;
}

bool FitsLatin1(std::string_view utf8) {
    bool fits = true;
    ForEachChar(utf8, [&](char32_t c) { fits = fits && c <= 0xFF; });
    return fits && IsValidUtf8(utf8);
}

bool IsValidUtf8(std::string_view bytes) {
    size_t pos = 0;
    char32_t c;
    while (pos < bytes.size())
        if (!NextUtf8(bytes, pos, c)) return false;
    return true;
}

size_t Utf8Length(std::string_view utf8) {
    size_t n = 0;
    ForEachChar(utf8, [&](char32_t) { ++n; });
    return n;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string TrimRightControl(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsControlOrSpace(text[end - 1])) --end;
    return std::string(text.substr(0, end));
}

std::string TrimControl(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && IsControlOrSpace(text[begin])) ++begin;
    return TrimRightControl(text.substr(begin));
}

int DecimalNumber(std::string_view digits, size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits) return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace kelvora
