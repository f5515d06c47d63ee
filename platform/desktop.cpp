// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"

#include "services.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <optional>
#include <utility>

namespace examora {
namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// What xdg-mime names as the default program for a type; nullopt when it cannot be asked.
std::optional<QString> defaultHandler(const QString& xdgMime, const QString& type) {
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}
#endif

// The value of key in [group] of a desktop-style key file, or nothing.
std::optional<QString> keyFileValue(const QString& path, const QString& group, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inGroup = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == u'[' + group + u']';
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && QStringView(line).left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

// Escapes of desktop entry strings: \s \n \t \r \\.
QString unescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else
            out += QString{u'\\', next}; // for the Exec quoting rules to read
    }
    return out;
}

// A desktop id names "a-b.desktop" either directly or as the file b.desktop in folder a.
QStringList candidatePaths(const QString& applicationsDir, const QString& desktopId) {
    QStringList paths{applicationsDir + u'/' + desktopId};
    QString relative = desktopId;
    for (qsizetype dash = relative.indexOf(u'-'); dash >= 0; dash = relative.indexOf(u'-', dash)) {
        relative[dash] = u'/';
        paths << applicationsDir + u'/' + relative;
    }
    return paths;
}

QStringList currentDesktops() {
    QStringList names;
    for (const QString& d :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        names << d.toLower();
    return names;
}

// The first desktop entry of a ";"-separated list that exists and can run.
QString firstRunnable(const QString& list) {
    for (const QString& id : list.split(u';', Qt::SkipEmptyParts)) {
        QString exec = DesktopEntryExec(id.trimmed());
        if (!exec.isEmpty())
            return exec;
    }
    return {};
}

bool isPlaceholderLetter(QChar c) {
    return c == u'u' || c == u'U' || c == u'f' || c == u'F';
}

// Where the cut goes: the opening quote of the first quoted placeholder, or the first bare
// placeholder; -1 when there is none. "%%" is an escaped percent sign, never a placeholder.
qsizetype findPlaceholder(const QString& t, bool quoted) {
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != u'%')
            continue;
        if (t[i + 1] == u'%') {
            ++i;
            continue;
        }
        if (!isPlaceholderLetter(t[i + 1]))
            continue;
        if (!quoted)
            return i;
        if (i > 0 && t[i - 1] == u'"' && i + 2 < t.size() && t[i + 2] == u'"')
            return i - 1;
    }
    return -1;
}

bool isFieldCode(const QString& word) {
    return word.size() == 2 && word[0] == u'%' && word[1] != u'%';
}

} // namespace

bool IsOpenableLink(const QString& target) {
    const QUrl url(target);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme(); // already lower case
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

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

bool OpenWithDesktop(const QUrl& url) {
    return DesktopCanOpen(url) && QDesktopServices::openUrl(url);
}

bool StartDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

QString DesktopEntryExec(const QString& desktopId) {
    if (desktopId.isEmpty() || desktopId.contains(u'/'))
        return {};
    const QString entry = QStringLiteral("Desktop Entry");
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        for (const QString& path : candidatePaths(dir, desktopId)) {
            if (!QFileInfo(path).isFile())
                continue;
            // The first file found for an id is the entry, even when it hides itself.
            if (keyFileValue(path, entry, QStringLiteral("Hidden")) == QStringLiteral("true"))
                return {};
            return unescapeValue(
                keyFileValue(path, entry, QStringLiteral("Exec")).value_or(QString()));
        }
    }
    return {};
}

QString DefaultHandlerExec(const QString& mimeType) {
    QStringList lists;
    const QStringList desktops = currentDesktops();
    auto addLists = [&](const QString& dir) {
        for (const QString& d : desktops)
            lists << dir + u'/' + d + QStringLiteral("-mimeapps.list");
        lists << dir + QStringLiteral("/mimeapps.list");
    };
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        addLists(dir);
    const QStringList applicationDirs =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& dir : applicationDirs)
        addLists(dir);

    for (const QString& group :
         {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")}) {
        for (const QString& path : lists) {
            if (auto list = keyFileValue(path, group, mimeType)) {
                QString exec = firstRunnable(*list);
                if (!exec.isEmpty())
                    return exec;
            }
        }
    }
    // Older systems and the installed programs' own claims.
    const std::pair<const char*, const char*> caches[] = {
        {"/defaults.list", "Default Applications"}, {"/mimeinfo.cache", "MIME Cache"}};
    for (const auto& [file, group] : caches) {
        for (const QString& dir : applicationDirs) {
            const QString path = dir + QLatin1String(file);
            if (auto list = keyFileValue(path, QLatin1String(group), mimeType)) {
                QString exec = firstRunnable(*list);
                if (!exec.isEmpty())
                    return exec;
            }
        }
    }
    return {};
}

QString CutCommandTemplate(const QString& commandTemplate) {
    qsizetype cut = findPlaceholder(commandTemplate, true);
    if (cut < 0)
        cut = findPlaceholder(commandTemplate, false);
    return cut < 0 ? commandTemplate : commandTemplate.left(cut);
}

QStringList SplitExecLine(const QString& exec) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool inQuote = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuote) {
            if (c == u'"') {
                inQuote = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringView(u"\"`$\\").contains(exec[i + 1])) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else if (c == u'"') {
            inQuote = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inQuote)
        return {};
    if (inWord)
        words << word;

    QStringList result;
    for (QString& w : words) {
        if (isFieldCode(w))
            continue;
        result << w.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return result;
}

int LaunchLink(const QString& target) {
    if (!IsOpenableLink(target))
        return launch::AccessDenied;
    if (services().openUrl(QUrl(target)))
        return launch::Opened;

    // The desktop gives no reason when it refuses: report that nothing is associated.
    const int shellCode = launch::NoAssociation;
    const QString exec = DefaultHandlerExec(QStringLiteral("text/html"));
    if (exec.isEmpty())
        return shellCode;
    QStringList words = SplitExecLine(CutCommandTemplate(exec));
    if (words.isEmpty())
        return shellCode;
    const QString program = words.takeFirst();
    // The target is one argument of its own: no shell and no splitting can change it.
    words << target;
    return services().startProgram(program, words) ? launch::Opened : launch::FileNotFound;
}

QString LaunchFailureText(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral(
            "The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not\nbe completed because other DDE "
                              "transactions\nwere being processed.");
    case 31:
        return QStringLiteral(
            "There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
    }
}

QString LaunchFailureMessage(int code) {
    return QStringLiteral("Unable to open hyperlink:\n\n") + LaunchFailureText(code);
}

} // namespace examora
