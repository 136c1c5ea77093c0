#include "encoding/uitext.h"

#include <atomic>

namespace kelvora {

namespace {

std::atomic<UiTranslator>& Installed() {
    static std::atomic<UiTranslator> translator{nullptr};
    return translator;
}

} // namespace

void SetUiTranslator(UiTranslator translator) { Installed().store(translator); }

std::string UiText(const char* context, const char* source) {
    if (const UiTranslator translator = Installed().load()) {
        std::string text = translator(context, source);
        if (!text.empty()) return text;
    }
    return source;
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(text[i + 1] - '1');
            if (n < args.size()) {
                out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace kelvora
