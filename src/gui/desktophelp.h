#pragma once
// The Help menu's commands: the manual, the web site and a mail to support,
// each handed to the desktop (browser, mail program) through an opener that
// tests can replace.
#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <functional>

namespace kelvora {

// Opens a URL with the desktop's program for it; false when that failed.
using UrlOpener = std::function<bool(const QUrl&)>;

struct HelpResult {
    bool ok = false;
    QString message; // for the user, when not ok
};

class DesktopHelp {
    Q_DECLARE_TR_FUNCTIONS(kelvora::DesktopHelp)

public:
    // The default opener is QDesktopServices::openUrl.
    explicit DesktopHelp(UrlOpener opener = {});

    // The manual's index.html for a program in appDir: installed under the
    // prefix's share/doc/kelvora/manual/, or in manual/ beside the program in
    // the build folder. Empty when neither exists.
    static QString FindManual(const QString& appDir);

    // "Help" and "Contents and Index": the manual in the default browser.
    HelpResult OpenManual(const QString& appDir) const;
    // "Web Site": the project's home page.
    HelpResult OpenWebSite() const;
    // "Mail Us": a new mail to the support address.
    HelpResult OpenMail() const;
    // "Go to Output Folder" and the folder opened after a conversion: the
    // file manager.
    HelpResult OpenFolder(const QString& folder) const;

    static QUrl WebSiteUrl();
    static QUrl MailUrl();

private:
    HelpResult Open(const QUrl& url) const;

    UrlOpener opener_;
};

} // namespace kelvora
