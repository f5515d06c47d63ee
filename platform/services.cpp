// SPDX-License-Identifier: GPL-3.0-or-later
#include "services.h"

#include <QFile>
#include <QStringList>
#include <utility>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <unistd.h>
#endif

namespace examora {
namespace {
Services* g_services = nullptr;
}

Services& services() {
    if (!g_services)
        qFatal("Examora: no services installed before the first dialog");
    return *g_services;
}

Services* setServices(Services* replacement) {
    return std::exchange(g_services, replacement);
}

// The core widens UTF-8 itself on Windows, where encodeName would give the ANSI code page and
// lose every letter outside it.
#ifndef Q_OS_WIN
namespace {

// A name whose bytes are no UTF-8 (Windows-1251, as a Windows archive unpacks it) comes from Qt
// with U+FFFD for each bad byte and its bytes lost; it is found again in its folder as the one
// entry that Qt shows the same way (two such entries cannot be told apart, so none is taken).
std::string findUndecodable(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    std::string found;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            found += '/';
        const QString& part = parts[i];
        std::string bytes = QFile::encodeName(part).toStdString();
        if (part.contains(QChar(QChar::ReplacementCharacter))) {
            if (DIR* dir = ::opendir(found.empty() ? "." : found.c_str())) {
                int matches = 0;
                std::string match;
                while (const dirent* entry = ::readdir(dir)) {
                    if (QFile::decodeName(entry->d_name) == part && matches++ == 0)
                        match = entry->d_name;
                }
                ::closedir(dir);
                if (matches == 1)
                    bytes = match;
            }
        }
        found += bytes;
    }
    return found;
}

} // namespace
#endif

std::string NativePath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8().toStdString();
#else
    std::string bytes = QFile::encodeName(path).toStdString();
    if (path.contains(QChar(QChar::ReplacementCharacter)) && ::access(bytes.c_str(), F_OK) != 0)
        bytes = findUndecodable(path);
    return bytes;
#endif
}

QString PathFromNative(const std::string& path) {
    const QByteArray bytes = QByteArray::fromStdString(path);
#ifdef Q_OS_WIN
    return QString::fromUtf8(bytes);
#else
    return QFile::decodeName(bytes);
#endif
}

void ShowWarning(QWidget* owner, const QString& text) {
    ShowWarning(owner, text, QString());
}

void ShowWarning(QWidget* owner, const QString& text, const QString& details) {
    services().messageBox(owner, text, QStringLiteral("ВНИМАНИЕ! "), MessageIcon::Warning,
                          MessageButtons::Ok, details);
}

bool AskYesNo(QWidget* owner, const QString& text, const QString& title, bool noByDefault) {
    return services().messageBox(owner, text, title, MessageIcon::Question,
                                 noByDefault ? MessageButtons::YesNoNoDefault
                                             : MessageButtons::YesNo,
                                 QString()) == MessageResult::Yes;
}

} // namespace examora
