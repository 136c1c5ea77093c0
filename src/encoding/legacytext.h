#pragma once
// Text in a legacy code page, as CUE sheets and single-byte tags of real
// collections carry it: the code page is detected (uchardet) among the
// common ones, or fixed by the user, and the text converted to UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The code pages a user can fix, in the order of the setting's list; item 0
// is "detect". Names are iconv's.
const std::vector<std::string>& LegacyCodePages();

// The code page uchardet finds for the bytes, in iconv's name: the one it
// names (ISO-8859-5, KOI8-R, WINDOWS-1250, EUC-JP, ...), or the superset of
// it that Windows writes (CP932 for Shift-JIS, CP949 for EUC-KR, GB18030
// for GBK, WINDOWS-1252 for ISO-8859-1); empty when it names none.
std::string DetectCodePage(std::string_view bytes);

// Converts bytes of the named code page; false when iconv knows no such
// code page or the bytes are not text of it.
bool CodePageToUtf8(std::string_view bytes, const std::string& codePage, std::string& utf8);

// The bytes as UTF-8: valid UTF-8 stays; otherwise the fixed code page
// (when not empty), else the detected one, else Windows-1252, which takes
// any bytes.
std::string LegacyTextToUtf8(std::string_view bytes, const std::string& fixedCodePage = {});

} // namespace kelvora
