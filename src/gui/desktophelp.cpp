#include "gui/desktophelp.h"

#include "gui/projectinfo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrlQuery>

#ifndef KELVORA_MANUAL_FROM_PROGRAM
#define KELVORA_MANUAL_FROM_PROGRAM "../../share/doc/kelvora/manual"
#endif

namespace kelvora {

DesktopHelp::DesktopHelp(UrlOpener opener) : opener_(std::move(opener)) {
    if (!opener_)
        opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString DesktopHelp::FindManual(const QString& appDir) {
    const QDir dir(appDir);
    for (const QString& folder : {QStringLiteral(KELVORA_MANUAL_FROM_PROGRAM), QStringLiteral("manual")}) {
        const QFileInfo index(dir.filePath(folder + "/index.html"));
        if (index.isFile())
            return index.canonicalFilePath();
    }
    return {};
}

HelpResult DesktopHelp::OpenManual(const QString& appDir) const {
    const QString manual = FindManual(appDir);
    if (manual.isEmpty())
        return {false, tr("Cannot find the Kelvora manual (index.html) of the program in %1").arg(QDir::toNativeSeparators(appDir))};
    return Open(QUrl::fromLocalFile(manual));
}

HelpResult DesktopHelp::OpenWebSite() const { return Open(WebSiteUrl()); }

HelpResult DesktopHelp::OpenMail() const { return Open(MailUrl()); }

HelpResult DesktopHelp::OpenFolder(const QString& folder) const { return Open(QUrl::fromLocalFile(folder)); }

QUrl DesktopHelp::WebSiteUrl() { return QUrl(QString::fromLatin1(KelvoraHomePage)); }

QUrl DesktopHelp::MailUrl() {
    QUrl url;
    url.setScheme("mailto");
    url.setPath(QString::fromLatin1(KelvoraSupportMail));
    QUrlQuery query;
    query.addQueryItem("subject", "Kelvora " KELVORA_VERSION);
    url.setQuery(query);
    return url;
}

HelpResult DesktopHelp::Open(const QUrl& url) const {
    if (opener_(url))
        return {true, {}};
    return {false, tr("Cannot open %1: the desktop has no program for it").arg(url.toString())};
}

} // namespace kelvora
