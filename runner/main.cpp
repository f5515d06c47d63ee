// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "examoraapp.h"
#include "examoraversion.h"
#include "journalthread.h"
#include "nativefile.h"
#include "qtservices.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    examora::CommandLine line;
    {
        // Read without a window system, so --help and a wrong option work on a bare terminal.
        QCoreApplication probe(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Examora"));
        QCoreApplication::setApplicationVersion(QStringLiteral(EXAMORA_VERSION));
        examora::InstallRussianQtTexts();
        line = examora::ParseCommandLine(QCoreApplication::arguments());
    }
    if (!line.run) {
        // The Windows program has no console of its own: this joins the one it was started from.
        examora::native::WriteText(examora::native::Stream::Output, line.output.toStdString());
        examora::native::WriteText(examora::native::Stream::Error, line.error.toStdString());
        return line.exitStatus;
    }
    QApplication qt(argc, argv);
    // Lets a Wayland desktop match the windows to the menu entry, as StartupWMClass does on X11.
    QGuiApplication::setDesktopFileName(QStringLiteral("examora"));
    examora::QtServices desktop;
    examora::setServices(&desktop);
    examora::CExamoraApp app;
    const int status = app.InitInstance(line.testFile);
    // Everything is on disk by now; a thread still waiting for a silent server is left behind
    // rather than waited for, and what it was sending stays in the outbox for the next start.
    if (!examora::WaitForJournalThreads(200)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
