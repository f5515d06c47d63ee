#include "examoraapp.h"

#include "helpfile.h"
#include "runnerdlg.h"
#include "runnerids.h"

#include <QApplication>
#include <QStyleFactory>

namespace examora {

int CExamoraApp::InitInstance() {
    QApplication::setApplicationName(QStringLiteral("Examora"));
    // One look on every desktop, close to the flat dialogs the layouts were drawn for.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // F1 in any dialog without a help command of its own.
    Dialog::SetApplicationHelp([] { OpenHelpFile(QString::fromLatin1(kHelpFileName)); });

    CRunnerDlg dlg;
    // How the window closed does not matter: the program ends either way.
    dlg.DoModal();
    return 0;
}

} // namespace examora
