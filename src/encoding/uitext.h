#pragma once
// The engine's texts for the user in the user's language. Each English text
// the windows show is written where it is made as UiText("Engine", "...")
// (or, for a constant, KV_TRANSLATE_NOOP("Engine", "...")), which
// `kelvora_gui_lupdate` collects into data/translations/ like the windows'
// own texts. The windows install the translator; without one (kelvora-cli,
// whose output is for scripts, and the engine's tests) the English text is
// what comes back.
#include <initializer_list>
#include <string>
#include <string_view>

// Marks a constant for the translations; it stays the English text.
#define KV_TRANSLATE_NOOP(context, text) text

namespace kelvora {

// Returns the text of source (UTF-8) in context for the user's language, or
// an empty string when it has none. Called from any thread.
using UiTranslator = std::string (*)(const char* context, const char* source);

// In place of any installed before; nullptr: English again.
void SetUiTranslator(UiTranslator translator);

// The text in the user's language, or the English source.
std::string UiText(const char* context, const char* source);

// The text with %1 .. %9 replaced by args in turn, in one pass (what an
// argument holds is never replaced again); other % signs stay.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> args);

} // namespace kelvora
