#include "desktopentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <utility>

namespace examora {
namespace {

QStringList dirsFromEnv(const char* homeVar, const QString& homeDefault, const char* listVar,
                        const QString& listDefault) {
    QString home = qEnvironmentVariable(homeVar);
    if (home.isEmpty())
        home = homeDefault;
    QString list = qEnvironmentVariable(listVar);
    if (list.isEmpty())
        list = listDefault;
    QStringList dirs{home};
    for (const QString& d : list.split(u':', Qt::SkipEmptyParts))
        dirs << d;
    dirs.removeDuplicates();
    return dirs;
}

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
        const QString exec = DesktopEntryExec(id.trimmed());
        if (!exec.isEmpty())
            return exec;
    }
    return {};
}

} // namespace

QStringList XdgConfigDirs() {
    return dirsFromEnv("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"),
                       "XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
}

QStringList XdgDataDirs() {
    return dirsFromEnv("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"),
                       "XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
}

QString DesktopEntryExec(const QString& desktopId) {
    if (desktopId.isEmpty() || desktopId.contains(u'/'))
        return {};
    const QString entry = QStringLiteral("Desktop Entry");
    for (const QString& dir : XdgDataDirs()) {
        for (const QString& path :
             candidatePaths(dir + QStringLiteral("/applications"), desktopId)) {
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
    for (const QString& dir : XdgConfigDirs())
        addLists(dir);
    const QStringList dataDirs = XdgDataDirs();
    for (const QString& dir : dataDirs)
        addLists(dir + QStringLiteral("/applications"));

    for (const QString& group :
         {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")}) {
        for (const QString& path : lists) {
            if (auto list = keyFileValue(path, group, mimeType)) {
                const QString exec = firstRunnable(*list);
                if (!exec.isEmpty())
                    return exec;
            }
        }
    }
    // Older systems and the installed programs' own claims.
    const std::pair<const char*, const char*> caches[] = {
        {"/defaults.list", "Default Applications"}, {"/mimeinfo.cache", "MIME Cache"}};
    for (const auto& [file, group] : caches) {
        for (const QString& dir : dataDirs) {
            const QString path = dir + QStringLiteral("/applications") + QLatin1String(file);
            if (auto list = keyFileValue(path, QLatin1String(group), mimeType)) {
                const QString exec = firstRunnable(*list);
                if (!exec.isEmpty())
                    return exec;
            }
        }
    }
    return {};
}

} // namespace examora
