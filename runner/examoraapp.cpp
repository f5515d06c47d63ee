#include "examoraapp.h"

#include "helpfile.h"
#include "runnerdlg.h"
#include "runnerids.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

namespace examora {

int CExamoraApp::InitInstance() {
    QApplication::setApplicationName(QStringLiteral("Examora"));
    // One look on every desktop, close to the flat dialogs the layouts were drawn for.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // The desktop's own dialogs (file dialogs, standard buttons) in Russian, like the rest.
    static QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // F1 in any dialog without a help command of its own.
    Dialog::SetApplicationHelp([] { OpenHelpFile(QString::fromLatin1(kHelpFileName)); });

    CRunnerDlg dlg;
    // How the window closed does not matter: the program ends either way.
    dlg.DoModal();
    return 0;
}

} // namespace examora
