#pragma once
// Text conversion at the edge of the tag formats. Internal text is UTF-8;
// single-byte tag text is Windows-1252, UTF-16 text converts without loss.
#include <string>
#include <string_view>

namespace kelvora {

// Windows-1252 bytes to UTF-8. The five bytes that code page leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 controls of the same
// value, so every byte string converts and converts back unchanged.
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252; a character the code page cannot hold becomes '?'.
// Bytes that are not valid UTF-8 are taken as Windows-1252 already.
std::string Utf8ToCp1252(std::string_view utf8);

// UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD. A
// trailing odd byte is ignored. No byte-order mark is looked for here.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
// UTF-8 to UTF-16 code units, optionally with a byte-order mark in front.
std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian, bool withBom);

// ISO-8859-1 (the ID3v2 single-byte encoding).
std::string Latin1ToUtf8(std::string_view bytes);
std::string Utf8ToLatin1(std::string_view utf8); // '?' for what does not fit
bool FitsLatin1(std::string_view utf8);

bool IsValidUtf8(std::string_view bytes);
// Number of characters (code points) of a UTF-8 text.
size_t Utf8Length(std::string_view utf8);

// Compares without regard to the case of the letters A to Z (tag keys,
// genre names).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// A decimal number of at most maxDigits digits; -1 for anything else.
int DecimalNumber(std::string_view digits, size_t maxDigits);

// Tag texts lose their "characters of code 0 to 32" at one or both ends.
std::string TrimRightControl(std::string_view text);
std::string TrimControl(std::string_view text);

} // namespace kelvora
