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

// uchardet's answers mapped onto the code pages that stand for them here;
// GB18030 holds GB2312 and GBK, CP932 and CP949 the vendors' extensions of
// Shift-JIS and EUC-KR that Windows writes.
std::string Normalised(const std::string& name) {
    static const std::pair<const char*, const char*> kMap[] = {
        {"WINDOWS-1252", "WINDOWS-1252"}, {"ISO-8859-1", "WINDOWS-1252"}, {"ISO-8859-15", "WINDOWS-1252"},
        {"SHIFT_JIS", "CP932"},           {"CP932", "CP932"},            {"EUC-JP", "EUC-JP"},
        {"GB18030", "GB18030"},           {"GB2312", "GB18030"},         {"GBK", "GB18030"},
        {"HZ-GB-2312", "GB18030"},        {"BIG5", "BIG5"},              {"EUC-TW", "BIG5"},
        {"EUC-KR", "CP949"},              {"UHC", "CP949"},              {"CP949", "CP949"},
        {"WINDOWS-1251", "WINDOWS-1251"}, {"KOI8-R", "KOI8-R"},          {"IBM866", "CP866"},
        {"ISO-8859-5", "WINDOWS-1251"},   {"MAC-CYRILLIC", "WINDOWS-1251"},
    };
    for (const auto& [from, to] : kMap)
        if (name == from) return to;
    return {};
}

} // namespace

const std::vector<std::string>& LegacyCodePages() {
    static const std::vector<std::string> pages = {"",      "WINDOWS-1252", "CP932",        "GB18030",
                                                   "BIG5",  "CP949",        "WINDOWS-1251", "UTF-8"};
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
    std::string utf8;
    if (!fixedCodePage.empty() && CodePageToUtf8(bytes, fixedCodePage, utf8)) return utf8;
    if (IsValidUtf8(bytes)) return std::string(bytes);
    const std::string detected = DetectCodePage(bytes);
    if (!detected.empty() && detected != "WINDOWS-1252" && CodePageToUtf8(bytes, detected, utf8)) return utf8;
    return Cp1252ToUtf8(bytes);
}

} // namespace kelvora
