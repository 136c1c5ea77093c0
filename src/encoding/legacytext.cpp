#include "encoding/legacytext.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <memory>

#include "encoding/textcodec.h"

namespace kelvora {

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// uchardet's answer as the code page to read: its own name, except where
// Windows writes a vendor's superset of what it names (CP932 of Shift-JIS,
// CP949 of EUC-KR, GB18030 of GB2312 and GBK, Windows-1252 of ISO-8859-1),
// or where iconv spells the name differently. Empty: no code page.
std::string Normalised(const std::string& name) {
    static const std::pair<const char*, const char*> kMap[] = {
        {"ISO-8859-1", "WINDOWS-1252"}, {"SHIFT_JIS", "CP932"},  {"GB2312", "GB18030"}, {"GBK", "GB18030"},
        {"HZ-GB-2312", "GB18030"},      {"EUC-TW", "BIG5"},      {"EUC-KR", "CP949"},   {"UHC", "CP949"},
        {"IBM866", "CP866"},            {"ASCII", "WINDOWS-1252"}, {"UTF-8", ""},        {"UTF-16", ""},
        {"UTF-16LE", ""},               {"UTF-16BE", ""},        {"UTF-32", ""},
    };
    if (name.empty()) return {};
    for (const auto& [from, to] : kMap)
        if (name == from) return to;
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    iconv_close(cd);
    return name;
}

} // namespace

const std::vector<std::string>& LegacyCodePages() {
    // New code pages go at the end: the settings store the item's index.
    static const std::vector<std::string> pages = {
        "",           "WINDOWS-1252", "CP932",        "GB18030",      "BIG5",         "CP949",
        "WINDOWS-1251", "UTF-8",      "ISO-8859-5",   "KOI8-R",       "CP866",        "WINDOWS-1250",
        "ISO-8859-2", "WINDOWS-1253", "WINDOWS-1254", "WINDOWS-1255", "WINDOWS-1256", "WINDOWS-1257",
        "WINDOWS-874", "EUC-JP"};
    return pages;
}

std::string DetectCodePage(std::string_view bytes) {
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector) return {};
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
    uchardet_data_end(detector.get());
    const char* found = uchardet_get_charset(detector.get());
    return found ? Normalised(Upper(found)) : std::string();
}

bool CodePageToUtf8(std::string_view bytes, const std::string& codePage, std::string& utf8) {
    iconv_t cd = iconv_open("UTF-8", codePage.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string out;
    std::string in(bytes);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    bool ok = true;
    while (inLeft > 0) {
        char buffer[4096];
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(cd);
    if (ok) utf8 = std::move(out);
    return ok;
}

std::string LegacyTextToUtf8(std::string_view bytes, const std::string& fixedCodePage) {
    // Text in a legacy code page is hardly ever valid UTF-8 by chance: a
    // sheet that is stays Unicode whatever code page is fixed.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string utf8;
    if (!fixedCodePage.empty() && CodePageToUtf8(bytes, fixedCodePage, utf8)) return utf8;
    const std::string detected = DetectCodePage(bytes);
    if (!detected.empty() && detected != "WINDOWS-1252" && CodePageToUtf8(bytes, detected, utf8)) return utf8;
    return Cp1252ToUtf8(bytes);
}

} // namespace kelvora
