#include "services.h"

#include <QFile>
#include <utility>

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
std::string NativePath(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8().toStdString();
#else
    return QFile::encodeName(path).toStdString();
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

bool AskYesNo(QWidget* owner, const QString& text, const QString& title) {
    return services().messageBox(owner, text, title, MessageIcon::Question, MessageButtons::YesNo,
                                 QString()) == MessageResult::Yes;
}

} // namespace examora
