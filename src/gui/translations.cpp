#include "gui/translations.h"

#include "encoding/uitext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace kelvora {

namespace {

std::vector<std::unique_ptr<QTranslator>>& Installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

// The engine's texts go through the same translators as the windows'.
std::string TranslateEngineText(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

} // namespace

QString InstallTranslations(const QLocale& locale) {
    SetUiTranslator(TranslateEngineText);
    for (const auto& translator : Installed()) QCoreApplication::removeTranslator(translator.get());
    Installed().clear();
    auto own = std::make_unique<QTranslator>();
    // Looks for kelvora_de_DE.qm, then kelvora_de.qm, for each of the
    // locale's languages in turn.
    if (!own->load(locale, "kelvora", "_", ":/translations")) return {};
    const QString language = QFileInfo(own->filePath()).completeBaseName().mid(QString("kelvora_").size());
    QCoreApplication::installTranslator(own.get());
    Installed().push_back(std::move(own));
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        Installed().push_back(std::move(qt));
    }
    return language;
}

QString EngineText(const char* source) { return QCoreApplication::translate("Engine", source); }

} // namespace kelvora
