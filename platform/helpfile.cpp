// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpfile.h"

#include "services.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>
#include <QWidget>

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

namespace {
// The page installed with the program for a help file name, or empty.
QString installedPage(const QString& fileName) {
    const QString page = QFileInfo(fileName).completeBaseName() + QStringLiteral(".html");
    for (const QString& folder : HelpFolders()) {
        const QFileInfo installed(QDir(folder), page);
        if (installed.isFile())
            return installed.absoluteFilePath();
    }
    return {};
}

bool isPage(const QFileInfo& file) {
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}
} // namespace

void OpenHelpFile(const QString& fileName) {
    const QFileInfo here(QDir::current(), fileName);
    if (here.isFile() && services().openUrl(QUrl::fromLocalFile(here.absoluteFilePath())))
        return;
    const QString page = installedPage(fileName);
    if (!page.isEmpty() && services().openUrl(QUrl::fromLocalFile(page)))
        return;
    // Nothing on this desktop opens it: the program shows the page itself.
    if (!page.isEmpty()) {
        services().showHelpWindow(nullptr, QUrl::fromLocalFile(page));
    } else if (here.isFile() && isPage(here)) {
        services().showHelpWindow(nullptr, QUrl::fromLocalFile(here.absoluteFilePath()));
    } else {
        ShowWarning(QApplication::activeModalWidget(),
                    QStringLiteral("Справка не найдена: файла %1 нет ни в текущей папке, "
                                   "ни среди страниц справки программы.")
                        .arg(fileName));
    }
}

namespace {
// F1 that no control of the window took for itself reaches the window; the filter opens the
// page there, as the dialog layer's windows do in their key handler.
class HelpKeyFilter : public QObject {
  public:
    HelpKeyFilter(QWidget* window, std::function<QString()> page)
        : QObject(window), m_page(std::move(page)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && !(key->modifiers() & ~Qt::KeypadModifier)) {
                OpenHelpFile(m_page());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<QString()> m_page;
};
} // namespace

void BindHelpKey(QWidget* window, std::function<QString()> page) {
    window->installEventFilter(new HelpKeyFilter(window, std::move(page)));
}

} // namespace examora
