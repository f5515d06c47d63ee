#include "helpfile.h"

#include "services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace examora {

QStringList HelpFolders() {
    QStringList folders;
    const QString appDir = QCoreApplication::applicationDirPath();
    folders << QDir(appDir).absoluteFilePath(QStringLiteral("../share/examora/help"));
#ifdef EXAMORA_HELP_DIR
    folders << QStringLiteral(EXAMORA_HELP_DIR);
#endif
    folders.removeDuplicates();
    return folders;
}

void OpenHelpFile(const QString& fileName) {
    const QFileInfo here(QDir::current(), fileName);
    if (here.isFile()) {
        services().openUrl(QUrl::fromLocalFile(here.absoluteFilePath()));
        return;
    }
    const QString page = QFileInfo(fileName).completeBaseName() + QStringLiteral(".html");
    for (const QString& folder : HelpFolders()) {
        const QFileInfo installed(QDir(folder), page);
        if (installed.isFile()) {
            services().openUrl(QUrl::fromLocalFile(installed.absoluteFilePath()));
            return;
        }
    }
}

} // namespace examora
