#pragma once
// The window texts in the user's language: Kelvora's own translation
// (data/translations/kelvora_LANG.ts, built into the program) and Qt's for
// its standard dialogs and buttons. English needs none: the texts in the
// code are the English ones.
#include <QLocale>
#include <QString>

namespace kelvora {

// Installs the translations for the locale's languages on the application,
// in place of any installed before; windows created afterwards show them.
// Returns the language of Kelvora's translation, or empty when it has none
// for the locale (the English texts stay). The engine's texts for the user
// (encoding/uitext.h) go through the same translations from then on.
QString InstallTranslations(const QLocale& locale);

// An engine text the windows show, marked KV_TRANSLATE_NOOP("Engine", ...),
// in the user's language.
QString EngineText(const char* source);

} // namespace kelvora
