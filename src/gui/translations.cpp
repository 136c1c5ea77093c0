#include "gui/translations.h"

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

} // namespace

QString InstallTranslations(const QLocale& locale) {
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

} // namespace kelvora
