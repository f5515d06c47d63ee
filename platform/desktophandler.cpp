#include "desktophandler.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

namespace examora {

namespace {

// What xdg-mime names as the default program for a type; nullopt when it cannot be asked.
std::optional<QString> defaultHandler(const QString& xdgMime, const QString& type) {
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

} // namespace

bool DesktopCanOpen(const QUrl& url) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QStringList types;
    if (url.isLocalFile())
        types << QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name();
    else
        types << QStringLiteral("x-scheme-handler/") + url.scheme().toLower();
    const bool web =
        url.isLocalFile() || url.scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive);
    if (web) {
        // The desktop's opener falls back on the browser setting and the usual browsers.
        if (!qEnvironmentVariableIsEmpty("BROWSER"))
            return true;
        for (const char* browser : {"x-www-browser", "www-browser", "firefox", "chromium",
                                    "google-chrome", "epiphany", "konqueror"})
            if (!QStandardPaths::findExecutable(QString::fromLatin1(browser)).isEmpty())
                return true;
        types << QStringLiteral("text/html");
    }
    for (const QString& type : types) {
        const std::optional<QString> handler = defaultHandler(xdgMime, type);
        if (!handler || !handler->isEmpty())
            return true;
    }
    return false;
#else
    Q_UNUSED(url);
    return true;
#endif
}

} // namespace examora
