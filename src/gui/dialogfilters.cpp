#include "gui/dialogfilters.h"

#include "catalogue/decoderkind.h"

namespace kelvora {

QStringList NameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
        filters << parts[i] + " (" + patterns + ")";
    }
    return filters;
}

QStringList DialogNameFilters() { return NameFilters(DialogFilter()); }

} // namespace kelvora
