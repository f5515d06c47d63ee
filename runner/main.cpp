#include "commandline.h"
#include "examoraapp.h"
#include "examoraversion.h"
#include "qtservices.h"

#include <QApplication>
#include <cstdio>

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
        std::fputs(line.output.toLocal8Bit().constData(), stdout);
        std::fputs(line.error.toLocal8Bit().constData(), stderr);
        return line.exitStatus;
    }
    QApplication qt(argc, argv);
    // Lets a Wayland desktop match the windows to the menu entry, as StartupWMClass does on X11.
    QGuiApplication::setDesktopFileName(QStringLiteral("examora"));
    examora::QtServices desktop;
    examora::setServices(&desktop);
    examora::CExamoraApp app;
    return app.InitInstance(line.testFile);
}
