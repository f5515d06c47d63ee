// SPDX-License-Identifier: GPL-3.0-or-later
#include "examoraapp.h"

#include "accessiblenames.h"
#include "applicationstyle.h"
#include "appsettings.h"
#include "helpfile.h"
#include "journal.h"
#include "journalentry.h"
#include "runnerdlg.h"
#include "runnerids.h"
#include "services.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QTimer>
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
    QApplication::setStyle(new ApplicationStyle);
    InstallRussianQtTexts();
    InstallCaptionNames();
    // F1 in any dialog without a help command of its own.
    Dialog::SetApplicationHelp([] { OpenHelpFile(QString::fromLatin1(kHelpFileName)); });

    QStringList problems;
    const AppSettings settings = AppSettings::Load(&problems);
    Journal journal;
    CRunnerDlg dlg;
    dlg.SetSettings(settings);
    dlg.SetJournal(&journal);
    dlg.SetStartupTest(testFile);
    // The window comes first: the journal opens once it is up, before the first test can end,
    // and what went wrong with it is said then.
    QTimer::singleShot(0, &journal, [&] {
        for (const QString& problem : problems)
            ShowWarning(dlg.window(), problem);
        const QString notice = journal.open(JournalConfigFor(settings));
        if (!notice.isEmpty())
            ShowWarning(dlg.window(), notice, journal.noticeDetails());
    });
    // How the window closed does not matter: the program ends either way.
    dlg.DoModal();
    dlg.SetJournal(nullptr);
    FlushJournalAtExit(journal, nullptr);
    return 0;
}

} // namespace examora
