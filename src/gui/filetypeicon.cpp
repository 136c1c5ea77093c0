#include "gui/filetypeicon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>

namespace kelvora {

namespace {

QHash<QString, QIcon>& Cache() {
    static QHash<QString, QIcon> cache;
    return cache;
}

// The icons go with the application, not after it.
void ClearCache() { Cache().clear(); }

} // namespace

QIcon FileTypeIcon(const std::string& iconKey) {
    QHash<QString, QIcon>& cache = Cache();
    static const bool cleared = (qAddPostRoutine(ClearCache), true);
    (void)cleared;
    const QString key = QString::fromStdString(iconKey);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    const QIcon plainFile = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    QIcon icon;
    const QMimeType type = QMimeDatabase().mimeTypeForFile("x." + key, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault())
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) icon = QIcon::fromTheme("audio-x-generic", plainFile);
    cache.insert(key, icon);
    return icon;
}

} // namespace kelvora
