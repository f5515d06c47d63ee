#include "examoraapp.h"

#include "accessiblenames.h"
#include "appsettings.h"
#include "helpfile.h"
#include "journal.h"
#include "journalentry.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "services.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

namespace examora {

void InstallRussianQtTexts() {
    // The desktop's own dialogs (file dialogs, standard buttons) and the command-line help in
    // Russian, like the rest.
    static QTranslator qtTexts;
    static const bool loaded =
        qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Once per application object: the command line is read before the windows' one exists.
    QCoreApplication* app = QCoreApplication::instance();
    if (!loaded || !app || app->property("examoraQtTexts").toBool())
        return;
    QCoreApplication::installTranslator(&qtTexts);
    app->setProperty("examoraQtTexts", true);
}

int CExamoraApp::InitInstance(const QString& testFile) {
    QApplication::setApplicationName(QStringLiteral("Examora"));
    // One look on every desktop, close to the flat dialogs the layouts were drawn for.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    InstallRussianQtTexts();
    InstallCaptionNames();
    // F1 in any dialog without a help command of its own.
    Dialog::SetApplicationHelp([] { OpenHelpFile(QString::fromLatin1(kHelpFileName)); });

    // The journal opens before the first test; what went wrong is said now, not mid-test.
    const AppSettings settings = AppSettings::Load();
    Journal journal;
    const QString notice = journal.open(JournalConfigFor(settings));
    if (!notice.isEmpty())
        ShowWarning(nullptr, notice);

    CRunnerDlg dlg;
    dlg.SetSettings(settings);
    dlg.SetJournal(&journal);
    dlg.SetStartupTest(testFile);
    // How the window closed does not matter: the program ends either way.
    dlg.DoModal();
    dlg.SetJournal(nullptr);
    FlushJournalAtExit(journal, nullptr);
    return 0;
}

} // namespace examora
