#include "services.h"

#include "qtservices.h"

#include <QFile>

namespace examora {
namespace {
Services* g_replacement = nullptr;
}

Services& services() {
    static QtServices qt;
    return g_replacement ? *g_replacement : qt;
}

void setServices(Services* replacement) {
    g_replacement = replacement;
}

std::string NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void ShowWarning(QWidget* owner, const QString& text) {
    services().messageBox(owner, text, QStringLiteral("ВНИМАНИЕ! "), MessageIcon::Warning,
                          MessageButtons::Ok);
}

bool AskYesNo(QWidget* owner, const QString& text, const QString& title) {
    return services().messageBox(owner, text, title, MessageIcon::Question,
                                 MessageButtons::YesNo) == MessageResult::Yes;
}

} // namespace examora
